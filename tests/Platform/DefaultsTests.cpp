#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeUserNotices.hpp"
#include "Platform/X11/QSettingsDefaults.hpp"
#include "tests/Platform/FileEdits.hpp"
#include "tests/Platform/FileSizeLimit.hpp"
#include "tests/Platform/OddNodes.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvara::platform {

namespace Conversion = DefaultsConversion;
using Strings = std::vector<std::string>;

TEST(DefaultsConversion, BooleansFromEveryKind)
{
    struct Case {
        DefaultsValue value;
        bool expected;
    };
    const Case cases[] = { { true, true }, { std::int64_t { 0 }, false }, { std::int64_t { -3 }, true },
        { 0.0, false }, { 0.25, true }, { std::string("YES"), true }, { std::string("true"), true },
        { std::string("t"), true }, { std::string("no"), false }, { std::string("false"), false },
        { std::string("0"), false }, { std::string("12"), true }, { std::string(" y"), true },
        { std::string(""), false }, { Strings { "yes" }, false } };
    for (const Case& c : cases)
        EXPECT_EQ(Conversion::toBool(c.value), c.expected) << (&c - cases);
}

TEST(DefaultsConversion, NumbersFromEveryKind)
{
    EXPECT_EQ(Conversion::toDouble(true), 1.0);
    EXPECT_EQ(Conversion::toDouble(std::int64_t { 7 }), 7.0);
    EXPECT_EQ(Conversion::toDouble(std::string(" 0.5 ")), 0.5);
    EXPECT_EQ(Conversion::toDouble(std::string("12px")), 12.0);
    EXPECT_EQ(Conversion::toDouble(std::string("abc")), 0.0);
    EXPECT_EQ(Conversion::toDouble(Strings { "1" }), 0.0);
    EXPECT_TRUE(std::isnan(Conversion::toDouble(std::string("nan"))));
    EXPECT_EQ(Conversion::toDouble(std::string("-inf")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Conversion::toInteger(2.9), 2);
    EXPECT_EQ(Conversion::toInteger(-2.9), -2);
    EXPECT_EQ(Conversion::toInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Conversion::toInteger(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Conversion::toInteger(std::string("42")), 42);
}

TEST(DefaultsConversion, TextsFromScalarsButNotFromLists)
{
    EXPECT_EQ(Conversion::toString(std::int64_t { 5 }), "5");
    EXPECT_EQ(Conversion::toString(0.1), "0.1");
    EXPECT_EQ(Conversion::toString(true), "1");
    EXPECT_FALSE(Conversion::toString(Strings { "a" }).has_value());
}

TEST(DefaultsConversion, DoublesRoundTripExactlyThroughText)
{
    for (double value : { 0.1, 1.0 / 3.0, -0.8, 60.0, 1e-300, std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        const auto parsed = Conversion::parseDouble(Conversion::formatDouble(value));
        ASSERT_TRUE(parsed.has_value()) << value;
        EXPECT_EQ(*parsed, value);
    }
    EXPECT_EQ(Conversion::formatDouble(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_FALSE(Conversion::parseDouble("1.5x").has_value());
    EXPECT_FALSE(Conversion::parseDouble("").has_value());
}

TEST(FakeDefaults, RegistrationDomainAnswersOnlyForKeysHoldingNothing)
{
    FakeDefaults defaults;
    defaults.registerDefaults({ { "speed", 1.0 }, { "isOn", true } });
    EXPECT_EQ(defaults.doubleValue("speed"), 1.0);
    defaults.setObject("speed", 1.5);
    EXPECT_EQ(defaults.doubleValue("speed"), 1.5);
    defaults.removeObject("speed");
    EXPECT_EQ(defaults.doubleValue("speed"), 1.0);
    EXPECT_FALSE(defaults.storedObject("isOn").has_value());
    EXPECT_TRUE(defaults.boolValue("isOn"));
    EXPECT_FALSE(defaults.boolValue("missing"));
    EXPECT_FALSE(defaults.stringValue("missing").has_value());
    EXPECT_FALSE(defaults.stringArrayValue("isOn").has_value());
    EXPECT_EQ(defaults.writesOf("speed"), 1);
    EXPECT_EQ(defaults.removals["speed"], 1);
}

TEST(QSettingsDefaults, StoresEveryKindAndReadsItBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    const std::map<std::string, DefaultsValue> values { { "flag", true }, { "count", std::int64_t { -12 } },
        { "share", 0.1 }, { "name", std::string("@Variant(x), y") },
        { "list", Strings { "one", "two, three" } } };
    {
        QSettingsDefaults defaults(file);
        for (const auto& [key, value] : values)
            defaults.setObject(key, value);
        defaults.sync();
    }
    // A copy is parsed afresh, as the next run would.
    const QString copy = folder.filePath(QStringLiteral("Copy.conf"));
    ASSERT_TRUE(QFile::copy(file, copy));
    QSettingsDefaults reopened(copy);
    EXPECT_TRUE(reopened.boolValue("flag"));
    EXPECT_EQ(reopened.integerValue("count"), -12);
    EXPECT_EQ(reopened.doubleValue("share"), 0.1);
    EXPECT_EQ(reopened.stringValue("name"), "@Variant(x), y");
    EXPECT_EQ(reopened.stringArrayValue("list"), (Strings { "one", "two, three" }));
    EXPECT_FALSE(reopened.stringArrayValue("name").has_value());
}

TEST(QSettingsDefaults, AValueReplacesAListAndTheOtherWayRound)
{
    QTemporaryDir folder;
    QSettingsDefaults defaults(folder.filePath(QStringLiteral("Kelvara.conf")));
    defaults.setObject("key", Strings { "a" });
    defaults.setObject("key", std::string("text"));
    EXPECT_EQ(defaults.storedObject("key"), DefaultsValue(std::string("text")));
    defaults.setObject("key", Strings {});
    EXPECT_EQ(defaults.storedObject("key"), DefaultsValue(Strings {}));
    defaults.removeObject("key");
    EXPECT_FALSE(defaults.storedObject("key").has_value());
}

TEST(QSettingsDefaults, TheDefaultFileIsTheUsersKelvaraConf)
{
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    {
        QSettingsDefaults defaults;
        EXPECT_TRUE(defaults.fileName().endsWith(QStringLiteral("/Kelvara/Kelvara.conf")))
            << defaults.fileName().toStdString();
    }
    if (home.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", home.toUtf8());
}

// Makes a file or folder immutable (chattr +i) until it goes out of scope: not even root may then replace
// it or what it holds. False where the file system has no such flag or the runner may not set it.
class Immutable {
public:
    explicit Immutable(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        held_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0
            && (flags_ |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_) == 0);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    ~Immutable() { release(); }
    explicit operator bool() const { return held_; }
    void release()
    {
        if (fd_ < 0)
            return;
        if (held_) {
            flags_ &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        }
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    int flags_ = 0;
    bool held_ = false;
};

// Something other than a settings file at the name: start-up must neither wait on it (a FIFO with no writer
// holds a plain open for good) nor lose it. It is set aside, the user is told where, and the settings are
// written to a real file in its place.
struct UnusableSettingsCase {
    const char* name;
    bool (*make)(const QString& path);
};

class UnusableSettingsFile : public ::testing::TestWithParam<UnusableSettingsCase> { };

TEST_P(UnusableSettingsFile, IsSetAsideWithoutWaitingAndTheUserIsTold)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_TRUE(GetParam().make(file));
    QSettingsDefaults defaults(file);
    EXPECT_FALSE(defaults.storedObject("screensOff").has_value());
    ASSERT_TRUE(defaults.setAside().has_value());
    EXPECT_TRUE(QFileInfo(*defaults.setAside()).exists()) << "what was there is kept";

    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find(defaults.setAside()->toStdString()), std::string::npos);

    defaults.setObject("speed", 2.0);
    defaults.sync();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QSettingsDefaults(file).doubleValue("speed"), 2.0);
    EXPECT_FALSE(defaults.unwritable());
    EXPECT_EQ(notices.shown.size(), 1u);
}

using kelvara::testing::makeDevice;
using kelvara::testing::makeFifo;
using kelvara::testing::makeFolder;
using kelvara::testing::makeLink;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

INSTANTIATE_TEST_SUITE_P(Nodes, UnusableSettingsFile,
    ::testing::Values(UnusableSettingsCase { "fifo", makeFifo },
        UnusableSettingsCase { "folder", makeFolder }, UnusableSettingsCase { "link", makeLink },
        UnusableSettingsCase { "huge",
            [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.resize(QSettingsDefaults::maxFileBytes + 1);
            } }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The same things appearing while the program runs, at the file or at its lock: the next write neither waits
// on them nor writes through them; they are set aside, the user is told, and the settings are written.
struct RunningCase {
    const char* name;
    bool (*make)(const QString& path);
    bool atLock;
};

class UnusableWhileRunning : public ::testing::TestWithParam<RunningCase> { };

TEST_P(UnusableWhileRunning, IsSetAsideAtTheNextWrite)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    defaults.setObject("santaName", std::string("Tester"));
    ASSERT_TRUE(QFileInfo(file).isFile());

    const QString at = GetParam().atLock ? file + QStringLiteral(".lock") : file;
    if (!GetParam().atLock) {
        ASSERT_TRUE(QFile::remove(file));
    }
    if (!GetParam().make(at))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(defaults.sync());
    EXPECT_TRUE(QFileInfo(file).isFile());
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Tester");
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
    struct stat info { };
    EXPECT_FALSE(::lstat(QFile::encodeName(at).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        << "nothing odd is left at the name";
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find(" was a"), std::string::npos) << notices.shown.front().body;
}

INSTANTIATE_TEST_SUITE_P(Nodes, UnusableWhileRunning,
    ::testing::Values(RunningCase { "fifoAtFile", makeFifo, false },
        RunningCase { "folderAtFile", makeFolder, false }, RunningCase { "linkAtFile", makeLink, false },
        RunningCase { "deviceAtFile", makeDevice, false }, RunningCase { "fifoAtLock", makeFifo, true },
        RunningCase { "folderAtLock", makeFolder, true }, RunningCase { "linkAtLock", makeLink, true },
        RunningCase { "deviceAtLock", makeDevice, true }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(QSettingsDefaults, ALinkIsNamedAsALink)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere.conf")), file));
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(
        notices.shown.front().body.find("was a link to something that is not a file"), std::string::npos)
        << notices.shown.front().body;
}

// Someone else's lock, held and fresh: the write waits a moment, not for good, and comes again later.
TEST(QSettingsDefaults, AHeldLockIsWaitedForBrieflyAndTheWriteComesLater)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    defaults.setObject("santaName", std::string("Tester"));
    {
        QLockFile other(file + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(0));
        // A lock of this process is the one QLockFile cannot take again either.
        defaults.setObject("speed", 2.0);
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(defaults.sync());
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_TRUE(defaults.pending());
        ASSERT_EQ(notices.shown.size(), 1u);
        EXPECT_NE(notices.shown.front().body.find("locked"), std::string::npos);
    }
    EXPECT_TRUE(defaults.sync());
    EXPECT_EQ(QSettingsDefaults(file).doubleValue("speed"), 2.0);
}

// A real full disk, where the runner may mount one: the settings folder on a small tmpfs filled up after the
// first write. Later changes and a kept wish are told, the old file stays, and all is written once there is
// room again.
TEST(QSettingsDefaults, AFullDiskIsToldOnceKeepsTheOldFileAndWritesOnceThereIsRoom)
{
    QTemporaryDir folder;
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disk cannot be mounted here";
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        mountPoint.constData(), [](const char* at) { ::umount2(at, MNT_DETACH); });
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    defaults.setObject("santaName", std::string("Tester"));
    const QByteArray first = readAll(file);
    ASSERT_TRUE(first.contains("santaName=Tester"));

    const QByteArray filler = QFile::encodeName(folder.filePath(QStringLiteral("filler")));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(1024, 'f');
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) { }
    ::close(fd);

    defaults.setObject("speed", 2.0);
    defaults.setObject("santaName", std::string("Tester Two"));
    defaults.setObject("wish.saved", Strings { "a sledge", "more snow" });
    EXPECT_FALSE(defaults.sync());
    EXPECT_TRUE(defaults.unwritable());
    EXPECT_TRUE(defaults.pending());
    EXPECT_EQ(readAll(file), first) << "the old file stays as it was";
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find("disk that holds " + file.toStdString() + " is full"),
        std::string::npos)
        << notices.shown.front().body;
    defaults.setObject("amount", 0.5);
    EXPECT_FALSE(defaults.sync());
    EXPECT_EQ(notices.shown.size(), 1u) << "told once";

    // At the quit no later try comes: the last notice promises none.
    defaults.setObject("amount", 0.75);
    EXPECT_FALSE(defaults.syncAtEnd());
    ASSERT_EQ(notices.shown.size(), 2u);
    EXPECT_EQ(notices.shown.back().title, "Kelvara could not save your settings");
    EXPECT_EQ(notices.shown.back().body.find("again"), std::string::npos) << notices.shown.back().body;

    ::unlink(filler.constData());
    EXPECT_TRUE(defaults.sync());
    EXPECT_FALSE(defaults.pending());
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Tester Two");
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
    EXPECT_EQ(reread.doubleValue("amount"), 0.75);
    EXPECT_EQ(reread.stringArrayValue("wish.saved"), (Strings { "a sledge", "more snow" }));
}

// The same without mounting anything: a process whose files may not grow past the first file's size.
TEST(QSettingsDefaults, AWriteThatCannotGrowTheFileKeepsItAndSucceedsLater)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    const int answer = kelvara::testing::inChildWithFileSizeLimit(200, [&file] {
        QSettingsDefaults defaults(file);
        defaults.setObject("santaName", std::string("Tester"));
        const QByteArray first = readAll(file);
        if (!first.contains("santaName=Tester"))
            return 1;
        defaults.setObject("wish.saved", Strings { std::string(300, 'w') });
        if (defaults.sync() || !defaults.unwritable())
            return 2;
        if (readAll(file) != first)
            return 3;
        kelvara::testing::liftFileSizeLimit();
        if (!defaults.sync())
            return 4;
        return QSettingsDefaults(file).stringArrayValue("wish.saved") == Strings { std::string(300, 'w') }
            ? 0
            : 5;
    });
    EXPECT_EQ(answer, 0);
}

// A working copy that cannot be written at start (the temporary folder full): the stored settings are still
// read, and the user's file is never written over from a copy that lacks them.
TEST(QSettingsDefaults, ACopyThatCannotBeWrittenAtStartNeverReplacesTheFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    {
        QSettingsDefaults first(file);
        first.setObject("santaName", std::string(300, 's'));
        first.setObject("speed", 2.0);
    }
    const QByteArray stored = readAll(file);
    const int answer = kelvara::testing::inChildWithFileSizeLimit(100, [&file, &stored] {
        QSettingsDefaults defaults(file);
        kelvara::testing::liftFileSizeLimit();
        FakeUserNotices notices;
        defaults.reportProblemsTo(&notices);
        if (defaults.stringValue("santaName") != std::string(300, 's')
            || defaults.doubleValue("speed") != 2.0)
            return 1;
        defaults.setObject("amount", 0.5);
        defaults.sync();
        if (readAll(file) != stored)
            return 2;
        if (defaults.doubleValue("amount") != 0.5)
            return 3;
        const bool named = notices.shown.size() == 1
            && notices.shown.front().body.find(file.toStdString() + " cannot be kept") != std::string::npos;
        return named ? 0 : 4;
    });
    EXPECT_EQ(answer, 0);
}

// No folder for the working copy at all: the stored settings are read into memory and the message names
// the user's file.
TEST(QSettingsDefaults, NoWorkingFolderStillReadsTheStoredSettings)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults(file).setObject("santaName", std::string("Tester"));
    const QByteArray stored = readAll(file);
    const QString notAFolder = file; // a file: nothing can be made in it, not even by root
    const int answer = kelvara::testing::inChildWithFileSizeLimit(RLIM_INFINITY, [&] {
        qputenv("TMPDIR", notAFolder.toUtf8());
        qputenv("XDG_RUNTIME_DIR", notAFolder.toUtf8());
        QSettingsDefaults defaults(file);
        FakeUserNotices notices;
        defaults.reportProblemsTo(&notices);
        if (defaults.stringValue("santaName") != "Tester")
            return 1;
        defaults.setObject("speed", 2.0);
        if (defaults.doubleValue("speed") != 2.0)
            return 2;
        if (readAll(file) != stored)
            return 5;
        const bool named = !notices.shown.empty()
            && notices.shown.front().body.find(file.toStdString() + " cannot be kept") != std::string::npos;
        return named ? 0 : 3;
    });
    EXPECT_EQ(answer, 0);
}

// Writes of the same size in quick succession: each is checked against its own bytes, not against a parse
// QSettings kept from the one before (it takes a file of the same size and time for unchanged).
TEST(QSettingsDefaults, SameSizeWritesInOneTickAreEachChecked)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    for (int i = 0; i < 50; ++i) {
        defaults.setObject("speed", double(i % 10));
        ASSERT_TRUE(defaults.sync()) << "write " << i;
        ASSERT_FALSE(defaults.unwritable());
    }
    EXPECT_EQ(QSettingsDefaults(file).doubleValue("speed"), 9.0);
}

// Another program touches the file while this run holds settings, and the run then changes two more, written
// by its own timer in an event loop (where Qt's posted updates run too). The file ends with the outside key,
// both changes and every earlier setting, and the user is told what happened, once.
struct OutsideEdit {
    const char* name;
    // Acts on the file; false where it cannot be done here.
    bool (*act)(const QString& file, const QString& elsewhere);
    bool addsKey; // the file gains "outsideKey=outside"
    const char* told; // part of the one notice; none: nothing is told
    bool keptAside; // the bytes the edit left are kept aside
};

using kelvara::testing::linkElsewhere;
using kelvara::testing::noiseBytes;
using kelvara::testing::replaceByRename;
using kelvara::testing::rewriteInPlace;
using kelvara::testing::withOutsideKey;

const OutsideEdit outsideEdits[] = {
    { "aLineAddedByRename",
        [](const QString& file, const QString&) { return replaceByRename(file, withOutsideKey(file)); }, true,
        nullptr, false },
    { "aLineAddedInPlace",
        [](const QString& file, const QString&) { return rewriteInPlace(file, withOutsideKey(file)); }, true,
        nullptr, false },
    { "emptied", [](const QString& file, const QString&) { return rewriteInPlace(file, {}); }, false,
        "had been emptied", false },
    { "leftWithAHeaderAlone",
        [](const QString& file, const QString&) { return rewriteInPlace(file, "[General]\n"); }, false,
        "had been emptied", false },
    { "cutInsideItsHeader",
        [](const QString& file, const QString&) { return replaceByRename(file, "[Gener"); }, false, "damaged",
        true },
    { "randomBytes", [](const QString& file, const QString&) { return rewriteInPlace(file, noiseBytes()); },
        false, "damaged", true },
    { "aLinkToAFileElsewhere",
        [](const QString& file, const QString& elsewhere) {
            return linkElsewhere(file, elsewhere, withOutsideKey(file));
        },
        true, nullptr, false },
};

class OutsideEdits : public ::testing::TestWithParam<OutsideEdit> { };

// Runs the event loop until every change is written; false when that takes longer than a few seconds.
bool writtenInTheEventLoop(const QSettingsDefaults& defaults)
{
    QTimer tick; // the loop never waits long for a wake-up
    tick.start(20);
    QDeadlineTimer deadline(10000);
    while (defaults.pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !defaults.pending();
}

TEST_P(OutsideEdits, CostNoSettingAndNoChange)
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    QTemporaryDir dotfiles;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    const QString elsewhere = dotfiles.filePath(QStringLiteral("Kelvara.conf"));
    FakeUserNotices notices;
    QSettingsDefaults defaults(file);
    defaults.reportProblemsTo(&notices);
    defaults.setObject("santaName", std::string("Tester"));
    defaults.setObject("wish.saved", Strings { "a sledge", "more snow" });
    defaults.setObject("hasOnboarded", true);
    defaults.setObject("isOn", true);
    ASSERT_TRUE(writtenInTheEventLoop(defaults));
    ASSERT_TRUE(readAll(file).contains("hasOnboarded=true"));

    ASSERT_TRUE(GetParam().act(file, elsewhere));
    const QByteArray left = readAll(file);
    defaults.setObject("isOn", false);
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(writtenInTheEventLoop(defaults));

    const bool linked = QFileInfo(file).isSymLink();
    EXPECT_EQ(linked, std::string(GetParam().name) == "aLinkToAFileElsewhere") << "a link stays a link";
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Tester") << readAll(file).toStdString();
    EXPECT_EQ(reread.stringArrayValue("wish.saved"), (Strings { "a sledge", "more snow" }));
    EXPECT_TRUE(reread.boolValue("hasOnboarded"));
    EXPECT_FALSE(reread.boolValue("isOn"));
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
    EXPECT_EQ(reread.stringValue("outsideKey"),
        GetParam().addsKey ? std::optional<std::string>("outside") : std::nullopt);
    if (GetParam().keptAside) {
        ASSERT_TRUE(defaults.setAside().has_value());
        EXPECT_EQ(readAll(*defaults.setAside()), left) << "its bytes are kept";
    } else {
        EXPECT_FALSE(defaults.setAside().has_value());
    }
    if (GetParam().told) {
        ASSERT_EQ(notices.shown.size(), 1u);
        EXPECT_NE(notices.shown.front().body.find(GetParam().told), std::string::npos)
            << notices.shown.front().body;
        EXPECT_EQ(notices.shown.front().body.find("cannot save"), std::string::npos);
    } else {
        EXPECT_TRUE(notices.shown.empty()) << notices.shown.front().body;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutsideEdits, ::testing::ValuesIn(outsideEdits),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A change made outside and this run's own next change, written by its timer in an event loop (where Qt's
// posted updates run too): this run's key keeps its value, the outside key stays, and a key the outside edit
// changed takes the outside value.
TEST(QSettingsDefaults, AChangeMadeOutsideIsKeptUnderThisRunsChanges)
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    defaults.setObject("speed", 1.0);
    defaults.setObject("amount", 0.5);
    ASSERT_TRUE(writtenInTheEventLoop(defaults));
    {
        QSettings outside(file, QSettings::IniFormat);
        outside.setValue(QStringLiteral("santaName"), QStringLiteral("Outside"));
        outside.setValue(QStringLiteral("amount"), QStringLiteral("0.25"));
        outside.setValue(QStringLiteral("speed"), QStringLiteral("9"));
    }
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(writtenInTheEventLoop(defaults));
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Outside");
    EXPECT_EQ(reread.doubleValue("amount"), 0.25);
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
    EXPECT_EQ(defaults.doubleValue("amount"), 0.25) << "this run reads what the merge kept";
}

// An outside edit that keeps the size, made right after a write (within one tick of the file system's clock,
// so the file's time may not change): seen all the same.
TEST(QSettingsDefaults, AnOutsideEditOfTheSameSizeIsSeen)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults defaults(file);
    defaults.setObject("santaName", std::string("Tester"));
    ASSERT_TRUE(rewriteInPlace(file, readAll(file).replace("Tester", "Outsid")));
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(defaults.sync());
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Outsid");
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
}

// A file that was empty (or held no key) when this run read it was emptied by no one: nothing is told.
TEST(QSettingsDefaults, AFileEmptyAtStartIsNoOutsideEdit)
{
    for (const QByteArray& bytes : { QByteArray(), QByteArray("[General]\n") }) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
        ASSERT_TRUE(rewriteInPlace(file, bytes));
        QSettingsDefaults defaults(file);
        FakeUserNotices notices;
        defaults.reportProblemsTo(&notices);
        defaults.setObject("speed", 2.0);
        defaults.setObject("amount", 0.5);
        EXPECT_TRUE(defaults.sync());
        EXPECT_TRUE(notices.shown.empty()) << notices.shown.front().body;
        EXPECT_EQ(QSettingsDefaults(file).doubleValue("amount"), 0.5);
    }
}

// A dotfiles set-up: the settings file is a link to a file elsewhere. It is read through, and written
// through: the file it leads to is replaced in its own folder, and the link stays.
TEST(QSettingsDefaults, ALinkToAFileIsReadAndWrittenThrough)
{
    QTemporaryDir folder;
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("Kelvara.conf"));
    QSettingsDefaults(target).setObject("santaName", std::string("Linked"));
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_TRUE(QFile::link(target, file));
    QSettingsDefaults defaults(file);
    EXPECT_EQ(defaults.stringValue("santaName"), "Linked");
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(defaults.sync());
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    const QSettingsDefaults reread(target);
    EXPECT_EQ(reread.stringValue("santaName"), "Linked");
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
    EXPECT_FALSE(defaults.setAside().has_value());
}

// A link of the whole settings folder, the other dotfiles set-up: written and read in the folder it leads to.
TEST(QSettingsDefaults, ALinkOfTheWholeFolderKeepsWorking)
{
    QTemporaryDir config;
    QTemporaryDir dotfiles;
    ASSERT_TRUE(QFile::link(dotfiles.path(), config.filePath(QStringLiteral("Kelvara"))));
    const QString file = config.filePath(QStringLiteral("Kelvara/Kelvara.conf"));
    QSettingsDefaults(file).setObject("santaName", std::string("Tester"));
    QSettingsDefaults defaults(file);
    EXPECT_EQ(defaults.stringValue("santaName"), "Tester");
    defaults.setObject("speed", 2.0);
    ASSERT_TRUE(defaults.sync());
    EXPECT_TRUE(QFileInfo(config.filePath(QStringLiteral("Kelvara"))).isSymLink());
    EXPECT_EQ(QSettingsDefaults(dotfiles.filePath(QStringLiteral("Kelvara.conf"))).doubleValue("speed"), 2.0);
    EXPECT_FALSE(defaults.setAside().has_value());
}

// A damaged file at start: its bytes are copied aside before anything may overwrite them, what can be read
// of it is read, and it is told as damaged, not as a file that cannot be saved.
TEST(QSettingsDefaults, ADamagedFileAtStartIsKeptAsideAndToldAsDamaged)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_TRUE(rewriteInPlace(file, "[General]\nsantaName=Tester\n[Gener"));
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    EXPECT_EQ(defaults.stringValue("santaName"), "Tester");
    ASSERT_TRUE(defaults.setAside().has_value());
    EXPECT_EQ(readAll(*defaults.setAside()), "[General]\nsantaName=Tester\n[Gener");
    defaults.setObject("speed", 2.0);
    EXPECT_TRUE(defaults.sync());
    EXPECT_FALSE(defaults.unwritable());
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find("was damaged"), std::string::npos)
        << notices.shown.front().body;
    const QSettingsDefaults reread(file);
    EXPECT_EQ(reread.stringValue("santaName"), "Tester");
    EXPECT_EQ(reread.doubleValue("speed"), 2.0);
}

TEST(QSettingsDefaults, AFifoThatCannotBeSetAsideLeavesSettingsForThisRunAlone)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    Immutable locked(folder.path());
    if (!locked)
        GTEST_SKIP() << "folders cannot be made immutable here";
    QSettingsDefaults defaults(file);
    defaults.setObject("speed", 2.0);
    EXPECT_EQ(defaults.doubleValue("speed"), 2.0);
    EXPECT_FALSE(defaults.setAside().has_value());
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find("only until Kelvara ends"), std::string::npos);
    locked.release();
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "what was there is left alone";
}

TEST(QSettingsDefaults, AFileThatCannotBeWrittenIsToldOnce)
{
    QTemporaryDir folder;
    // A file where the settings folder should be: nothing can be written there, not even by root.
    QFile blocker(folder.filePath(QStringLiteral("Kelvara")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QSettingsDefaults defaults(folder.filePath(QStringLiteral("Kelvara/Kelvara.conf")));
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    EXPECT_TRUE(notices.shown.empty()) << "nothing is told before a write fails";

    defaults.setObject("speed", 2.0);
    EXPECT_TRUE(defaults.unwritable());
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown.front().body.find("cannot be written"), std::string::npos);
    defaults.setObject("speed", 3.0);
    defaults.sync();
    EXPECT_EQ(notices.shown.size(), 1u) << "once a run";
    EXPECT_EQ(defaults.doubleValue("speed"), 3.0) << "the run goes on with the settings it has";
}

TEST(QSettingsDefaults, AnImmutableFileIsToldOnce)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    {
        QSettingsDefaults first(file);
        first.setObject("speed", 1.0);
    }
    Immutable locked(file);
    if (!locked)
        GTEST_SKIP() << "files cannot be made immutable here";
    QSettingsDefaults defaults(file);
    FakeUserNotices notices;
    defaults.reportProblemsTo(&notices);
    defaults.setObject("speed", 2.0);
    defaults.sync();
    locked.release();
    EXPECT_TRUE(defaults.unwritable());
    EXPECT_EQ(notices.shown.size(), 1u);
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("speed=1")) << "the immutable file stayed as it was";
}

TEST(QSettingsDefaults, AListReadsAtMostItsBoundWhateverSizeTheFileClaims)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Kelvara.conf"));
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("[General]\nscreensOff\\size=2000000000\nscreensOff\\1\\value=A\n"
                   "shown\\size=-5\n");
    }
    const QSettingsDefaults defaults(file);
    const auto off = defaults.stringArrayValue("screensOff");
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->size(), std::size_t(QSettingsDefaults::maxListItems));
    EXPECT_EQ(off->front(), "A");
    EXPECT_EQ(defaults.stringArrayValue("shown"), Strings {});
}

} // namespace kelvara::platform
