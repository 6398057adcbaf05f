/*
 * Checks the manager by what it leaves behind: the pictures on the fake desktop, the records in
 * the defaults, the files in the folder and the note for the user. Two records carry the state
 * between calls: the chosen one says what was set and on which screens, the saved one holds the
 * user's own picture for each screen. Applying writes both, and restoring reads the saved one and
 * clears the chosen one. Applying and restoring are checked straight after the call, while
 * painting goes on in the background and has to be waited for.
 */
#include "WallpaperFixture.hpp"

#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include "Engine/Rules/WallpaperMemory.hpp"

#include <QFileInfo>

#include <set>
#include <sys/stat.h>

namespace {

using kelvara::WeatherEffect;
using kelvara::app::ChosenWallpaper;
using kelvara::app::SavedWallpaper;
using kelvara::app::SavedWallpapers;
using kelvara::app::WallpaperManager;
namespace Notes = kelvara::app::WallpaperNotes;
namespace Records = kelvara::app::WallpaperRecords;
using kelvara::platform::DesktopPictureOptions;

using WallpaperManagerTest = kelvara::test::WallpaperFixture;

// A record must come back equal after encoding and decoding, and text of the wrong shape must read
// as no record at all rather than as a partly filled one.
TEST(WallpaperRecords, RoundTripAndTolerantReads)
{
    const ChosenWallpaper painted { std::nullopt, "aurora", { "B", "A" } };
    const std::string json = Records::encodeChosen(painted);
    // The displays keep the order they were given in, B before A, and the unset path is left out.
    EXPECT_EQ(json, R"({"displays":["B","A"],"effect":"aurora"})");
    EXPECT_EQ(Records::decodeChosen(json), painted);
    const ChosenWallpaper picture { "/w/w4-cabin-0123456789ab.png", std::nullopt, {} };
    EXPECT_EQ(Records::decodeChosen(Records::encodeChosen(picture)), picture);
    // In turn: no displays, displays that are not a list, a display that is not a string, a path
    // that is not a string, text that is not JSON, and JSON that is not an object.
    for (const char* bad : { R"({"effect":"rain"})", R"({"displays":"A"})", R"({"displays":[1]})",
             R"({"displays":[],"path":3})", "not json", "[]" })
        EXPECT_FALSE(Records::decodeChosen(bad).has_value()) << bad;

    const SavedWallpapers saved { { "A", SavedWallpaper { "/p/a.jpg", 1, false, QByteArray("#102030") } },
        { "B", SavedWallpaper { "/p/b.png", std::nullopt, std::nullopt, std::nullopt } } };
    const std::string savedJson = Records::encodeSaved(saved);
    // The fill is stored as base64, so bytes of any kind fit into JSON: the 7 bytes of #102030
    // become 12 characters with two of padding.
    EXPECT_NE(savedJson.find(R"("fill":"IzEwMjAzMA==")"), std::string::npos) << savedJson;
    // Unset options are omitted, not written as null; screen B has three of them.
    EXPECT_EQ(savedJson.find("null"), std::string::npos) << savedJson;
    EXPECT_EQ(Records::decodeSaved(savedJson), saved);
    // An entry without a path has no picture to give back, so it is dropped even though its
    // scaling is readable.
    EXPECT_TRUE(Records::decodeSaved(R"({"A":{"scaling":1}})").empty());
    EXPECT_TRUE(Records::decodeSaved("{").empty());
    // A colour that does not read back is only left out.
    EXPECT_EQ(Records::decodeSaved(R"({"A":{"path":"/p/a.jpg","fill":"*not base64*"}})"),
        (SavedWallpapers {
            { "A", SavedWallpaper { "/p/a.jpg", std::nullopt, std::nullopt, std::nullopt } } }));
}

// The manager must answer from the stored records and not from what it remembers of earlier calls.
TEST_F(WallpaperManagerTest, RecordsLiveInTheDefaultsAndCanRestoreFollowsThem)
{
    EXPECT_FALSE(manager().canRestore());
    manager().storeSaved({ { "A", SavedWallpaper { "/p/a.jpg", {}, {}, {} } } });
    EXPECT_TRUE(manager().canRestore());
    // The new manager has only the defaults to go by, so a true answer here proves that the record
    // was stored.
    remake();
    EXPECT_TRUE(manager().canRestore());
    // Storing an empty set removes the key instead of leaving an empty record behind.
    manager().storeSaved({});
    EXPECT_FALSE(defaults.stored.contains(Records::savedKey));
    EXPECT_FALSE(manager().canRestore());
    defaults.stored[Records::chosenKey] = std::string("{broken");
    EXPECT_FALSE(manager().loadChosen().has_value());
}

// The user's own picture is remembered with its options when first covered; covering our own picture
// later keeps that record.
TEST_F(WallpaperManagerTest, ApplyRemembersTheUsersPictureOnce)
{
    screens.list = { screen("A") };
    const std::string own = showOwn("A", QStringLiteral("beach.jpg"));
    // Neither file is written to disk. Lying in the manager's folder under a render's name is what
    // marks these paths as the program's own.
    const QString ours = folder() + QStringLiteral("/aurora-80x50-v1.png");
    const QString oursToo = folder() + QStringLiteral("/rain-80x50-v1.png");

    manager().apply({ ours }, screens.list, ChosenWallpaper { std::nullopt, "aurora", {} });
    manager().apply({ oursToo }, screens.list, ChosenWallpaper { std::nullopt, "rain", {} });

    const SavedWallpapers saved = manager().loadSaved();
    ASSERT_EQ(saved.size(), 1u);
    // Still the beach picture: at the second call the screen showed the aurora render, which must
    // not be saved as the user's.
    EXPECT_EQ(saved.at("A"), (SavedWallpaper { own, 1, false, QByteArray("#102030") }));
    EXPECT_EQ(shownOn("A"), oursToo.toStdString());
    ASSERT_EQ(desktop.sets.size(), 2u);
    // The program's pictures get options of their own, not the user's 1, false and #102030.
    EXPECT_EQ(desktop.sets.back().options, (DesktopPictureOptions { 3, true, std::nullopt }));
    // The choice was passed in with no displays; apply fills in the screens it managed to set.
    EXPECT_EQ(manager().loadChosen(), (ChosenWallpaper { std::nullopt, "rain", { "A" } }));
    EXPECT_FALSE(manager().note().has_value());
}

// Each row applies to both A and B, but varies which of them are attached and which refuse the
// picture.
TEST_F(WallpaperManagerTest, ApplyNotesFailuresAndRecordsOnlyTheScreensSet)
{
    struct Case {
        const char* name;
        std::vector<std::string> attached;
        std::set<std::string> refusing;
        std::optional<QString> note;
        // Displays in the chosen record afterwards; unset means that no such record may remain.
        std::optional<std::vector<std::string>> recorded;
    };
    // A detached screen is passed over without a note, whereas a refusal is reported. With A
    // refusing, only B is recorded; with both refusing, there is no choice left to record.
    const Case cases[] {
        { "second screen detached", { "A" }, {}, std::nullopt, std::vector<std::string> { "A" } },
        { "one of two refuses", { "A", "B" }, { "A" }, QString::fromLatin1(Notes::setSome),
            std::vector<std::string> { "B" } },
        { "every screen refuses", { "A", "B" }, { "A", "B" }, QString::fromLatin1(Notes::setNone),
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.stored.clear();
        screens.list.clear();
        for (const std::string& key : c.attached)
            screens.list.push_back(screen(key));
        desktop.refusing = c.refusing;
        remake();
        // An earlier choice on another screen. The new one must replace it, so "old" may not turn
        // up among the displays, and when every screen refuses the earlier record goes too.
        manager().storeChosen(ChosenWallpaper { std::nullopt, "rain", { "old" } });
        const QString ours = folder() + QStringLiteral("/rain-80x50-v1.png");
        // Both screens are passed whatever the row attaches, as when a screen is unplugged between
        // the choice and the moment it is set.
        manager().apply(
            { ours, ours }, { screen("A"), screen("B") }, ChosenWallpaper { std::nullopt, "rain", {} });
        EXPECT_EQ(manager().note(), c.note);
        const std::optional<ChosenWallpaper> chosen = manager().loadChosen();
        EXPECT_EQ(chosen ? std::optional(chosen->displays) : std::nullopt, c.recorded);
    }
}

// A follow-up (no new choice) adds the screens it set to the record, sorted; with no record it adds none.
TEST_F(WallpaperManagerTest, FollowUpApplyExtendsTheRecord)
{
    screens.list = { screen("B") };
    const QString ours = folder() + QStringLiteral("/rain-80x50-v1.png");
    // The picture is set without a choice and no record exists yet, so none may be made up.
    manager().apply({ ours }, screens.list, std::nullopt);
    EXPECT_FALSE(manager().loadChosen().has_value());

    manager().storeChosen(ChosenWallpaper { std::nullopt, "rain", { "C", "A" } });
    manager().apply({ ours }, screens.list, std::nullopt);
    // B joins the stored C and A, and the whole list comes out sorted as A, B, C.
    EXPECT_EQ(manager().loadChosen(), (ChosenWallpaper { std::nullopt, "rain", { "A", "B", "C" } }));
}

// Even an apply that works leaves a note if the picture it covered was the desktop's default one,
// which gets a note of its own on restore as well.
TEST_F(WallpaperManagerTest, AMovingOwnWallpaperIsExplainedAfterASuccessfulChoice)
{
    screens.list = { screen("A") };
    desktop.shown["A"] = { std::string(kelvara::WallpaperMemory::defaultDesktopPath), std::nullopt };
    manager().apply({ folder() + QStringLiteral("/rain-80x50-v1.png") }, screens.list,
        ChosenWallpaper { std::nullopt, "rain", {} });
    EXPECT_EQ(manager().note(), QString::fromLatin1(Notes::movingOwn));
}

// Pruning goes by file name alone: each file here holds just "x", so none is a real picture.
TEST_F(WallpaperManagerTest, PruneKeepsCatalogueFilesCurrentRendersAndOtherKinds)
{
    QDir().mkpath(folder());
    const QStringList kept { QStringLiteral("w4-cabin-0123456789ab.png"), QStringLiteral("snow-80x50-v1.png"),
        QStringLiteral("notes.txt") };
    // The first differs from a kept render only in its version, v0 against v1; the second is a PNG
    // whose name fits neither the catalogue nor the render pattern.
    const QStringList dropped { QStringLiteral("snow-80x50-v0.png"), QStringLiteral("holiday.png") };
    for (const QString& name : kept + dropped)
        writeFile(folder() + QLatin1Char('/') + name, "x");
    manager().prune();
    // Both lists are sorted before comparing, so the order in which the folder is read does not
    // matter.
    QStringList left = QDir(folder()).entryList(QDir::Files);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);

    QDir(folder()).removeRecursively();
    manager().prune(); // a folder that is not there yet is left alone
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

// The stored name is the base name, the first 12 hex digits of the SHA-256 of the contents, and
// .png. A copy can thus be checked against its own name.
TEST_F(WallpaperManagerTest, StoreInFolderNamesByDigestAndWritesOnlyWhatDiffers)
{
    const QString source = root.filePath(QStringLiteral("Pictures/cabin.jpg"));
    writeFile(source, "abc");
    // SHA-256("abc") begins ba7816bf8f01.
    const QString expected = folder() + QStringLiteral("/w4-cabin-ba7816bf8f01.png");
    const auto stored = [&expected] {
        QFile file(expected);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(WallpaperManager::storeInFolder(source, folder(), QStringLiteral("w4-cabin.png")), expected);
    EXPECT_EQ(stored(), "abc");
    // A file put in place of the old one would have another inode, so an equal number shows that
    // the copy was kept.
    const auto inode = [&expected] {
        struct stat info { };
        ::stat(QFile::encodeName(expected).constData(), &info);
        return info.st_ino;
    };
    const auto first = inode();
    EXPECT_EQ(WallpaperManager::storeInFolder(source, folder(), QStringLiteral("w4-cabin.png")), expected);
    EXPECT_EQ(inode(), first) << "a sound copy is not written again";

    // The name still promises the digest of "abc" while the contents are now "ab", so the file's
    // mere existence must not be enough.
    writeFile(expected, "ab"); // truncated
    EXPECT_EQ(WallpaperManager::storeInFolder(source, folder(), QStringLiteral("w4-cabin.png")), expected);
    EXPECT_EQ(stored(), "abc") << "a copy whose bytes do not match its name is stored again";
    // The same contents give the same digest, and the .jpg ending is replaced by .png.
    EXPECT_EQ(WallpaperManager::storeInFolder(source, folder(), QStringLiteral("cabin.jpg")),
        folder() + QStringLiteral("/cabin-ba7816bf8f01.png"));

    // A source that cannot be read gives no path, and neither does a folder that cannot be made.
    EXPECT_FALSE(WallpaperManager::storeInFolder(
        root.filePath(QStringLiteral("gone.jpg")), folder(), QStringLiteral("gone.jpg")));
    // No folder can be created under /proc, not even by root, so this also fails where permissions
    // would not stop the write.
    EXPECT_FALSE(WallpaperManager::storeInFolder(
        source, QStringLiteral("/proc/kelvara-cannot-write"), QStringLiteral("x.png")));
}

// Restoring must bring back both the picture and its options, and it must act only on screens that
// show one of the program's pictures.
TEST_F(WallpaperManagerTest, RestoreGivesBackOwnPicturesWithTheirOptions)
{
    screens.list = { screen("A"), screen("B") };
    const std::string ownA = showOwn("A", QStringLiteral("a.jpg"));
    // The desktop reports no options for B, so there are none to save.
    const std::string ownB = showOwn("B", QStringLiteral("b.jpg"), std::nullopt);
    const QString ours = folder() + QStringLiteral("/rain-80x50-v1.png");
    manager().apply({ ours, ours }, screens.list, ChosenWallpaper { std::nullopt, "rain", {} });
    const SavedWallpapers before = manager().loadSaved();

    manager().restore();
    EXPECT_EQ(shownOn("A"), ownA);
    EXPECT_EQ(shownOn("B"), ownB);
    EXPECT_EQ(desktop.options("A"), (DesktopPictureOptions { 1, false, "#102030" }));
    // With nothing saved for B, its picture is set with default options instead of keeping those
    // of the program's picture.
    EXPECT_EQ(desktop.options("B"), DesktopPictureOptions {});
    EXPECT_FALSE(manager().note().has_value());
    EXPECT_FALSE(defaults.stored.contains(Records::chosenKey));
    // Only the choice is forgotten. The user's pictures stay on record, which is why restoring
    // remains possible.
    EXPECT_EQ(manager().loadSaved(), before);
    EXPECT_TRUE(manager().canRestore());

    // Again: both screens now show the user's own pictures.
    manager().restore();
    EXPECT_EQ(manager().note(), QString::fromLatin1(Notes::restoreNotOurs));
}

// The notes in their order of precedence: moving, then missing, then not ours, else none.
TEST_F(WallpaperManagerTest, RestoreNotesTakePrecedenceInOrder)
{
    const std::string ours = (folder() + QStringLiteral("/rain-80x50-v1.png")).toStdString();
    const std::string moving(kelvara::WallpaperMemory::defaultDesktopPath);
    // What a screen shows and what is saved for it. The word "own" stands for a path that is known
    // only once the loop has created the file.
    struct Screen {
        std::optional<std::string> shows;
        std::optional<std::string> saved; // "own" for an existing picture of the user's
    };
    struct Case {
        const char* name;
        std::vector<Screen> screens;
        std::optional<QString> note;
        // How often the system settings must have been opened: once if a covered picture was the
        // moving one, even when two screens are involved, otherwise not at all.
        int settingsOpened;
    };
    const std::string gone = "/nowhere/gone.jpg";
    // In the third row S0 has lost its saved picture and S1 shows the user's own, so both notes
    // would apply and the missing one wins. In the fourth the moving picture is saved but the
    // screen shows nothing of the program's, so the settings stay closed.
    const Case cases[] {
        { "moving beats missing", { { ours, moving }, { ours, gone } },
            QString::fromLatin1(Notes::restoreMoving), 1 },
        { "moving beats a normal restore", { { ours, moving }, { ours, "own" } },
            QString::fromLatin1(Notes::restoreMoving), 1 },
        { "missing beats not ours", { { ours, gone }, { "own", "own" } },
            QString::fromLatin1(Notes::restoreMissing), 0 },
        { "moving saved but the user's own shown", { { "own", moving } },
            QString::fromLatin1(Notes::restoreNotOurs), 0 },
        { "nothing saved", { { ours, std::nullopt } }, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.stored.clear();
        desktop.shown.clear();
        desktop.settingsOpened = 0;
        screens.list.clear();
        SavedWallpapers saved;
        for (std::size_t i = 0; i < c.screens.size(); ++i) {
            const std::string key = "S" + std::to_string(i);
            screens.list.push_back(screen(key));
            // Called for every screen, even one that will show another path, because a saved "own"
            // needs a file that exists.
            const std::string own = showOwn(key, QString::fromStdString(key + ".jpg"));
            if (c.screens[i].shows)
                desktop.shown[key].path = *c.screens[i].shows == "own" ? own : *c.screens[i].shows;
            if (c.screens[i].saved)
                saved[key]
                    = SavedWallpaper { *c.screens[i].saved == "own" ? own : *c.screens[i].saved, {}, {}, {} };
        }
        // A new manager starts without the note of the row before, which would otherwise hide a
        // row that expects none.
        remake();
        manager().storeSaved(saved);
        manager().restore();
        EXPECT_EQ(manager().note(), c.note);
        EXPECT_EQ(desktop.settingsOpened, c.settingsOpened);
    }
}

// A saved picture whose file is gone can never be given back, so its entry is removed. It was the
// only one, so the key goes as well and there is nothing left to restore.
TEST_F(WallpaperManagerTest, RestoreDropsTheRecordOfAMissingPicture)
{
    screens.list = { screen("A") };
    manager().storeSaved({ { "A", SavedWallpaper { "/nowhere/gone.jpg", {}, {}, {} } } });
    desktop.shown["A"] = { (folder() + QStringLiteral("/rain-80x50-v1.png")).toStdString(), std::nullopt };
    manager().restore();
    EXPECT_EQ(manager().note(), QString::fromLatin1(Notes::restoreMissing));
    EXPECT_FALSE(defaults.stored.contains(Records::savedKey));
    EXPECT_FALSE(manager().canRestore());
}

// A screen's size in points times its scale, rounded to whole pixels. 683.25 x 384.25 at scale 2
// is 1366.5 x 768.5 and must give 1367 x 769; rounding halves to even would give 1366 x 768.
TEST(WallpaperPixelSize, RoundsHalvesAwayFromZero)
{
    struct Case {
        double width, height, scale;
        QSize pixels;
    };
    for (const Case& c : { Case { 1440, 900, 2, { 2880, 1800 } }, Case { 683.25, 384.25, 2, { 1367, 769 } },
             Case { 1280, 800, 1.25, { 1600, 1000 } } }) {
        kelvara::platform::ScreenInfo screen;
        screen.frame = kelvara::Rect { 0, 0, c.width, c.height };
        screen.scale = c.scale;
        EXPECT_EQ(WallpaperManager::pixelSize(screen), c.pixels) << c.width << "x" << c.height;
    }
}

// Set wallpaper: the weather's scene painted once per pixel size and set on every weather screen,
// the user's pictures remembered; Restore gives them back.
TEST_F(WallpaperManagerTest, UsePaintedPaintsAppliesAndRestores)
{
    // A is 80x50 at scale 1 and B is 40x25 at scale 2, so both need 80x50 pixels and share one
    // file. C is attached but left out of the weather screens below.
    screens.list = { screen("A", 80, 50), screen("B", 40, 25, 2), screen("C", 120, 60) };
    const std::string ownA = showOwn("A", QStringLiteral("a.jpg"));
    const std::string ownC = showOwn("C", QStringLiteral("c.jpg"));
    manager().setWeatherScreens([this] { return std::vector { screens.list[0], screens.list[1] }; });

    int workingChanges = 0;
    QObject::connect(&manager(), &WallpaperManager::workingChanged, [&] { ++workingChanges; });
    manager().usePainted(WeatherEffect::aurora);
    EXPECT_TRUE(manager().isWorking());
    manager().usePainted(WeatherEffect::rain); // dropped while painting
    ASSERT_TRUE(waitIdle());
    // One change when the painting starts and one when it ends; the dropped call for rain adds
    // none.
    EXPECT_EQ(workingChanges, 2);

    const std::string painted = (folder() + QStringLiteral("/aurora-80x50-v1.png")).toStdString();
    EXPECT_EQ(shownOn("A"), painted);
    EXPECT_EQ(shownOn("B"), painted);
    EXPECT_EQ(shownOn("C"), ownC);
    // A single file proves that the shared size was painted once and that nothing was painted for
    // C or for rain.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList { QStringLiteral("aurora-80x50-v1.png") });
    EXPECT_TRUE(kelvara::app::WallpaperArt::decodes(QString::fromStdString(painted)));
    EXPECT_EQ(manager().loadChosen(), (ChosenWallpaper { std::nullopt, "aurora", { "A", "B" } }));
    EXPECT_FALSE(manager().note().has_value());
    EXPECT_TRUE(manager().canRestore());

    manager().restore();
    // B showed no picture beforehand, so only A has one to get back; C was not covered at all.
    EXPECT_EQ(shownOn("A"), ownA);
    EXPECT_EQ(shownOn("C"), ownC);
    EXPECT_EQ(manager().note(), std::nullopt);
}

// An effect without a painted scene is turned down before any work starts, so the note is there at
// once and no wait is needed.
TEST_F(WallpaperManagerTest, UsePaintedForSnowSaysWhyNothingHappens)
{
    screens.list = { screen("A") };
    manager().usePainted(WeatherEffect::snow);
    EXPECT_FALSE(manager().isWorking());
    EXPECT_EQ(manager().note(), QString::fromLatin1(Notes::noScene));
    EXPECT_TRUE(desktop.sets.empty());
}

TEST_F(WallpaperManagerTest, AnUnwritableFolderGivesANote)
{
    screens.list = { screen("A") };
    QDir().mkpath(root.filePath(QStringLiteral("blocked")));
    // A plain file occupies the folder's path, so the folder cannot be created whatever rights the
    // test runs with.
    writeFile(root.filePath(QStringLiteral("blocked/Wallpapers")), "a file where the folder should be");
    // The fixture's manager is tied to its own folder, so this test builds a second one on the
    // same fakes.
    auto blocked = std::make_unique<WallpaperManager>(defaults, screens, desktop,
        WallpaperManager::Places { root.filePath(QStringLiteral("blocked/Wallpapers")), resources() });
    blocked->usePainted(WeatherEffect::rain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blocked->isWorking(); }, deadlineMs));
    // A failed painting ends the work with a note and goes no further: no screen is set and no
    // choice is recorded.
    EXPECT_EQ(blocked->note(), QString::fromLatin1(Notes::paintFailed));
    EXPECT_TRUE(desktop.sets.empty());
    EXPECT_FALSE(blocked->loadChosen().has_value());
}

// A painting already in the folder is used as it is; one that does not decode is painted again.
TEST_F(WallpaperManagerTest, PaintReusesGoodFilesAndRepaintsDamagedOnes)
{
    QDir().mkpath(folder());
    const QString good = folder() + QStringLiteral("/rain-40x30-v1.png");
    const QString damaged = folder() + QStringLiteral("/rain-60x30-v1.png");
    // Magenta marks the file as the test's own: if that colour is still there afterwards, the file
    // was reused and not painted over.
    QImage marker(40, 30, QImage::Format_RGB32);
    marker.fill(Qt::magenta);
    ASSERT_TRUE(marker.save(good));
    // Begins like a PNG but holds no picture, so a look at the first bytes or at the name would
    // not reveal the damage.
    writeFile(damaged, "\x89PNG not really");

    // Called directly, paint returns when the files are ready, so there is no waiting. The size
    // 40x30 is asked for twice.
    const auto pictures
        = WallpaperManager::paint(folder(), { { 40, 30 }, { 60, 30 }, { 40, 30 } }, WeatherEffect::rain);
    // One path for each size asked for, in the same order and with the repeat kept, so that a
    // caller can match pictures to screens by position.
    EXPECT_EQ(pictures, (WallpaperManager::Pictures { good, damaged, good }));
    EXPECT_EQ(QImage(good).pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_TRUE(kelvara::app::WallpaperArt::decodes(damaged));
    EXPECT_EQ(QImage(damaged).size(), QSize(60, 30));
}

} // namespace
