/*
 * Takes an Updater through whole runs against a local HTTPS server and a temporary home, with
 * fakes in place of scheduled time, session notices, process launches and stored settings. The
 * fixture lays down a 1.4.0 folder and serves a signed 1.5.0 archive with its feed; a test changes
 * what is served where it needs to, builds an updater and steers it with direct calls, scheduler
 * advances or posted notices. Downloading and unpacking end later, so tests run the event loop
 * with qWaitFor before they read a result, while a swap is finished when the call or notice
 * returns. Outcomes are read from the updater's state, from the folders beside the installed copy
 * and from the launches recorded.
 */
#include "Kelvara/Updates/UpdateWindow.hpp"
#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Updates/UpdatesSection.hpp"
#include "KelvaraFolders.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "tests/Kelvara/Net/TestHttpsServer.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvara::app {
namespace {

using test::Answer;
using test::makeKelvaraFolder;
using test::markerVersion;

// In milliseconds, as an upper bound: qWaitFor returns as soon as its condition holds, so a
// passing test does not wait this long.
constexpr int deadline = 30'000;

// The feed's size, digest and signature are worked out from these archive bytes. Changing one half
// without the other gives a mismatch, which is how several bad-download cases are built.
struct Release {
    QByteArray archive;
    QJsonObject feed;
};

// GoogleTest builds a new fixture for each test, so no folder, answer or count carries over
// between tests. Within one test, several updaters made in a loop share the same home, server and
// fakes.
class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest()
    {
        // makeUpdater gives the updater the same version and build as its running copy, so the two
        // places have to be changed together.
        makeKelvaraFolder(installed(), QStringLiteral("1.4.0"), QStringLiteral("27"));
        release = makeRelease(QStringLiteral("1.5.0"), 31);
        serve(release);
    }

    QString parent() const { return home.applications(); }
    QString installed() const { return parent() + QStringLiteral("/Kelvara"); }

    // A signed archive of a Kelvara folder with this version, and its feed.
    Release makeRelease(
        const QString& version, int build, const std::function<void(const QString&)>& change = {})
    {
        // The tree is deleted on return; the release lives on as bytes in memory, and nothing of
        // it lies in the temporary home.
        QTemporaryDir tree;
        makeKelvaraFolder(tree.path() + QStringLiteral("/Kelvara"), version, QString::number(build));
        // The change comes before packing, so size, digest and signature cover the altered tree.
        // Such a release passes those checks and is refused for what it holds.
        if (change)
            change(tree.path());
        Release made;
        made.archive = test::makeArchive(tree.path());
        // Size, digest and signature are all taken from the same bytes, and the signature is over
        // the archive itself, not over its digest. The build is a number here but a string in the
        // folder's marker.
        made.feed = QJsonObject { { "version", version }, { "build", build },
            { "url", server.url(QStringLiteral("/Kelvara.tar.gz")) }, { "size", made.archive.size() },
            { "sha256",
                QString::fromLatin1(
                    QCryptographicHash::hash(made.archive, QCryptographicHash::Sha256).toHex()) },
            { "ed25519", QString::fromLatin1(key.sign(made.archive).toBase64()) }, { "notes", "Snowier." } };
        return made;
    }
    // Puts the feed and the archive at their two fixed paths. The feed is answered normally, while
    // `archive` lets a case choose another status, a redirect or an early stop for the download
    // alone.
    void serve(const Release& served, Answer archive = {})
    {
        server.answer(
            QStringLiteral("/feed.json"), Answer { 200, QJsonDocument(served.feed).toJson(), {}, -1 });
        // An empty body stands for the release's own archive, so a case that changes just the
        // status or the stopping point need not repeat the bytes. An answer that is meant to
        // differ must bring a body of its own.
        archive.body = archive.body.isEmpty() ? served.archive : archive.body;
        server.answer(QStringLiteral("/Kelvara.tar.gz"), archive);
    }

    // The defaults describe a copy that may update itself: portable, in a fitting place and with a
    // working feed. Each argument takes away one of these conditions.
    std::unique_ptr<Updater> makeUpdater(
        bool portable = true, AppLocation::Verdict verdict = {}, QString feed = {})
    {
        UpdateConfig config;
        // The test is for null, not for empty: a null string asks for the test server's feed,
        // whereas any string that was given, even one with no characters, is used as the address.
        // With isEmpty the case without a feed address would quietly get a working one.
        config.feedUrl = QUrl(feed.isNull() ? server.url(QStringLiteral("/feed.json")) : feed);
        config.publicKey = key.publicKey();
        config.tls = server.clientConfiguration();
        auto updater = std::make_unique<Updater>(config,
            RunningCopy { installed(), portable, QStringLiteral("1.4.0"), QStringLiteral("27") }, verdict,
            UpdaterServices { scheduler, notices, session, launcher, defaults });
        // Counting instead of quitting keeps the test process alive after a swap, so the folders
        // and launches can still be examined.
        updater->quit = [this] { ++quits; };
        updater->start();
        return updater;
    }

    // Checks by hand and installs what it finds; true once the window shows `until`.
    static bool installFoundUntil(Updater& updater, Updater::Window until)
    {
        updater.checkByHand();
        // When the check finds nothing the helper gives up here, without going on to a second full
        // wait.
        if (!QTest::qWaitFor([&] { return updater.window() == Updater::Window::found; }, deadline))
            return false;
        updater.installFound();
        return QTest::qWaitFor([&] { return updater.window() == until; }, deadline);
    }

    // What lies beside the installed folder, apart from the folder itself.
    QStringList leftovers() const
    {
        // Hidden is needed because the staged and previous folders have names that begin with a
        // dot. Without it they would not be listed, and the checks for an empty list would pass
        // whatever was left behind.
        QStringList entries
            = QDir(parent()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(QStringLiteral("Kelvara"));
        return entries;
    }

    // The updaters are locals of the test bodies and refer back to this fixture through their quit
    // callback. They are destroyed before these members, and an updater must not be kept longer
    // than that.
    test::TemporaryHome home;
    test::TestHttpsServer server;
    // Signs the releases and also supplies the public key in makeUpdater, so a signature from
    // another TestSigningKey does not match.
    test::TestSigningKey key;
    Release release;
    platform::FakeScheduler scheduler;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeProcessLauncher launcher;
    platform::FakeDefaults defaults;
    // How often an updater asked the program to quit: 1 after a swap whose new copy was launched,
    // 0 when the launch failed.
    int quits = 0;
};

// One update from check to swap, with the window and the settings section attached so that their
// words are compared with the updater's state at each stage. Up to the posted notice the installed
// folder must stay at 1.4.0; after it the new version must be in place.
TEST_F(UpdaterTest, FoundDownloadedVerifiedAndSwappedAtAQuietMoment)
{
    auto updater = makeUpdater();
    ASSERT_EQ(updater->status(), UpdateStatus::running);
    UpdateWindows windows(*updater);
    UpdatesSection section(*updater);

    updater->checkByHand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() == Updater::Window::found; }, deadline));
    EXPECT_EQ(updater->offer()->version, QStringLiteral("1.5.0"));
    ASSERT_TRUE(updater->lastChecked().has_value());
    ASSERT_TRUE(windows.window() && windows.window()->isVisible());
    EXPECT_EQ(windows.window()->title(), QStringLiteral("A new Kelvara is available"));
    EXPECT_EQ(windows.window()->text(), QStringLiteral("Kelvara 1.5.0 is here. You have 1.4.0.\n\nSnowier."));
    EXPECT_EQ(windows.window()->buttons(),
        (QStringList { QStringLiteral("Later"), QStringLiteral("Install Update") }));
    test::saveScreenshot(*windows.window(), QStringLiteral("update-found"));
    EXPECT_EQ(section.versionSubtitleLabel()->text(), QStringLiteral("Last checked just now"));

    updater->installFound();
    // Waiting for the end of downloading, rather than for ready, lets a failure end the wait at
    // once, and the next line then prints the updater's own error text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() != Updater::Window::downloading; }, deadline));
    ASSERT_EQ(updater->window(), Updater::Window::ready) << updater->errorText().toStdString();
    EXPECT_EQ(updater->waitingVersion(), QStringLiteral("1.5.0"));
    EXPECT_EQ(windows.window()->title(), QStringLiteral("Kelvara 1.5.0 is ready"));
    test::saveScreenshot(*windows.window(), QStringLiteral("update-ready"));
    EXPECT_EQ(section.button()->text(), QStringLiteral("Restart to Update"));
    EXPECT_EQ(section.switchSubtitleLabel()->text(),
        QStringLiteral("Version 1.5.0 is ready and goes in the next time your computer is locked"));
    // The section is never shown, so no layout has given it a size; it gets one here before its
    // picture is taken.
    section.resize(520, section.sizeHint().height());
    test::saveScreenshot(section, QStringLiteral("updates-section-ready"));
    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.4.0")); // nothing goes in before a quiet moment
    // The whole list is compared, so a downloaded archive or half-unpacked folder left beside the
    // installed copy would fail here as well.
    EXPECT_EQ(leftovers(), QStringList { QStringLiteral(".Kelvara-staged-1.5.0") });
    EXPECT_TRUE(launcher.starts.empty());

    // The swap and the launch happen inside this call, which is why no wait follows.
    notices.post(platform::SessionNotice::screenIsLocked);

    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.5.0"));
    // The folder set aside is named after the version it holds, 1.4.0, while the staged one was
    // named after the version to come, 1.5.0.
    const QString previous = parent() + QStringLiteral("/.Kelvara-previous-1.4.0");
    EXPECT_EQ(markerVersion(previous), QStringLiteral("1.4.0")); // kept until the new copy has started
    // The staged folder must be gone as a whole, not just emptied, once its content has moved into
    // place.
    EXPECT_EQ(leftovers(), QStringList { QStringLiteral(".Kelvara-previous-1.4.0") });
    ASSERT_EQ(launcher.starts.size(), 1U);
    EXPECT_EQ(launcher.starts[0].program, (installed() + QStringLiteral("/bin/kelvara")).toStdString());
    // The last argument is the full path of the folder set aside, which tells the new copy where
    // the old one lies.
    EXPECT_EQ(launcher.starts[0].arguments,
        (std::vector<std::string> {
            "--kelvara-after-move", "4242", "--kelvara-updated-from", previous.toStdString() }));
    EXPECT_EQ(quits, 1);
}

// tar and the checks of the archive run while the interface goes on: a tar that waits to be let go finds
// the program still answering, and the update still on its way.
TEST_F(UpdaterTest, UnpackingRunsOffTheInterfaceThread)
{
    // Looked up before PATH changes. Afterwards the search would find the script below, which
    // would then run itself instead of tar.
    const QString realTar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    ASSERT_FALSE(realTar.isEmpty());
    QTemporaryDir bin;
    // Two files serve as signals: the script creates the first to say that it is running, and the
    // test creates the second to let it go on to the real tar. The script looks 200 times, 0.05 s
    // apart, which makes the limit of 10 s.
    const QString started = bin.filePath(QStringLiteral("started"));
    const QString letGo = bin.filePath(QStringLiteral("let-go"));
    {
        // The block closes the file before anything runs it, so the text is fully written and
        // Linux does not refuse the script for still being open for writing.
        QFile tar(bin.filePath(QStringLiteral("tar")));
        ASSERT_TRUE(tar.open(QIODevice::WriteOnly));
        // Held for at most 10 s, so that a program that waits on it still ends.
        tar.write(
            QStringLiteral("#!/bin/sh\ntouch '%1'\nfor i in $(seq 200); do [ -e '%2' ] && break; sleep 0.05; "
                           "done\nexec '%3' \"$@\"\n")
                .arg(started, letGo, realTar)
                .toUtf8());
        tar.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front so that a search for tar meets the script first. The rest of PATH
    // stays because the script itself needs touch, seq and sleep.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    auto updater = makeUpdater();
    updater->checkByHand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() == Updater::Window::found; }, deadline));
    updater->installFound();
    // The result is kept and asserted two lines later, since a failing ASSERT leaves the function
    // and would skip putting PATH back. The script already running has its own copy of the
    // environment and calls the real tar by its full path.
    const bool tarStarted = QTest::qWaitFor([&] { return QFile::exists(started); }, deadline);
    qputenv("PATH", path);
    ASSERT_TRUE(tarStarted);
    // Had the interface thread waited for tar, the event loop would have come back only after the
    // script's hold ran out. Seeing the download state here, before letting tar go, shows that
    // both run side by side.
    EXPECT_EQ(updater->window(), Updater::Window::downloading) << "the interface waited for tar";
    EXPECT_FALSE(updater->waitingVersion().has_value());

    // Creating the file is enough, as the script asks only whether it exists.
    QFile(letGo).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() != Updater::Window::downloading; }, deadline));
    EXPECT_EQ(updater->window(), Updater::Window::ready) << updater->errorText().toStdString();
    EXPECT_EQ(updater->waitingVersion(), QStringLiteral("1.5.0"));
}

// The scheduled way to an update: no window opens, and the download waits for a quiet moment. No
// settings are stored here, so this also covers a fresh copy, for which automatic installs are on.
TEST_F(UpdaterTest, AScheduledUpdateStaysSilentAndWaitsWhileAWalkThroughIsOpen)
{
    auto updater = makeUpdater();
    bool busy = false;
    updater->isBusy = [&] { return busy; };
    scheduler.advance(Updater::firstCheckAfter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->waitingVersion().has_value(); }, deadline));
    EXPECT_EQ(updater->window(), Updater::Window::closed);

    // isBusy is asked when the notice arrives, and a refused notice is not an error. The update
    // stays waiting, and the next notice, here of another kind, installs it.
    busy = true;
    notices.post(platform::SessionNotice::screenIsLocked);
    EXPECT_TRUE(launcher.starts.empty());
    busy = false;
    notices.post(platform::SessionNotice::sessionDidResignActive);
    EXPECT_EQ(launcher.starts.size(), 1U);
    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.5.0"));
}

// isBusy holds back the scheduled check too, not just the install. The refusal must leave no check
// marked as running, so canCheck stays true.
TEST_F(UpdaterTest, AScheduledCheckIsRefusedWhileTheWelcomeIsOpen)
{
    auto updater = makeUpdater();
    updater->isBusy = [] { return true; };
    scheduler.advance(Updater::firstCheckAfter);
    // That nothing happens cannot be waited for, so the event loop gets a short fixed time in
    // which a stray request would show up.
    QTest::qWait(50);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(updater->canCheck());
}

// Every way a download can go wrong leaves the installed copy as it was, nothing beside it, and a
// clear sentence in the window.
TEST_F(UpdaterTest, BadDownloadsLeaveTheInstalledCopyUntouched)
{
    // `says` is compared with the beginning of the error text, because some messages go on with
    // details.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString says;
    };
    // Changes one field of a copy of the good release, so that the other checks still pass and the
    // message belongs to that field. For an archive of 1000 bytes, announcing 1010 fails as the
    // wrong size, while announcing 990 stops the download as too large.
    const auto withFeed = [&](const char* field, const QJsonValue& value) {
        Release changed = release;
        changed.feed[QLatin1String(field)] = value;
        serve(changed);
    };
    // The first cases spoil the feed or the transfer. From the two top folders on, the archive is
    // correctly signed and complete, so those cases get past the download checks and test what is
    // found in the unpacked tree. Each arrange function runs in the loop below, after the good
    // release has been served again.
    const std::vector<Case> cases {
        { "bad signature",
            [&] { withFeed("ed25519", QString::fromLatin1(key.sign("something else").toBase64())); },
            QStringLiteral("The update's signature does not match, so it was not installed.") },
        { "signed by another key",
            [&] {
                // The signature is well formed and made over the right archive; the key is the one
                // thing that differs.
                test::TestSigningKey other;
                withFeed("ed25519", QString::fromLatin1(other.sign(release.archive).toBase64()));
            },
            QStringLiteral("The update's signature does not match, so it was not installed.") },
        { "wrong digest", [&] { withFeed("sha256", QString(64, u'0')); },
            QStringLiteral("The downloaded update is damaged, so it was not installed.") },
        { "shorter than announced", [&] { withFeed("size", release.archive.size() + 10); },
            QStringLiteral("The download is not the size announced, so it was not installed.") },
        { "longer than announced", [&] { withFeed("size", release.archive.size() - 10); },
            QStringLiteral("The download was larger than announced, so it was stopped.") },
        { "redirect to http",
            [&] {
                // The body has text so that serve does not fill in the archive. The expected
                // message shows that the address is refused for its scheme, not because a
                // connection to it failed.
                serve(release, Answer { 302, "moved", "http://127.0.0.1:1/Kelvara.tar.gz", -1 });
            },
            QStringLiteral("The update address sent Kelvara to an address that is not secure.") },
        { "server stops mid-way",
            [&] {
                // The body is left empty, so serve fills in the whole archive and the server
                // breaks off at half of it. A broken transfer is reported as a network failure,
                // unlike a complete answer that is shorter than the feed announced.
                serve(release, Answer { 200, {}, {}, release.archive.size() / 2 });
            },
            QStringLiteral("Kelvara couldn't reach its update address") },
        { "two top folders",
            [&] {
                // The second folder is itself a proper Kelvara folder of the same version, which
                // leaves the number of top folders as the one fault.
                serve(makeRelease(QStringLiteral("1.5.0"), 31, [](const QString& tree) {
                    makeKelvaraFolder(
                        tree + QStringLiteral("/Extra"), QStringLiteral("1.5.0"), QStringLiteral("31"));
                }));
            },
            QStringLiteral("The update does not hold one Kelvara folder.") },
        { "marker unlike the feed",
            [&] {
                // Digest, size and signature belong to this archive, and only the announced
                // version is altered. The mismatch can therefore be noticed only by reading the
                // marker after unpacking.
                Release other = makeRelease(QStringLiteral("1.5.1"), 31);
                other.feed[QStringLiteral("version")] = QStringLiteral("1.5.0");
                serve(other);
            },
            QStringLiteral("The update's version is not the one announced.") },
        { "link leaving the folder",
            [&] {
                serve(makeRelease(QStringLiteral("1.5.0"), 31, [](const QString& tree) {
                    QFile::link(
                        QStringLiteral("/etc/passwd"), tree + QStringLiteral("/Kelvara/share/kelvara/out"));
                }));
            },
            QStringLiteral("The update has a link leading out of its folder.") },
        { "link leaving the folder by way of another link",
            [&] {
                serve(makeRelease(QStringLiteral("1.5.0"), 31, [](const QString& tree) {
                    // b is the folder itself, so b/b/../.. is two folders above it; as text it is ".".
                    const QString in = tree + QStringLiteral("/Kelvara");
                    QFile::link(QStringLiteral("."), in + QStringLiteral("/b"));
                    // Followed on disk, the steps are Kelvara, Kelvara, the tree, then the folder
                    // above the tree. Shortening the path as text would cancel each b against a ..
                    // and find nothing wrong, so the check has to resolve the links.
                    QFile::link(QStringLiteral("b/b/../.."), in + QStringLiteral("/c"));
                }));
            },
            QStringLiteral("The update has a link leading out of its folder.") },
        { "a FIFO as its marker",
            [&] {
                serve(makeRelease(QStringLiteral("1.5.0"), 31, [](const QString& tree) {
                    // Opening a FIFO to read normally blocks until a writer comes. The kind of
                    // each entry has to be looked at before the marker is opened.
                    const QString marker = tree + QStringLiteral("/Kelvara/kelvara-folder.json");
                    QFile::remove(marker);
                    ::mkfifo(QFile::encodeName(marker).constData(), 0600);
                }));
            },
            QStringLiteral("The update holds something that is neither a file nor a folder.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the good release first, because a case may replace just the feed or just
        // the archive and must not inherit the other from the case before.
        serve(release);
        c.arrange();
        // The updater is new in each round but the installed folder is not, so a case that damaged
        // it or left something beside it also shows up in the rounds that follow.
        auto updater = makeUpdater();
        UpdateWindows windows(*updater);
        ASSERT_TRUE(installFoundUntil(*updater, Updater::Window::error));

        EXPECT_TRUE(updater->errorText().startsWith(c.says)) << updater->errorText().toStdString();
        EXPECT_EQ(windows.window()->title(), QStringLiteral("Kelvara couldn't update"));
        EXPECT_EQ(windows.window()->text(), updater->errorText());
        // The name is a plain character pointer; making one side a std::string compares the text
        // and not the addresses.
        if (c.name == std::string("bad signature"))
            test::saveScreenshot(*windows.window(), QStringLiteral("update-error"));
        EXPECT_FALSE(updater->waitingVersion().has_value());
        EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.4.0"));
        EXPECT_EQ(leftovers(), QStringList());
        // A quiet moment after the failure must find nothing to install.
        notices.post(platform::SessionNotice::screenIsLocked);
        EXPECT_TRUE(launcher.starts.empty());
    }
}

// The marker is read without waiting and within its size: a FIFO at its name holds nothing up.
TEST(FolderMarker, OnlyASmallRegularFileIsRead)
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(QString::fromLatin1(folderMarkerName));
    // Nobody ever writes to this FIFO, so a reader that waits would hang the test here instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(marker).constData(), 0600), 0);
    EXPECT_FALSE(readFolderMarker(folder.path()).has_value());
    QFile::remove(marker);
    {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"id":"kelvara","version":"1.5.0"})");
        // Trailing spaces are allowed in JSON, so the text would still parse; its size is the only
        // reason to refuse it.
        file.write(QByteArray(64 * 1024, ' '));
    }
    EXPECT_FALSE(readFolderMarker(folder.path()).has_value());
    // The JSON takes 34 bytes, so 30 of the spaces remain. The same text is now accepted, which
    // shows that the refusal above came from the size.
    ASSERT_TRUE(QFile::resize(marker, 64));
    ASSERT_TRUE(readFolderMarker(folder.path()).has_value());
    EXPECT_EQ(readFolderMarker(folder.path())->version, QStringLiteral("1.5.0"));
}

// A check that fails is told in a notice and the window stays closed, whereas a failed download or
// install uses the window's error state.
TEST_F(UpdaterTest, FeedsThatCannotBeUsedSayWhyInANotice)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString says;
    };
    const std::vector<Case> cases {
        { "an http archive address",
            [&] {
                // The archive behind the feed is still good. The address is refused while the feed
                // is being read, before any update is offered.
                Release changed = release;
                changed.feed[QStringLiteral("url")] = QStringLiteral("http://127.0.0.1/Kelvara.tar.gz");
                serve(changed);
            },
            QStringLiteral("The update information could not be read (the archive address is not https).") },
        { "not JSON",
            [&] {
                server.answer(QStringLiteral("/feed.json"), Answer { 200, "<html>", {}, -1 });
            },
            QStringLiteral("The update information could not be read (not a JSON object).") },
        { "a missing feed",
            [&] {
                server.answer(QStringLiteral("/feed.json"), Answer { 404, "no", {}, -1 });
            },
            QStringLiteral("The update address answered with status 404.") },
        { "an over-sized feed",
            [&] {
                // One byte above the limit is the smallest feed to be refused. Spaces alone are
                // not a JSON object either, so the message also shows that the size is checked
                // before the content.
                server.answer(
                    QStringLiteral("/feed.json"), Answer { 200, QByteArray(feedLimit + 1, ' '), {}, -1 });
            },
            QStringLiteral("The download was larger than announced") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(release);
        c.arrange();
        auto updater = makeUpdater();
        updater->checkByHand();
        ASSERT_TRUE(QTest::qWaitFor([&] { return updater->notice().has_value(); }, deadline));
        EXPECT_EQ(updater->notice()->title, QStringLiteral("Kelvara couldn't check for updates"));
        EXPECT_TRUE(updater->notice()->message.startsWith(c.says))
            << updater->notice()->message.toStdString();
        EXPECT_TRUE(
            updater->notice()->message.endsWith(QStringLiteral("of Kelvara's README says where to tell us.")))
            << "where to turn when it keeps happening";
        EXPECT_EQ(updater->window(), Updater::Window::closed);
    }
}

TEST_F(UpdaterTest, TheSameOrAnOlderVersionIsUpToDate)
{
    for (const auto& [version, build] : { std::pair { "1.4.0", 27 }, std::pair { "1.3.9", 99 } }) {
        SCOPED_TRACE(version);
        serve(makeRelease(QString::fromLatin1(version), build));
        auto updater = makeUpdater();
        updater->checkByHand();
        ASSERT_TRUE(QTest::qWaitFor([&] { return updater->notice().has_value(); }, deadline));
        EXPECT_EQ(updater->notice()->title, QStringLiteral("You're up to date!"));
        // The version named is the installed one, also when the feed offers 1.3.9.
        EXPECT_EQ(updater->notice()->message, QStringLiteral("Kelvara 1.4.0 is the newest version."));
    }
}

// Here a check by hand is answered straight away with the reason, so no wait comes before the
// notice is read. An address that is not https counts the same as having none.
TEST_F(UpdaterTest, CopiesThatDoNotUpdateThemselvesSayWhyWithoutAsking)
{
    struct Case {
        const char* name;
        bool portable;
        AppLocation::Verdict verdict;
        // A null string gives the updater the working test feed, so the last two cases are stopped
        // by the kind or place of the copy alone.
        QString feed;
        UpdateStatus status;
        QString title;
    };
    const std::vector<Case> cases {
        { "no feed address", true, {}, QStringLiteral(""), UpdateStatus::testBuild,
            QStringLiteral("Updates are off in this test build") },
        { "an http feed address", true, {}, QStringLiteral("http://127.0.0.1/feed.json"),
            UpdateStatus::testBuild, QStringLiteral("Updates are off in this test build") },
        { "a system install", false, {}, QString(), UpdateStatus::managedBySystem,
            QStringLiteral("Your system keeps Kelvara up to date") },
        { "still in Downloads", true, AppLocation::Verdict::move(AppLocation::Reason::downloads), QString(),
            UpdateStatus::notInApplications, QStringLiteral("Kelvara updates itself from Applications") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto updater = makeUpdater(c.portable, c.verdict, c.feed);
        EXPECT_EQ(updater->status(), c.status);
        updater->checkByHand();
        // Goes past two regular check times, so a timer started in spite of the status would make
        // its request.
        scheduler.advance(Updater::checkEvery * 2);
        ASSERT_TRUE(updater->notice().has_value());
        EXPECT_EQ(updater->notice()->title, c.title);
        EXPECT_FALSE(updater->canCheck());
    }
    // The server is shared by all the cases, so one count at the end covers them together.
    QTest::qWait(50);
    EXPECT_EQ(server.requests(), 0);
}

// The stored pair starts out mixed, checking on and downloading off. The switch then reads as off,
// and starting the updater must not bring the two into line; only moving the switch writes them.
TEST_F(UpdaterTest, TheSwitchDrivesBothAutomaticSettingsAndStartingNeverWritesThem)
{
    defaults.setObject("updates.checkAutomatically", true);
    defaults.setObject("updates.downloadAutomatically", false);
    auto updater = makeUpdater();
    EXPECT_FALSE(updater->installsAutomatically());
    EXPECT_TRUE(defaults.boolValue("updates.checkAutomatically"));

    updater->setInstallsAutomatically(true);
    EXPECT_TRUE(defaults.boolValue("updates.downloadAutomatically"));
    updater->setInstallsAutomatically(false);
    EXPECT_FALSE(defaults.boolValue("updates.checkAutomatically"));
    EXPECT_FALSE(defaults.boolValue("updates.downloadAutomatically"));
}

// With the switch off, an update found by hand can still be downloaded and started by hand. The
// launch count tells the three attempts apart: 1 after the failed launch, still 1 inside the
// latch, 2 once the latch has passed.
TEST_F(UpdaterTest, RestartToUpdateInstallsOnceWithinTheLatch)
{
    auto updater = makeUpdater();
    updater->checkByHand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() == Updater::Window::found; }, deadline));
    updater->setInstallsAutomatically(false);
    updater->installFound();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->window() == Updater::Window::ready; }, deadline));

    notices.post(platform::SessionNotice::screenIsLocked); // automatic installs are off
    EXPECT_TRUE(launcher.starts.empty());

    // The launch fails after the folders have been swapped, so the updater has to move both of
    // them back.
    launcher.succeeds = false;
    updater->restartToUpdate();
    EXPECT_EQ(updater->window(), Updater::Window::error);
    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.4.0")); // both renames undone
    // The new copy is back in its waiting place, so a later attempt can use it without downloading
    // again.
    EXPECT_EQ(leftovers(), QStringList { QStringLiteral(".Kelvara-staged-1.5.0") });
    launcher.succeeds = true;
    updater->restartToUpdate(); // still inside the latch
    EXPECT_EQ(launcher.starts.size(), 1U);
    scheduler.advance(Updater::installLatch);
    updater->restartToUpdate();
    EXPECT_EQ(launcher.starts.size(), 2U);
    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.5.0"));
    // The failed attempt must not have quit the program, or this would be 2.
    EXPECT_EQ(quits, 1);
}

// The waiting update's words say what will happen: a quiet moment installs it only while the switch
// is on.
TEST_F(UpdaterTest, TheReadyWordsFollowTheAutomaticInstallSwitch)
{
    auto updater = makeUpdater();
    UpdateWindows windows(*updater);
    ASSERT_TRUE(installFoundUntil(*updater, Updater::Window::ready));
    const QString quietly = QStringLiteral("It goes in quietly the next time your computer is locked.");
    EXPECT_EQ(windows.window()->text(), quietly);

    // The open window has to change its words at once, without being closed and opened again.
    updater->setInstallsAutomatically(false);
    EXPECT_FALSE(windows.window()->text().contains(QStringLiteral("locked")));
    EXPECT_TRUE(windows.window()->text().contains(QStringLiteral("Automatic installs are off")));
    test::saveScreenshot(*windows.window(), QStringLiteral("update-ready-by-hand"));
    updater->closeWindow();
    // With an update already waiting, a check by hand answers directly with a notice about it, so
    // there is nothing to wait for.
    updater->checkByHand();
    ASSERT_TRUE(updater->notice().has_value());
    EXPECT_EQ(updater->notice()->title, QStringLiteral("Kelvara 1.5.0 is ready"));
    EXPECT_FALSE(updater->notice()->message.contains(QStringLiteral("locked")));
    EXPECT_TRUE(updater->notice()->message.contains(QStringLiteral("Restart to Update")));

    updater->setInstallsAutomatically(true);
    updater->checkByHand();
    // The notice begins with the window's sentence and may go on after it, hence the comparison of
    // the beginning.
    EXPECT_TRUE(updater->notice()->message.startsWith(quietly));
}

// When the new copy cannot start and cannot go back to wait, the old one is not put over it: both stay
// whole and the user is told where the old one lies.
TEST_F(UpdaterTest, ASwapThatCannotBeUndoneLeavesBothCopiesAndSaysWhere)
{
    auto updater = makeUpdater();
    ASSERT_TRUE(installFoundUntil(*updater, Updater::Window::ready));
    launcher.succeeds = false;
    const QString waiting = parent() + QStringLiteral("/.Kelvara-staged-1.5.0/Kelvara");
    // Runs during the launch, when the old folder has been set aside, the new one is in place and
    // the staging place is free. The launch then fails, and the way back is blocked.
    launcher.onStart = [&] {
        // Something takes the new copy's waiting place while it is out.
        ASSERT_TRUE(QDir().mkpath(waiting));
        // The file matters: a rename on Linux may replace an empty folder, but fails on one that
        // holds something.
        QFile blocker(waiting + QStringLiteral("/in-the-way"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };
    updater->restartToUpdate();

    EXPECT_EQ(updater->window(), Updater::Window::error);
    const QString previous = parent() + QStringLiteral("/.Kelvara-previous-1.4.0");
    EXPECT_TRUE(updater->errorText().contains(previous)) << updater->errorText().toStdString();
    EXPECT_EQ(markerVersion(previous), QStringLiteral("1.4.0"));
    // The new copy stays where it was put, since moving the old one back would mean writing over
    // it.
    EXPECT_EQ(markerVersion(installed()), QStringLiteral("1.5.0"));
    // The program keeps running, so the user can read where the old copy lies.
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace kelvara::app
