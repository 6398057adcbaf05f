/*
 * Drives the overlay controller against fixture fakes for screens, session, scheduler and notices,
 * while the play file itself is read and written on a real disk. A typical test puts a file in
 * place, calls start(), changes the play or advances the scheduler, saves, and then compares the
 * bytes on disk, the copies set aside and the messages shown. The file has to be there before
 * start(), because that is when it is read. A second start() plays the part of a restart: it
 * replaces the controller, so only what reached the disk carries over.
 */
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::app::testing {

namespace {

using WriteResult = SnowmenFile::WriteResult;

// Uses the production encoder, so a test can compare whole files byte for byte with what a save
// writes. The play must be encodable, since value() is taken without a check.
QByteArray encodedFile(const SnowPlayFile& file)
{
    const std::string bytes = file.encoded().value();
    // The length is passed explicitly so the copy does not depend on a terminating zero.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

TEST_F(OverlayControllerTest, StartRegistersTheNoticesOnceAndBuildsOneOverlayPerScreen)
{
    OverlayController& overlay = start();
    // The total is checked beside the single counts because the loop looks only at notices in the
    // list; a registration outside it would show up here. Adding or dropping a notice means
    // changing this number.
    EXPECT_EQ(notices.totalRegistrations(), 12);
    for (const platform::SessionNotice notice : platform::allSessionNotices)
        EXPECT_EQ(notices.registrations[notice], 1) << platform::sessionNoticeName(notice);
    // An assertion that stops the test, since the next lines index both overlays.
    ASSERT_EQ(overlay.overlays().size(), 2u);
    EXPECT_EQ(overlay.overlays()[0].screenKey, "A");
    EXPECT_EQ(overlay.overlays()[1].screenKey, "B");
    EXPECT_EQ(factory.specs[1].snowStore, overlay.snowStore())
        << "every screen's world shares one snow store";
    EXPECT_TRUE(overlay.overlays()[0].view->isRunning());

    // A repeated call must be harmless: the count stays at 12 and the factory has still been asked
    // for two overlays, not four.
    overlay.startWatching();
    EXPECT_EQ(notices.totalRegistrations(), 12);
    EXPECT_EQ(factory.specs.size(), 2u);
    EXPECT_EQ(screens.watchers.empty(), false);
}

TEST_F(OverlayControllerTest, StartReadsTheSessionAndPausesWhileLocked)
{
    // Set before start(), because both flags must be right as soon as it returns, with no notice
    // delivered in between.
    session.session = platform::LoginSession { true, false };
    OverlayController& overlay = start();
    EXPECT_TRUE(overlay.screenLocked);
    EXPECT_TRUE(overlay.sessionInactive);
    EXPECT_FALSE(overlay.overlays()[0].view->isRunning());
}

TEST_F(OverlayControllerTest, FirstSaveWithoutAFileWritesVersionOneAndUnchangedSavesWriteNothing)
{
    start();
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    // An empty play is still written as a complete file. The exact bytes also pin down that no
    // "trees" member appears when there are no trees.
    EXPECT_EQ(readAll(filePath()), QByteArray(R"({"version":1,"displays":{}})"));
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::unchanged);

    // A clean file read at the next start is not rewritten either.
    start();
    // The new controller has saved nothing itself, so it can only answer "unchanged" by comparing
    // with what it read at the start.
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::unchanged);
    EXPECT_FALSE(QFile::exists(asidePath()));
}

TEST_F(OverlayControllerTest, TheSaveTimerSavesEveryMinute)
{
    start();
    // Stopping at 59 seconds and then adding one pins the first save to the 60th second, neither
    // earlier nor later.
    scheduler.advance(59);
    EXPECT_FALSE(QFile::exists(filePath()));
    scheduler.advance(1);
    EXPECT_TRUE(QFile::exists(filePath()));
    // Removed so that the file found at the end can only come from the second controller.
    QFile::remove(filePath());
    start(); // a new controller with a clean slate writes again at its own first save
    scheduler.advance(60);
    EXPECT_TRUE(QFile::exists(filePath()));
}

// One row is one file content and the number of snowmen that can be rescued from it. The content
// is passed as a C string, so it ends at the first zero byte.
struct DamagedCase {
    const char* name;
    const char* bytes;
    std::size_t snowmenRead; // for screen "C", which is not attached
};

// TEST_P needs a fixture that also carries the parameter; keeping it in a class of its own leaves
// the plain fixture usable by the TEST_F tests.
class DamagedFileTest : public OverlayControllerTest, public ::testing::WithParamInterface<DamagedCase> { };

TEST_P(DamagedFileTest, IsSetAsideAndItsReadablePartKept)
{
    const DamagedCase& damaged = GetParam();
    writeFile(damaged.bytes);
    start();
    EXPECT_EQ(readAll(asidePath()), QByteArray(damaged.bytes)) << "the original is copied aside as it was";
    // Zero-initialised, so if stat fails the mode stays 0 and the check below fails instead of
    // reading leftover memory.
    struct stat copy { };
    ::stat(QFile::encodeName(asidePath()).constData(), &copy);
    // The mask drops the file type bits and keeps the permission bits along with setuid, setgid
    // and sticky, so none of those may be set either.
    EXPECT_EQ(copy.st_mode & 07777, 0600u) << "the copy is the user's alone";
    // Indexing creates an empty list when "C" is absent, which is how the rows that expect 0 pass.
    EXPECT_EQ(controller->pendingSnowmen["C"].size(), damaged.snowmenRead);
    ASSERT_EQ(userNotices.shown.size(), 1u);
    EXPECT_NE(userNotices.shown.front().body.find(asidePath().toStdString()), std::string::npos)
        << "the user is told where the copy is";

    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written) << "a set-aside file is rewritten";
    const QByteArray rewritten = readAll(filePath());
    // Only the beginning is compared because the rows differ after it. For the "newer" row it
    // shows that a file read as version 2 goes back out as version 1.
    EXPECT_TRUE(rewritten.startsWith(R"({"version":1,)")) << rewritten.constData();
    EXPECT_EQ(savedFile().displays["C"].size(), damaged.snowmenRead);
    // After the rewrite the file counts as an ordinary one, so the next save has nothing to do.
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::unchanged);
    EXPECT_EQ(userNotices.shown.size(), 1u) << "told once";
}

// The second snowman has text where x needs a number. It alone is dropped, so one of the two is
// read.
const char* const oneGoodOneBad
    = R"({"version":1,"displays":{"C":[)"
      R"({"place":{"ground":{}},"x":100,"offset":100,"radii":[20,15,10],"facing":1},)"
      R"({"place":{"ground":{}},"x":"wrong"}]}})";
// A higher version with a member this version does not use; the snowman in it is still readable
// and counts as 1.
const char* const newer = R"({"version":2,"displays":{"C":[)"
                          R"({"place":{"ground":{}},"x":100,"offset":100,"radii":[20,15,10],"facing":1}]},)"
                          R"("colour":"red"})";

// "notJson" breaks off inside a key, while "array" is valid JSON whose top level is not an object;
// neither yields a snowman. The case names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest,
    ::testing::Values(DamagedCase { "newer", newer, 1 }, DamagedCase { "oneBadItem", oneGoodOneBad, 1 },
        DamagedCase { "notJson", "{\"version\":1,\"displ", 0 }, DamagedCase { "array", "[1,2]", 0 }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(OverlayControllerTest, SetAsideCopiesAreDatedAndOnlyTheNewestFiveKept)
{
    QDir().mkpath(folder());
    // Six older copies: one undated, one from 2024, two from the same second told apart by "-2",
    // and two later ones. The copy made at start() is the seventh, so keeping five means removing
    // two.
    const QStringList older = { "snowmen-unreadable.json", "snowmen-unreadable-20241201-080000.json",
        "snowmen-unreadable-20251201-080000.json", "snowmen-unreadable-20251201-080000-2.json",
        "snowmen-unreadable-20251202-080000.json", "snowmen-unreadable-20251203-080000.json" };
    for (const QString& name : older) {
        QFile old(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(name.toUtf8());
    }
    writeFile("not json");
    start();
    EXPECT_EQ(readAll(asidePath()), QByteArray("not json"));
    EXPECT_TRUE(QFileInfo(asidePath()).fileName().startsWith("snowmen-unreadable-20"));
    // Sorted by name, "-2.json" comes before ".json" because '-' precedes '.' in character order.
    // That is why the suffixed copy stands first in the expected list.
    const QStringList kept = QDir(folder()).entryList({ "snowmen-unreadable*" }, QDir::Files, QDir::Name);
    EXPECT_EQ(kept,
        (QStringList { "snowmen-unreadable-20251201-080000-2.json", "snowmen-unreadable-20251201-080000.json",
            "snowmen-unreadable-20251202-080000.json", "snowmen-unreadable-20251203-080000.json",
            QFileInfo(asidePath()).fileName() }))
        << "the undated and the oldest dated copies are removed";

    // A second damaged file with different bytes shows that the aside path now names the new copy,
    // and that the limit of five holds again after another one is added.
    writeFile("[still not an object]");
    start();
    EXPECT_EQ(readAll(asidePath()), QByteArray("[still not an object]"));
    EXPECT_EQ(QDir(folder()).entryList({ "snowmen-unreadable*" }, QDir::Files).size(), 5);
}

// A real full disk, where the runner may mount one: the data folder on a 64 KiB tmpfs that is filled up.
TEST_F(OverlayControllerTest, AFullDiskKeepsTheSavedSnowmenAndTheSaveIsTriedAgainUntilItHolds)
{
    // The folder has to exist before anything can be mounted on it, and the mount has to come
    // before the play file is written so that the file lands on the small disk.
    QDir().mkpath(folder());
    const QByteArray mountPoint = QFile::encodeName(folder());
    // Mounting needs privileges the runner may lack, so a refusal skips the test instead of
    // failing it.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disk cannot be mounted here";
    // A scope guard that unmounts even when an assertion leaves the test early. It is declared
    // after mountPoint, so it runs while those bytes still exist. MNT_DETACH lets the unmount go
    // through although something may still be using the folder.
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        mountPoint.constData(), [](const char* at) { ::umount2(at, MNT_DETACH); });
    SnowPlayFile saved;
    saved.displays["C"] = { savedSnowman(100) };
    writeFile(encodedFile(saved));
    start();

    // Filled only after the play file is saved and read, so that the saved file has its space and
    // only the next save runs short.
    const QByteArray filler = QFile::encodeName(folder() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    // Writes 4 KiB blocks until one returns nothing or an error. A short write still counts as
    // progress, so the loop goes on into the last free bytes.
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) { }
    ::close(fd);

    // Without a change the save would answer "unchanged" and not touch the full disk.
    controller->pendingSnowmen["C"].push_back(savedSnowman(300));
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::failed);
    EXPECT_EQ(readAll(filePath()), encodedFile(saved)) << "the saved snowmen stay as they were";
    ASSERT_EQ(userNotices.shown.size(), 1u);
    EXPECT_NE(userNotices.shown.front().body.find("disk full"), std::string::npos);
    // The timer's save fails as well. The old bytes must survive that second attempt, and the user
    // is not told again.
    scheduler.advance(60);
    EXPECT_EQ(readAll(filePath()), encodedFile(saved));
    EXPECT_EQ(userNotices.shown.size(), 1u) << "told once";

    // At quit there is no next minute: the message says so, and where the snowmen saved before are.
    EXPECT_EQ(controller->saveSnowmen(OverlayController::SaveMoment::atQuit), WriteResult::failed);
    ASSERT_EQ(userNotices.shown.size(), 2u);
    const std::string& atQuit = userNotices.shown.back().body;
    EXPECT_EQ(userNotices.shown.back().title, "Kelvara could not save your snowmen");
    EXPECT_NE(atQuit.find("still in " + filePath().toStdString()), std::string::npos) << atQuit;
    EXPECT_EQ(atQuit.find("again"), std::string::npos) << atQuit;

    ::unlink(filler.constData());
    scheduler.advance(60);
    // The two are the snowman at 100 from the file and the one at 300, which stayed in memory
    // through the failed saves.
    EXPECT_EQ(savedFile().displays["C"].size(), 2u) << "the minute's save tries again and holds";
    // Hidden entries are listed too, so a temporary file left by a failed save would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("snowmen.json") });
}

TEST_F(OverlayControllerTest, AFileOverSixteenMegabytesIsSetAsideAndTheRunStartsEmpty)
{
    // Well-formed JSON whose size is the point: the padding alone is maxBytes long and the text
    // around it adds 36 bytes.
    QByteArray huge = R"({"version":1,"displays":{},"pad":")";
    huge.append(QByteArray(qsizetype(SnowPlayFile::maxBytes), 'x'));
    huge.append("\"}");
    writeFile(huge);
    start();
    EXPECT_TRUE(controller->pendingSnowmen.empty());
    // The copy must have the full length, not be cut at the read limit. Comparing sizes avoids
    // printing megabytes on failure.
    EXPECT_EQ(QFileInfo(asidePath()).size(), huge.size());
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    EXPECT_EQ(readAll(filePath()), QByteArray(R"({"version":1,"displays":{}})"));
}

TEST_F(OverlayControllerTest, ASaveThatCannotBeEncodedWritesNothing)
{
    SnowPlayFile clean;
    clean.displays["C"] = { savedSnowman(100) };
    writeFile(encodedFile(clean));
    start();
    // JSON has no way to write NaN, so this one value makes the whole play unencodable.
    controller->pendingSnowmen["C"].front().x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::notEncodable);
    EXPECT_EQ(readAll(filePath()), encodedFile(clean));
    // With the old value back, the play matches the disk again. "unchanged" shows that the failed
    // attempt did not disturb the record of what was last saved.
    controller->pendingSnowmen["C"].front().x = 100;
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::unchanged);
}

TEST_F(OverlayControllerTest, WithoutADataFolderNothingIsReadOrSaved)
{
    // Built by hand instead of through start(), because the data folder, the last service, has to
    // be absent. That is also why startWatching() is called here.
    controller = std::make_unique<OverlayController>(debug, settings, power, playState,
        OverlayServices {
            scheduler, clock, notices, session, screens, defaults, factory, panels, std::nullopt });
    controller->startWatching();
    EXPECT_FALSE(controller->snowmenFileURL().has_value());
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::noFolder);
    // Only the saving is lost; both screens still get their overlays.
    EXPECT_EQ(controller->overlays().size(), 2u);
}

// Something other than a regular file at the file's name: reading must neither wait on it (a FIFO with no
// writer blocks a plain open for good) nor lose it; it is moved aside and a real file written in its place.
struct OddFileCase {
    // One kind of odd file: make puts it at the play file's name and reports success, and told is
    // a piece of the expected message. The lambdas in the table capture nothing, which lets them
    // convert to this plain function pointer.
    const char* name;
    bool (*make)(const QString& path, const QString& linkTarget);
    const char* told; // what the message calls it
};

class OddFileTest : public OverlayControllerTest, public ::testing::WithParamInterface<OddFileCase> { };

TEST_P(OddFileTest, IsMovedAsideWithoutWaitingAndARealFileWrittenInItsPlace)
{
    QDir().mkpath(folder());
    // A readable play file with one snowman. The link rows only build longer names from this path,
    // so neither its snowman nor a change to its bytes may turn up.
    const QString target = dir.filePath("target.json");
    {
        SnowPlayFile other;
        other.displays["C"] = { savedSnowman(100) };
        // The inner scope closes the file, which flushes it, before its bytes are read back below.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodedFile(other));
    }
    const QByteArray targetBytes = readAll(target);
    ASSERT_TRUE(GetParam().make(filePath(), target));
    start();
    EXPECT_TRUE(controller->pendingSnowmen.empty()) << "nothing is read through a link";
    // The move is finished by the end of start(), before any save runs.
    EXPECT_FALSE(controller->file().asideOwed());
    struct stat aside { };
    // lstat looks at the entry itself. stat would follow a link and fail on the dangling one.
    ASSERT_EQ(::lstat(QFile::encodeName(asidePath()).constData(), &aside), 0);
    EXPECT_FALSE(S_ISREG(aside.st_mode)) << "the odd file itself is set aside";

    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    ASSERT_EQ(userNotices.shown.size(), 1u);
    EXPECT_NE(userNotices.shown.front().body.find(GetParam().told), std::string::npos)
        << userNotices.shown.front().body;
    // The wording for damaged content must not appear, because here the kind of file is the matter
    // and not what it holds.
    EXPECT_EQ(userNotices.shown.front().body.find("could not all be read"), std::string::npos);
    struct stat written { };
    ASSERT_EQ(::lstat(QFile::encodeName(filePath()).constData(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(readAll(filePath()), QByteArray(R"({"version":1,"displays":{}})"));
    EXPECT_EQ(readAll(target), targetBytes) << "a link's target is never written";
}

INSTANTIATE_TEST_SUITE_P(Nodes, OddFileTest,
    ::testing::Values(
        OddFileCase { "fifo",
            [](const QString& path, const QString&) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; },
            "was a FIFO" },
        OddFileCase { "folder", [](const QString& path, const QString&) { return QDir().mkdir(path); },
            "was a folder" },
        OddFileCase { "danglingLink",
            [](const QString& path, const QString& target) {
                // Nothing is created under the ".nowhere" name, so the link dangles.
                return QFile::link(target + QStringLiteral(".nowhere"), path);
            },
            "was a link to something that is not a file" },
        OddFileCase { "linkToAFolder",
            [](const QString& path, const QString& target) {
                // The folder comes first, then the link to it; if either step fails the result is
                // false and the test stops at its assertion.
                return QDir().mkdir(target + QStringLiteral(".folder"))
                    && QFile::link(target + QStringLiteral(".folder"), path);
            },
            "was a link to something that is not a file" }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A dotfiles set-up: a link to a file elsewhere is read through, and a save replaces that file in its own
// folder, the link staying.
TEST_F(OverlayControllerTest, ALinkToAFileIsReadAndWrittenThrough)
{
    SnowPlayFile saved;
    saved.displays["C"] = { savedSnowman(100) };
    writeFile(encodedFile(saved));
    const QString target = dir.filePath("dotfiles-snowmen.json");
    // The saved file is moved away and a link put at its old name, so start() finds the same bytes
    // one step further on.
    ASSERT_TRUE(QFile::rename(filePath(), target));
    ASSERT_TRUE(QFile::link(target, filePath()));
    start();
    EXPECT_EQ(controller->pendingSnowmen["C"].size(), 1u);
    controller->pendingSnowmen["C"].push_back(savedSnowman(300));
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    // A save that replaced the entry at this name would leave a regular file here instead of the
    // link.
    EXPECT_TRUE(QFileInfo(filePath()).isSymLink());
    // Read from the target's own path, to show that the play arrived there: one snowman from the
    // file and one added.
    EXPECT_EQ(SnowPlayFile::read(readAll(target).toStdString()).file.displays["C"].size(), 2u);
    // The streamed text is evaluated only when the check fails, which means the list has a first
    // element to show.
    EXPECT_TRUE(userNotices.shown.empty()) << userNotices.shown.front().body;
}

// A folder put at the name while the program runs: the save sets it aside and writes the play; at the quit no
// notice says the old play is still in a place that is a folder.
TEST_F(OverlayControllerTest, AFolderAtTheNameWhileRunningIsSetAsideAtTheSave)
{
    SnowPlayFile saved;
    saved.displays["C"] = { savedSnowman(100) };
    writeFile(encodedFile(saved));
    start();
    ASSERT_TRUE(QFile::remove(filePath()));
    ASSERT_TRUE(QDir().mkdir(filePath()));
    // A marker inside the folder, so the check below can tell a folder moved with its contents
    // from an empty one.
    QFile(filePath() + QStringLiteral("/inside.txt")).open(QIODevice::WriteOnly);
    controller->pendingSnowmen["C"].push_back(savedSnowman(300));
    EXPECT_EQ(controller->saveSnowmen(OverlayController::SaveMoment::atQuit), WriteResult::written);
    EXPECT_EQ(savedFile().displays["C"].size(), 2u);
    // Asserted before the path is dereferenced on the next line.
    ASSERT_TRUE(controller->file().setAside().has_value());
    EXPECT_TRUE(QFile::exists(*controller->file().setAside() + QStringLiteral("/inside.txt")))
        << "the folder is kept whole";
    ASSERT_EQ(userNotices.shown.size(), 1u);
    const std::string& told = userNotices.shown.front().body;
    EXPECT_NE(told.find("was a folder"), std::string::npos) << told;
    EXPECT_NE(told.find("in a file of its own in its place"), std::string::npos) << told;
    EXPECT_EQ(told.find("still in"), std::string::npos) << told;
}

TEST_F(OverlayControllerTest, SavedPlayReachesAScreenOnlyAfterItsFirstWindowSync)
{
    SnowPlayFile saved;
    saved.displays["A"] = { savedSnowman(200), savedSnowman(400) };
    saved.trees["A"] = { savedTree(600) };
    writeFile(encodedFile(saved));
    start();
    Overlay& a = overlayOf("A");
    // Called directly, before any window sync. It must leave both the screen's mark and the
    // pending play untouched.
    controller->restoreDisplay(a);
    // 11 is the key under which screen "A" is marked as restored; the same key is expected to be
    // present after the sync.
    EXPECT_EQ(controller->restoredDisplays.count(11), 0u)
        << "no ground yet: tried again at the next snapshot";
    EXPECT_EQ(controller->pendingSnowmen.count("A"), 1u);

    syncAndRestore("A");
    EXPECT_EQ(controller->restoredDisplays.count(11), 1u);
    EXPECT_EQ(controller->pendingSnowmen.count("A"), 0u);
    // Whatever the world could not place waits and is written back with the live ones.
    const std::size_t live = savedSnowmen(fake(a).world()).size();
    // How many the world can place is left open; only the sum matters. One live and one waiting
    // passes as well as two live.
    EXPECT_EQ(live + controller->waitingSnowmen["A"].size(), 2u);
    controller->saveSnowmen();
    EXPECT_EQ(savedFile().displays["A"].size(), 2u);
    EXPECT_EQ(savedFile().trees["A"].size(), 1u);

    // A restart finds them again.
    start();
    EXPECT_EQ(controller->pendingSnowmen["A"].size(), 2u);
    EXPECT_EQ(controller->pendingTrees["A"].size(), 1u);
}

TEST_F(OverlayControllerTest, AScreenThatDoesNotPileKeepsItsSavedPlayInTheFile)
{
    SnowPlayFile saved;
    saved.displays["A"] = { savedSnowman(200) };
    writeFile(encodedFile(saved));
    start();
    Overlay& a = overlayOf("A");
    // Two reasons not to restore are tried in turn: first piling is off during the sync, then
    // piling is on but the play melts. Either one has to hold the restore back.
    fake(a).world().setPiling(false);
    syncAndRestore("A");
    fake(a).world().setPiling(true);
    fake(a).world().snowPlayMelts = true;
    controller->restoreDisplay(a);
    EXPECT_TRUE(controller->restoredDisplays.empty());
    // The snowman still pending is part of what a save writes, so the content equals the file.
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::unchanged);
}

TEST_F(OverlayControllerTest, WaitingSnowmenBeyondFiveStayInTheFile)
{
    SnowPlayFile saved;
    // Seven snowmen at x = 100, 200 and so on up to 700, two more than the five allowed to be
    // live.
    for (int i = 0; i < 7; ++i)
        saved.displays["A"].push_back(savedSnowman(100.0 + 100 * i));
    writeFile(encodedFile(saved));
    start();
    syncAndRestore("A");
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    const std::vector<SavedSnowman> written = savedFile().displays["A"];
    ASSERT_EQ(written.size(), 7u);
    // Live snowmen come first, then the waiting ones in their saved order.
    std::vector<SavedSnowman> expected = savedSnowmen(fake(overlayOf("A")).world());
    // At most five are live, so with seven written at least two must come from the waiting list.
    ASSERT_LE(expected.size(), 5u);
    for (const SavedSnowman& snowman : controller->waitingSnowmen["A"])
        expected.push_back(snowman);
    EXPECT_EQ(written, expected);
}

TEST_F(OverlayControllerTest, TheHomeScreenAdoptsThePlayOfScreensThatAreNotAttached)
{
    SnowPlayFile saved;
    saved.displays["A"] = { savedSnowman(100) };
    saved.displays["B"] = { savedSnowman(200) };
    saved.displays["gone"] = { savedSnowman(300) };
    saved.trees["gone"] = { savedTree(500) };
    writeFile(encodedFile(saved));
    start();
    // "B" goes first on purpose: it restores its own snowman but leaves the play of "gone" for
    // "A", the home screen.
    syncAndRestore("B");
    EXPECT_EQ(controller->pendingSnowmen.count("gone"), 1u) << "only the home screen adopts";
    syncAndRestore("A");
    EXPECT_EQ(controller->pendingSnowmen.count("gone"), 0u);
    EXPECT_EQ(controller->pendingTrees.count("gone"), 0u);
    EXPECT_EQ(controller->saveSnowmen(), WriteResult::written);
    const SnowPlayFile written = savedFile();
    // "A" ends with its own snowman plus the adopted one, and with the adopted tree; "B" keeps its
    // single one. at() throws if a screen is missing, where indexing would not work on a const
    // map.
    EXPECT_EQ(written.displays.at("A").size(), 2u);
    EXPECT_EQ(written.displays.at("B").size(), 1u);
    EXPECT_EQ(written.trees.at("A").size(), 1u);
}

TEST_F(OverlayControllerTest, OpenGiftsAreRememberedForTheNextRun)
{
    start();
    controller->rememberOpenGifts();
    // With no gift open, no value is stored at all, as opposed to a stored false.
    EXPECT_FALSE(defaults.storedObject("santa.giftWaiting").has_value());
    panels.snowCard = true;
    controller->rememberOpenGifts();
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting"));
    // Each panel has its own key, so an open snow card must not mark the scroll as waiting.
    EXPECT_FALSE(defaults.boolValue("wish.scrollWaiting"));
    panels.wishSlip = true;
    controller->rememberOpenGifts();
    EXPECT_TRUE(defaults.boolValue("wish.scrollWaiting"));
}

TEST_F(OverlayControllerTest, ThePlayMessageClearsAfterFiveSeconds)
{
    start();
    controller->showPlayMessage(QStringLiteral("No room"));
    // The second message replaces the first at 3 seconds. At 7 seconds it must still show,
    // although the first one's time ran out at 5, and at 8 its own five seconds are over. A
    // leftover timer from the first message would clear it too early.
    scheduler.advance(3);
    controller->showPlayMessage(QStringLiteral("Too many trees"));
    scheduler.advance(4);
    EXPECT_EQ(playState.playMessage(), QStringLiteral("Too many trees"));
    scheduler.advance(1);
    EXPECT_FALSE(playState.playMessage().has_value());
}

} // namespace kelvara::app::testing
