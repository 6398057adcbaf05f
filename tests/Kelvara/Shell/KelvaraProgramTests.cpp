// The real kelvara program on a private X display and session bus, with its folders in a scratch
// place: one copy per session, a quit by signal that saves, and the snow switch on its key chord.

#include "Engine/Toys/SnowPlayFile.hpp"
#include "Platform/SafeFiles.hpp"
#include "tests/Kelvara/Shell/ProgramRun.hpp"
#include "tests/Kelvara/Shell/TestSession.hpp"
#include "tests/Platform/FileEdits.hpp"
#include "tests/Platform/OddNodes.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

using kelvara::testing::Home;
using kelvara::testing::PrivateSessionBus;
using kelvara::testing::ProgramRun;
using kelvara::testing::runOnDisplay;
using kelvara::testing::VirtualDisplay;

namespace {

const QString program = QStringLiteral(KELVARA_PROGRAM);

// Read as the program reads it: an odd thing still at the name (a FIFO, the zero device) must not hold the
// test, which a plain open and read until the end would. A link to a file is read through.
bool contains(const QString& path, const QByteArray& text)
{
    const kelvara::platform::FileRead read
        = kelvara::platform::readRegularFile(path, 1 << 20, kelvara::platform::Links::follow);
    return read.ok() && read.bytes.contains(text);
}

template <typename Predicate> bool waitFor(Predicate done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(50);
    return done();
}

class KelvaraProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.available())
            GTEST_SKIP() << display.whyNot().toStdString();
        if (!bus.available())
            GTEST_SKIP() << bus.whyNot().toStdString();
    }

    QProcessEnvironment environment() const
    {
        return home.environment(QProcessEnvironment::systemEnvironment(), display.name(), bus.address());
    }

    VirtualDisplay display;
    PrivateSessionBus bus;
    Home home;
};

TEST_F(KelvaraProgram, ASecondLaunchExitsAndTheFirstShowsItself)
{
    ProgramRun first(environment());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("Kelvara started"))) << first.log();

    ProgramRun second(environment());
    ASSERT_TRUE(second.finishedWithin(20000)) << second.log();
    EXPECT_EQ(second.exitCode(), 0) << second.log();
    EXPECT_EQ(second.log().find("Kelvara started"), std::string::npos) << "the second copy started nothing";
    EXPECT_TRUE(first.waitForLine(QStringLiteral("asked Kelvara to show itself"))) << first.log();
}

TEST_F(KelvaraProgram, EveryQuitSignalSavesTheSnowPlayAndRemovesTheSnowCards)
{
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(number);
        QFile::remove(home.snowmenFile());
        QDir().mkpath(home.snowCards());
        QFile::setPermissions(home.snowCards(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile(home.snowCards() + QStringLiteral("/card.png")).open(QIODevice::WriteOnly);
        // Someone else's link at the old shared name: followed, it would empty the folder it points to.
        QDir().mkpath(home.path("victim"));
        QFile(home.path("victim/precious.txt")).open(QIODevice::WriteOnly);
        QFile::link(home.path("victim"), home.sharedSnowCards());

        ProgramRun run(environment());
        ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
        EXPECT_FALSE(QFile::exists(home.snowmenFile())) << "nothing is saved before the minute is up";
        run.signal(number);
        ASSERT_TRUE(run.finishedWithin(20000)) << run.log();
        EXPECT_EQ(run.exitCode(), 0) << run.log();
        EXPECT_TRUE(QFile::exists(home.snowmenFile())) << run.log();
        EXPECT_FALSE(QFileInfo::exists(home.snowCards()));
        EXPECT_TRUE(QFileInfo(home.sharedSnowCards()).isSymLink());
        EXPECT_TRUE(QFile::exists(home.path("victim/precious.txt")));
    }
}

TEST_F(KelvaraProgram, LosingTheDisplaySavesTheSnowPlay)
{
    QFile::remove(home.snowmenFile());
    ProgramRun run(environment());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    EXPECT_FALSE(QFile::exists(home.snowmenFile())) << "nothing is saved before the minute is up";

    display.kill();
    ASSERT_TRUE(run.finishedWithin(10000)) << run.log();
    EXPECT_TRUE(QFile::exists(home.snowmenFile())) << run.log();
    EXPECT_NE(run.log().find("the display went away"), std::string::npos) << run.log();
}

TEST_F(KelvaraProgram, MessagesForTheUserGoToTheNotificationServiceOnce)
{
    kelvara::testing::StandInService service(bus.address(), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.isRegistered());
    service.answerMethod(QStringLiteral("Notify"), QVariant::fromValue(uint(1)));
    const auto titles = [&service] {
        QStringList told;
        for (const QVariantList& call : service.callsOf(QStringLiteral("Notify")))
            told << call.value(3).toString();
        return told;
    };

    // A bare display: no compositor and no tray.
    ProgramRun run(environment());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    EXPECT_TRUE(waitFor([&] { return titles().size() >= 2; })) << titles().join(u',').toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(10000)) << run.log();
    const QStringList told = titles();
    EXPECT_EQ(told.count(QStringLiteral("Kelvara's weather is hidden")), 1) << told.join(u',').toStdString();
    EXPECT_EQ(told.count(QStringLiteral("Kelvara has no tray icon here")), 1)
        << told.join(u',').toStdString();
}

TEST_F(KelvaraProgram, AWaylandSessionIsToldOnceThatOnlyX11WindowsHoldSnow)
{
    kelvara::testing::StandInService service(bus.address(), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.isRegistered());
    service.answerMethod(QStringLiteral("Notify"), QVariant::fromValue(uint(1)));
    const auto toldAboutWayland = [&service] {
        int count = 0;
        for (const QVariantList& call : service.callsOf(QStringLiteral("Notify")))
            count += call.value(3).toString() == QStringLiteral("Kelvara's snow settles only on X11 windows");
        return count;
    };

    // The X11 display stands in for XWayland.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    ProgramRun run(env);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    EXPECT_TRUE(waitFor([&] { return toldAboutWayland() >= 1; })) << run.log();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(10000)) << run.log();
    EXPECT_EQ(toldAboutWayland(), 1);
    EXPECT_NE(run.log().find("Wayland session"), std::string::npos) << run.log();
}

TEST_F(KelvaraProgram, TheKeyChordSwitchesTheSnowOffAndOn)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    ProgramRun run(environment());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();

    ASSERT_TRUE(
        runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+s") }));
    EXPECT_TRUE(waitFor([&] { return contains(home.settingsFile(), "isOn=false"); })) << run.log();
    ASSERT_TRUE(
        runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+f") }));
    ASSERT_TRUE(
        runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+s") }));
    EXPECT_TRUE(waitFor([&] { return contains(home.settingsFile(), "isOn=true"); })) << run.log();

    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(20000));
    EXPECT_EQ(run.exitCode(), 0) << "a firework chord with the snow on is harmless: " << run.log();
}

// Something other than a file at one of the three names the program locks or writes: the settings file, the
// settings file's lock and the one-copy lock (used without a session bus), put there before the start or
// while it runs. The program starts, writes a settings change, and a quit signal still ends it normally with
// the snow play saved.
enum class OddPlace { settings, settingsLock, oneCopyLock };

struct OddCase {
    std::string name;
    OddPlace place;
    bool (*make)(const QString& path);
    bool whileRunning;
};

using kelvara::testing::makeDevice;
using kelvara::testing::makeFifo;
using kelvara::testing::makeFolder;
using kelvara::testing::makeLink;

class OddFiles : public KelvaraProgram, public ::testing::WithParamInterface<OddCase> {
protected:
    QString oddPath() const
    {
        switch (GetParam().place) {
        case OddPlace::settings:
            return home.settingsFile();
        case OddPlace::settingsLock:
            return home.settingsFile() + QStringLiteral(".lock");
        case OddPlace::oneCopyLock:
            break;
        }
        return home.path("run/kelvara.lock");
    }
    bool putOddThing() const
    {
        QFile::remove(oddPath());
        return GetParam().make(oddPath());
    }
};

TEST_P(OddFiles, NeverHoldTheProgramAndAQuitSignalStillSaves)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QProcessEnvironment env = environment();
    if (GetParam().place == OddPlace::oneCopyLock)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home.path("run/no-bus"));
    if (!GetParam().whileRunning && !putOddThing())
        GTEST_SKIP() << "cannot make it here";
    // A snowman saved on a screen this desktop does not have: moved to the screen there is, or kept as it is.
    kelvara::SnowPlayFile play;
    kelvara::SavedSnowman snowman;
    snowman.x = 300;
    snowman.offset = 300;
    snowman.radii = { 20, 18, 16 };
    play.displays["elsewhere"] = { snowman };
    QDir().mkpath(QFileInfo(home.snowmenFile()).path());
    {
        QFile file(home.snowmenFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(play.encoded().value_or("")));
    }

    ProgramRun run(env);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    if (GetParam().whileRunning && !putOddThing())
        GTEST_SKIP() << "cannot make it here";
    ASSERT_TRUE(
        runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+s") }));
    if (GetParam().place != OddPlace::oneCopyLock) {
        EXPECT_TRUE(waitFor([&] { return contains(home.settingsFile(), "isOn=false"); }, 10000)) << run.log();
    }

    // The bound only keeps a hung program from holding the run: the status tells a normal quit (0) from the
    // watch's last resort (1), whatever the machine's load.
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(60000)) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << "the program quit normally, not through the watch: " << run.log();
    QFile saved(home.snowmenFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string bytes = saved.readAll().toStdString();
    std::size_t snowmen = 0;
    for (const auto& [screen, standing] : kelvara::SnowPlayFile::read(bytes).file.displays)
        snowmen += standing.size();
    EXPECT_EQ(snowmen, 1u) << "no snow play is lost: " << bytes << run.log();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddFiles, ::testing::ValuesIn([] {
    std::vector<OddCase> cases;
    const std::pair<const char*, bool (*)(const QString&)> kinds[]
        = { { "Fifo", makeFifo }, { "Folder", makeFolder }, { "Link", makeLink }, { "Device", makeDevice } };
    const std::pair<const char*, OddPlace> places[] = { { "Settings", OddPlace::settings },
        { "SettingsLock", OddPlace::settingsLock }, { "OneCopyLock", OddPlace::oneCopyLock } };
    for (const auto& [place, where] : places)
        for (const auto& [kind, make] : kinds)
            for (const bool running : { false, true })
                cases.push_back({ std::string(kind) + "At" + place + (running ? "WhileRunning" : "AtStart"),
                    where, make, running });
    return cases;
}()),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// Kelvara runs and has written a change; another program edits the settings file; then the snow is switched
// on and off again on its key chord, and the program quits. The file ends with the outside key, both switches
// and every earlier setting, and the user is told what happened to the file.
struct OutsideEdit {
    std::string name;
    bool (*act)(const QString& file, const QString& elsewhere);
    bool addsKey;
    const char* toldTitle; // the one notice about the file; none: nothing is told
};

class OutsideEditsWhileRunning : public KelvaraProgram, public ::testing::WithParamInterface<OutsideEdit> { };

TEST_P(OutsideEditsWhileRunning, CostNoSettingAndNoChange)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    kelvara::testing::StandInService service(bus.address(), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.isRegistered());
    service.answerMethod(QStringLiteral("Notify"), QVariant::fromValue(uint(1)));
    const auto titles = [&service] {
        QStringList told;
        for (const QVariantList& call : service.callsOf(QStringLiteral("Notify")))
            told << call.value(3).toString();
        return told;
    };
    const QString file = home.settingsFile();
    {
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("santaName"), QStringLiteral("Tester"));
    }
    ProgramRun run(environment());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();

    const auto chord = [&] {
        return runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+s") });
    };
    // A change before the edit: this run has written the file, as any run that changed a setting has, so
    // its later changes wait for the timer (and Qt's posted updates run before it).
    ASSERT_TRUE(chord());
    ASSERT_TRUE(waitFor([&] { return contains(file, "isOn=false"); }, 10000)) << run.log();

    ASSERT_TRUE(GetParam().act(file, home.path("dotfiles-Kelvara.conf")));
    ASSERT_TRUE(chord());
    EXPECT_TRUE(waitFor([&] { return contains(file, "isOn=true"); }, 10000)) << run.log();
    ASSERT_TRUE(chord());
    EXPECT_TRUE(waitFor([&] { return contains(file, "isOn=false"); }, 10000)) << run.log();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(20000)) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();

    const QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("santaName")).toString(), QStringLiteral("Tester"));
    EXPECT_TRUE(stored.value(QStringLiteral("hasOnboarded")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("isOn")).toString(), QStringLiteral("false"));
    EXPECT_EQ(stored.contains(QStringLiteral("outsideKey")), GetParam().addsKey)
        << kelvara::testing::fileBytes(file).toStdString();
    EXPECT_EQ(QFileInfo(file).isSymLink(), GetParam().name == "ALinkToAFileElsewhere");
    const QStringList told = titles();
    EXPECT_EQ(told.count(QStringLiteral("Kelvara cannot save your settings")), 0)
        << told.join(u',').toStdString();
    if (GetParam().toldTitle) {
        EXPECT_EQ(told.count(QString::fromUtf8(GetParam().toldTitle)), 1) << told.join(u',').toStdString();
    }
}

using kelvara::testing::linkElsewhere;
using kelvara::testing::noiseBytes;
using kelvara::testing::replaceByRename;
using kelvara::testing::rewriteInPlace;
using kelvara::testing::withOutsideKey;

INSTANTIATE_TEST_SUITE_P(Kinds, OutsideEditsWhileRunning,
    ::testing::Values(
        OutsideEdit { "ALineAddedByRename",
            [](const QString& file, const QString&) { return replaceByRename(file, withOutsideKey(file)); },
            true, nullptr },
        OutsideEdit { "ALineAddedInPlace",
            [](const QString& file, const QString&) { return rewriteInPlace(file, withOutsideKey(file)); },
            true, nullptr },
        OutsideEdit { "Emptied", [](const QString& file, const QString&) { return rewriteInPlace(file, {}); },
            false, "Kelvara wrote its settings file again" },
        OutsideEdit { "ReplacedByADamagedOne",
            [](const QString& file, const QString&) { return replaceByRename(file, noiseBytes()); }, false,
            "Kelvara kept a damaged settings file aside" },
        OutsideEdit { "ALinkToAFileElsewhere",
            [](const QString& file, const QString& elsewhere) {
                return linkElsewhere(file, elsewhere, withOutsideKey(file));
            },
            true, nullptr }),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// A dotfiles set-up from the start: the settings file and the snow play file are links to files elsewhere.
// Both are read through, the links stay, and the files they lead to are written.
TEST_F(KelvaraProgram, LinksToFilesAreReadAndWrittenThrough)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    const QString settings = home.path("dotfiles/Kelvara.conf");
    const QString snowmen = home.path("dotfiles/snowmen.json");
    QDir().mkpath(home.path("dotfiles"));
    QDir().mkpath(QFileInfo(home.snowmenFile()).path());
    {
        QSettings stored(settings, QSettings::IniFormat);
        stored.setValue(QStringLiteral("hasOnboarded"), true);
        stored.setValue(QStringLiteral("santaName"), QStringLiteral("Linked"));
    }
    kelvara::SnowPlayFile play;
    kelvara::SavedSnowman snowman;
    snowman.x = 300;
    snowman.offset = 300;
    snowman.radii = { 20, 18, 16 };
    play.displays["elsewhere"] = { snowman };
    // Spaced out as no save of the program is, so that its own save shows.
    const QByteArray spaced = QByteArray::fromStdString(play.encoded().value_or("")) + "\n\n\n";
    ASSERT_TRUE(rewriteInPlace(snowmen, spaced));
    ASSERT_TRUE(QFile::remove(home.settingsFile()));
    ASSERT_TRUE(QFile::link(settings, home.settingsFile()));
    ASSERT_TRUE(QFile::link(snowmen, home.snowmenFile()));

    ProgramRun run(environment());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    ASSERT_TRUE(
        runOnDisplay(display, xdotool, { QStringLiteral("key"), QStringLiteral("ctrl+alt+super+s") }));
    EXPECT_TRUE(waitFor([&] { return contains(settings, "isOn=false"); }, 10000)) << run.log();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(20000)) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();

    EXPECT_TRUE(QFileInfo(home.settingsFile()).isSymLink());
    EXPECT_TRUE(QFileInfo(home.snowmenFile()).isSymLink());
    const QSettings stored(settings, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("santaName")).toString(), QStringLiteral("Linked"));
    const QByteArray saved = kelvara::testing::fileBytes(snowmen);
    EXPECT_NE(saved, spaced) << "the program saved the play through the link";
    std::size_t kept = 0;
    for (const auto& [screen, standing] : kelvara::SnowPlayFile::read(saved.toStdString()).file.displays)
        kept += standing.size();
    EXPECT_EQ(kept, 1u) << saved.toStdString() << run.log();
    EXPECT_TRUE(QDir(home.path("config/Kelvara"))
                    .entryList({ QStringLiteral("*unusable*") }, QDir::AllEntries | QDir::System)
                    .isEmpty());
}

// What the program's main thread waits in, as the kernel names it ("wait_for_partner": opening a FIFO that no
// one opens from the other end).
std::string waitingIn(ProgramRun& run)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(run.pid()));
    return wchan.open(QIODevice::ReadOnly) ? wchan.readAll().trimmed().toStdString() : std::string();
}

// A start stuck in a file call, here QStandardPaths opening a FIFO at user-dirs.dirs that no one writes (as a
// stuck network home would hold it): a quit signal still ends the program, through the watch.
TEST_F(KelvaraProgram, AQuitSignalEndsAStartStuckInAFileCall)
{
    const QString fifo = home.path("config/user-dirs.dirs");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProgramRun run(environment());
    ASSERT_TRUE(waitFor([&] { return waitingIn(run) == "wait_for_partner"; })) << waitingIn(run) << run.log();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(30000)) << run.log();
    EXPECT_EQ(run.exitCode(), 1) << run.log();
    EXPECT_NE(run.log().find("did not end within"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("saving the snow play"), std::string::npos) << "nothing was there to save";
}

// An empty kelvara.lock a moment old, with no session bus: no live copy holds it, so it is no other copy.
TEST_F(KelvaraProgram, AnEmptyYoungOneCopyLockIsNoOtherCopy)
{
    QProcessEnvironment env = environment();
    env.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path("run/no-bus"));
    ASSERT_TRUE(rewriteInPlace(home.path("run/kelvara.lock"), {}));
    ProgramRun run(env);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Kelvara started"))) << run.log();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.finishedWithin(20000)) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();
    for (const char* untrue : { "did not answer", "asked to show itself", "already runs" })
        EXPECT_EQ(run.log().find(untrue), std::string::npos) << run.log();
}

TEST(KelvaraWithoutADisplay, SaysWhyAndStops)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("DISPLAY is not set"));
}

} // namespace
