/*
 * Checks the painting catalogue from both ends: how the manager sets and lists bundled pictures,
 * and what the build and the renderer really produce. The fixture's tests work on a resource
 * folder they fill themselves and read the result from the screens, the saved choice, the note and
 * the desktop's record of sets. BundledPaintings instead reads the built resource folder, so it
 * passes only once the build has written its pictures and their list. The last test needs no
 * files, as it renders the paintings itself.
 */
#include "WallpaperFixture.hpp"

#include "Kelvara/Wallpapers/CatalogueScenes.hpp"

#include <QCryptographicHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using kelvara::PaintedWallpaper;
using kelvara::app::ChosenWallpaper;
using kelvara::app::WallpaperManager;
namespace Notes = kelvara::app::WallpaperNotes;
namespace PaintedWallpapers = kelvara::PaintedWallpapers;

using WallpaperCatalogueTest = kelvara::test::WallpaperFixture;

// Catalogue pictures are copied into the wallpaper folder under their digest and set from there;
// in December the variant stands in when wanted and bundled.
TEST_F(WallpaperCatalogueTest, UseCatalogueSetsTheBundledPictureOrItsDecemberVariant)
{
    struct Case {
        const char* name;
        int month;
        bool inDecember;
        bool variantBundled;
        const char* expected; // base of the stored file
    };
    const Case cases[] {
        { "December, wanted and bundled", 12, true, true, "w1-rooftop-december" },
        { "not wanted", 12, false, true, "w1-rooftop" },
        { "not December", 11, true, true, "w1-rooftop" },
        { "variant not bundled", 12, true, false, "w1-rooftop" },
    };
    const PaintedWallpaper& rooftop = *PaintedWallpapers::wallpaper("w1-rooftop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder. Otherwise the December picture bundled by the
        // earlier cases would still be there for the last one, which expects the fallback.
        QDir(resources() + QStringLiteral("/wallpapers")).removeRecursively();
        QDir().mkpath(resources() + QStringLiteral("/wallpapers"));
        bundle(QStringLiteral("w1-rooftop.png"), Qt::darkBlue);
        if (c.variantBundled)
            bundle(QStringLiteral("w1-rooftop-december.png"), Qt::darkRed);
        screens.list = { screen("A"), screen("B") };
        remake();
        // The month is supplied by the test, so the outcome does not depend on the day it runs.
        manager().setMonth([&c] { return c.month; });

        manager().useCatalogue(rooftop, c.inDecember);
        ASSERT_TRUE(waitIdle());
        const QString shown = QString::fromStdString(shownOn("A"));
        // The base must be followed directly by a hyphen, twelve hex digits and the extension. A
        // stored w1-rooftop-december file therefore cannot pass where w1-rooftop is expected. The
        // folder is escaped because its path may contain characters that mean something in a
        // pattern.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^%1/%2-[0-9a-f]{12}\\.png$")
                                   .arg(QRegularExpression::escape(folder()), QLatin1String(c.expected)))
                .match(shown)
                .hasMatch())
            << shown.toStdString();
        EXPECT_EQ(shownOn("B"), shown.toStdString());
        EXPECT_EQ(
            manager().loadChosen(), (ChosenWallpaper { shown.toStdString(), std::nullopt, { "A", "B" } }));
        EXPECT_FALSE(manager().note().has_value());
    }
}

// Nothing is waited for here: the missing picture has to be noticed within useCatalogue itself,
// which leaves the manager idle and the desktop untouched.
TEST_F(WallpaperCatalogueTest, AMissingPictureSaysSo)
{
    screens.list = { screen("A") };
    manager().useCatalogue(*PaintedWallpapers::wallpaper("w2-market"), true);
    EXPECT_FALSE(manager().isWorking());
    EXPECT_EQ(manager().note(), QString::fromLatin1(Notes::catalogueMissing));
    EXPECT_TRUE(desktop.sets.empty());
}

TEST_F(WallpaperCatalogueTest, ListsWhatCanBeSetAndFindsThumbnails)
{
    // Bundled with w4 first but expected with w1 first, so the list's order does not come from the
    // order in which files were added.
    bundle(QStringLiteral("w4-cabin.png"));
    bundle(QStringLiteral("w1-rooftop.png"));
    QImage thumb(32, 20, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    ASSERT_TRUE(thumb.save(resources() + QStringLiteral("/wallpapers/w4-cabin-thumb.jpg")));

    std::vector<std::string> ids;
    for (const PaintedWallpaper& entry : manager().catalogue())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string> { "w1-rooftop", "w4-cabin" }));
    EXPECT_EQ(manager().paintingThumbnail(QStringLiteral("w4-cabin")).size(), QSize(32, 20));
    // A picture without a thumbnail is still listed; asking for its thumbnail gives a null image.
    EXPECT_TRUE(manager().paintingThumbnail(QStringLiteral("w1-rooftop")).isNull());
    EXPECT_FALSE(manager().needsDownload(*PaintedWallpapers::wallpaper("w4-cabin")));
}

// What the build bundles: every painting of ours is in the catalogue, at its size, and the list made
// at build time matches the files byte for byte.
TEST(BundledPaintings, MatchTheirListAndTheCatalogue)
{
    // The folder is joined to the macro at compile time, so KELVARA_BUILT_RESOURCES has to expand
    // to a string literal.
    const QDir bundled(QStringLiteral(KELVARA_BUILT_RESOURCES "/wallpapers"));
    QFile list(bundled.filePath(QStringLiteral("wallpapers.json")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
    // Text that does not parse gives an empty array and the loop is skipped; the names required
    // after it then fail the test.
    const QJsonArray files = QJsonDocument::fromJson(list.readAll()).array();
    std::set<QString> listed;
    for (const QJsonValue value : files) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("file")).toString();
        QFile file(bundled.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size(), entry.value(QStringLiteral("bytes")).toInteger()) << name.toStdString();
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
            entry.value(QStringLiteral("sha256")).toString())
            << name.toStdString();
        listed.insert(name);
    }
    // Without these names a list that is empty or far too short would pass, because the loop above
    // checks only what is listed.
    for (const char* needed :
        { "w1-rooftop.png", "w1-rooftop-december.png", "w4-cabin.png", "w4-cabin-thumb.jpg" })
        EXPECT_TRUE(listed.contains(QString::fromLatin1(needed))) << needed;

    int entries = 0;
    for (const kelvara::app::CataloguePainting& painting : kelvara::app::cataloguePaintings()) {
        const std::string id = painting.id.toStdString();
        // A painting may be an entry of its own or only the December variant of another, as
        // w1-rooftop-december is for the rooftop, so both are searched. An entry without a variant
        // holds an empty optional, which never equals an id.
        const bool known = PaintedWallpapers::wallpaper(id) != nullptr
            || std::any_of(PaintedWallpapers::all().begin(), PaintedWallpapers::all().end(),
                [&](const PaintedWallpaper& entry) { return entry.decemberID == id; });
        EXPECT_TRUE(known) << id;
        entries += painting.thumbnail ? 1 : 0;
        // QImageReader::size() takes the size from the header without decoding the 4K picture. A
        // missing file gives an invalid size, so this also proves that the file exists.
        EXPECT_EQ(
            QImageReader(bundled.filePath(painting.id + QStringLiteral(".png"))).size(), QSize(3840, 2160))
            << id;
        // The 16:9 shape rounded to whole pixels: 1100 * 9 / 16 = 618.75, so 619 rows.
        EXPECT_EQ(QImageReader(bundled.filePath(painting.id + QStringLiteral("-preview.png"))).size(),
            QSize(1100, 619))
            << id;
        if (painting.thumbnail) {
            // Thumbnails are 16:10, unlike the 16:9 paintings and previews.
            EXPECT_EQ(QImageReader(bundled.filePath(painting.id + QStringLiteral("-thumb.jpg"))).size(),
                QSize(320, 200))
                << id;
        }
    }
    EXPECT_GE(entries, 10);

    // Every snow painting that is not optional and every December variant is painted (the other
    // weathers' pictures are downloads): the grid, the welcome and "Santa in December" show only what is
    // bundled.
    for (const PaintedWallpaper& entry : PaintedWallpapers::all()) {
        if (entry.effect == "snow" && !entry.isOptional) {
            for (const std::string& name : { entry.fileName(), entry.previewName(), entry.thumbnailName() })
                EXPECT_TRUE(listed.contains(QString::fromStdString(name))) << name;
        }
        if (entry.decemberID) {
            const QString variant = QString::fromStdString(*entry.decemberID);
            EXPECT_TRUE(listed.contains(variant + QStringLiteral(".png"))) << *entry.decemberID;
            EXPECT_TRUE(listed.contains(variant + QStringLiteral("-preview.png"))) << *entry.decemberID;
        }
    }
}

// Each painting is rendered twice and must equal itself; its hash then goes into a set, where a
// failed insert means that two ids paint the same picture.
TEST(CataloguePaintings, AreDeterministicAndDistinct)
{
    std::set<QByteArray> seen;
    for (const kelvara::app::CataloguePainting& painting : kelvara::app::cataloguePaintings()) {
        const QImage first = kelvara::app::renderCataloguePainting(painting.id, 160, 90);
        ASSERT_FALSE(first.isNull()) << painting.id.toStdString();
        EXPECT_EQ(first, kelvara::app::renderCataloguePainting(painting.id, 160, 90));
        const QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(first.constBits()), first.sizeInBytes()),
            QCryptographicHash::Sha256);
        EXPECT_TRUE(seen.insert(hash).second) << painting.id.toStdString();
    }
    // An unknown id gives a null image, which is why the loop above first asserts that each
    // painting is not null.
    EXPECT_TRUE(kelvara::app::renderCataloguePainting(QStringLiteral("w99-nothing"), 160, 90).isNull());
}

} // namespace
