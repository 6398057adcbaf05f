/*
 * Exercises the grid of paintings: which ones it offers, where the tiles go, how the stored choice
 * is marked, and how thumbnails and download badges change while it is shown. The tests put files
 * into a resource folder or serve a download, then let the settings and the wallpaper manager
 * drive the tiles. Thumbnails and downloads finish later, so the tests wait for them, while check
 * marks and the spinner are expected as soon as the call or click returns.
 */
#include "Kelvara/Kit/BusySpinner.hpp"
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"
#include "Kelvara/State/Settings.hpp"
#include "tests/Kelvara/SettingsWindow/WallpaperPageFixture.hpp"

#include <QGridLayout>
#include <QTest>

namespace kelvara::app::testing {

namespace {

// The optional fields stay empty, so there is nothing to download and the tile carries no badge.
PaintedWallpaper bundledPainting(const std::string& id, const std::string& name)
{
    return PaintedWallpaper { id, name, "snow", std::nullopt, false, std::nullopt, std::nullopt };
}

class WallpaperGridTest : public WallpaperPageTest {
protected:
    WallpaperGridTest() { start(); }

    // A grid over its own thumbnail cache, which reads this test's resource folder.
    WallpaperGrid& grid(std::vector<PaintedWallpaper> paintings, int columns = 3)
    {
        thumbnails = std::make_unique<PaintingThumbnails>([this](const PaintedWallpaper& each) {
            return manager().wallpaperResource(QString::fromStdString(each.thumbnailName()));
        });
        // The grid is handed the cache by reference, so the cache has to exist first. `start()` in
        // the constructor has already made the settings dereferenced here.
        grid_ = std::make_unique<WallpaperGrid>(
            std::move(paintings), WeatherEffect::snow, columns, *settings, manager(), *thumbnails);
        grid_->resize(540, 400);
        return *grid_;
    }

    // Declared before the grid so that it is destroyed after it.
    std::unique_ptr<PaintingThumbnails> thumbnails;
    std::unique_ptr<WallpaperGrid> grid_;
};

// The colour a point of the tile is drawn in.
QColor drawnAt(PaintingTile& tile, QPoint point)
{
    return QColor(tile.grab().toImage().pixel(point));
}

} // namespace

TEST_F(WallpaperGridTest, FivePaintingsInThreeColumnsMakeTwoRows)
{
    std::vector<PaintedWallpaper> five;
    for (int i = 1; i <= 5; ++i)
        five.push_back(bundledPainting("p" + std::to_string(i), "Painting " + std::to_string(i)));
    WallpaperGrid& shown = grid(five);
    auto* layout = qobject_cast<QGridLayout*>(shown.layout());
    ASSERT_NE(layout, nullptr);
    // Tiles fill row by row: index i lands in row i / 3, column i % 3, so the fifth tile, index 4,
    // is at row 1, column 1.
    const std::pair<int, int> expected[] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 } };
    ASSERT_EQ(shown.tiles().size(), 5U);
    for (int i = 0; i < 5; ++i) {
        // getItemPosition() leaves its arguments alone for an index the layout does not know, so a
        // tile missing from it keeps -1 and fails the comparison.
        int row = -1;
        int column = -1;
        int rows = 0;
        int columns = 0;
        layout->getItemPosition(layout->indexOf(shown.tiles()[i]), &row, &column, &rows, &columns);
        EXPECT_EQ(std::make_pair(row, column), expected[i]) << i;
    }
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // Equal columns, and each picture 1.6 times as wide as it is tall.
    const PaintingTile& first = *shown.tiles()[0];
    // The two tiles sit in columns 0 and 1. One pixel of difference is allowed because the width
    // need not divide evenly among the columns.
    EXPECT_NEAR(first.width(), shown.tiles()[4]->width(), 1);
    EXPECT_NEAR(first.pictureRect().width() / first.pictureRect().height(), 1.6, 0.01);
}

TEST_F(WallpaperGridTest, TheCatalogueOffersAnOptionalPaintingOnlyWhenBundledWithItsThumbnail)
{
    // Asks for the offer afresh on each call, since the files on disk change between the checks.
    const auto ids = [this] {
        std::vector<std::string> offered;
        for (const PaintedWallpaper& each : WallpaperGrid::offered(WeatherEffect::snow, manager()))
            offered.push_back(each.id);
        return offered;
    };
    const auto has = [](const std::vector<std::string>& list, const std::string& id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    EXPECT_TRUE(has(ids(), "w1-rooftop")) << "not optional: offered even before it is on disk";
    EXPECT_FALSE(has(ids(), "w6-himalaya"));
    bundle(QStringLiteral("w6-himalaya.png"));
    EXPECT_FALSE(has(ids(), "w6-himalaya")) << "its thumbnail is still missing";
    bundle(QStringLiteral("w6-himalaya-thumb.jpg"));
    EXPECT_TRUE(has(ids(), "w6-himalaya"));
    EXPECT_TRUE(WallpaperGrid::offered(WeatherEffect::aurora, manager()).empty());
}

TEST_F(WallpaperGridTest, TheStoredChoiceIsMarkedAndAPressMovesIt)
{
    settings->setWallpaper(QStringLiteral("w3-village"), WeatherEffect::snow);
    WallpaperGrid& shown = grid(WallpaperGrid::offered(WeatherEffect::snow, manager()));
    QPalette accent = shown.palette();
    // A pure red accent gives the border a colour the test can recognise, whatever palette the
    // platform supplies.
    accent.setColor(QPalette::Highlight, QColor(255, 0, 0));
    shown.setPalette(accent);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));

    PaintingTile* village = shown.tile(QStringLiteral("w3-village"));
    PaintingTile* cabin = shown.tile(QStringLiteral("w4-cabin"));
    ASSERT_TRUE(village && cabin);
    for (PaintingTile* tile : shown.tiles())
        EXPECT_EQ(tile->isChecked(), tile == village) << tile->painting().id;
    // The thick accent border runs down the chosen picture's left edge, not the others'.
    const QPoint edge(1, static_cast<int>(village->pictureRect().height() / 2));
    EXPECT_GT(drawnAt(*village, edge).red(), 200);
    // Red alone would not do here, because a light tile is high in red too. White gives 255 - 255
    // = 0 and passes, while the accent gives 255 - 0 = 255 and fails.
    EXPECT_LT(drawnAt(*cabin, edge).red() - drawnAt(*cabin, edge).blue(), 40);

    QTest::mouseClick(cabin, Qt::LeftButton, {}, cabin->rect().center());
    EXPECT_EQ(settings->wallpaper(WeatherEffect::snow), QStringLiteral("w4-cabin"));
    EXPECT_TRUE(cabin->isChecked());
    EXPECT_FALSE(village->isChecked());
    // A second press on the chosen one keeps it chosen (a tile does not toggle itself off).
    QTest::mouseClick(cabin, Qt::LeftButton, {}, cabin->rect().center());
    EXPECT_TRUE(cabin->isChecked());
    EXPECT_EQ(settings->wallpaper(WeatherEffect::snow), QStringLiteral("w4-cabin"));
}

TEST_F(WallpaperGridTest, ThumbnailsArriveAfterTheGridIsShownAndAMissingOneStaysAPlaceholder)
{
    // Qt::darkRed is red 128 with no green or blue. The limits below, over 100 and under 60, leave
    // room for JPEG loss and scaling.
    bundle(QStringLiteral("w3-village-thumb.jpg"), Qt::darkRed);
    WallpaperGrid& shown
        = grid({ bundledPainting("w3-village", "Alpine Village"), bundledPainting("w4-cabin", "Red Cabin") });
    shown.show();
    PaintingTile* with = shown.tiles()[0];
    PaintingTile* without = shown.tiles()[1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return with->hasPicture(); }, deadlineMs));
    EXPECT_FALSE(without->hasPicture());
    const QPoint middle = with->pictureRect().center().toPoint();
    EXPECT_GT(drawnAt(*with, middle).red(), 100);
    EXPECT_LT(drawnAt(*with, middle).blue(), 60);

    // The missing one is looked for again when the grid redraws for another reason.
    bundle(QStringLiteral("w4-cabin-thumb.jpg"));
    settings->setWallpaper(QStringLiteral("w4-cabin"), WeatherEffect::snow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return without->hasPicture(); }, deadlineMs));
}

TEST_F(WallpaperGridTest, DownloadBadgesFollowTheManager)
{
    const PaintedWallpaper first = served("d1-first", "First Download");
    const PaintedWallpaper second = served("d2-second", "Second Download");
    WallpaperGrid& shown = grid({ bundledPainting("w4-cabin", "Red Cabin"), first, second });
    shown.show();
    PaintingTile* cabin = shown.tiles()[0];
    PaintingTile* one = shown.tiles()[1];
    PaintingTile* two = shown.tiles()[2];
    EXPECT_EQ(cabin->badge(), PaintingTile::Badge::none);
    EXPECT_EQ(cabin->toolTip(), QStringLiteral("Red Cabin"));
    EXPECT_EQ(cabin->accessibleName(), QStringLiteral("Red Cabin"));
    EXPECT_EQ(one->badge(), PaintingTile::Badge::download);
    EXPECT_EQ(one->toolTip(), QStringLiteral("First Download: downloads once when you set it"));
    EXPECT_EQ(one->accessibleName(), QStringLiteral("First Download, downloads when set"));

    // The call returns while the download is still under way. The checks that follow must stay
    // ahead of waitIdle(), which lets it finish and takes the spinner away.
    manager().useCatalogue(first, false);
    // While it downloads its badge is the spinner; the other download keeps its arrow.
    EXPECT_EQ(one->badge(), PaintingTile::Badge::downloading);
    EXPECT_TRUE(one->spinner().isVisible());
    EXPECT_EQ(two->badge(), PaintingTile::Badge::download);
    EXPECT_FALSE(two->spinner().isVisible());

    ASSERT_TRUE(waitIdle());
    // The message is evaluated only when the assertion fails, which is when the note has a value
    // to dereference.
    ASSERT_FALSE(manager().note().has_value()) << manager().note()->toStdString();
    // Downloaded: no badge and no extra words, without building the grid again.
    EXPECT_EQ(one->badge(), PaintingTile::Badge::none);
    EXPECT_FALSE(one->spinner().isVisible());
    EXPECT_EQ(one->toolTip(), QStringLiteral("First Download"));
    EXPECT_EQ(one->accessibleName(), QStringLiteral("First Download"));
    EXPECT_EQ(two->badge(), PaintingTile::Badge::download);
}

TEST_F(WallpaperGridTest, UserAndCatalogueTextIsNeverReadAsMarkup)
{
    WallpaperGrid& shown = grid({ bundledPainting("x1", "<b>Bold</b> & Co") });
    PaintingTile* tile = shown.tiles()[0];
    // Qt shows a tool tip as rich text when it looks like markup, so the name is escaped there.
    // The tile's own text keeps the name as it was given; escaping it too would put "&lt;" on the
    // screen.
    EXPECT_EQ(tile->toolTip(), QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; Co"));
    EXPECT_EQ(tile->text(), QStringLiteral("<b>Bold</b> & Co"));
}

} // namespace kelvara::app::testing
