// The play box and the rows into the sub-pages: each tile's enabling, highlight, title and tooltip as a
// table over the play flags, the rows' statuses, and every tile and row reaching its command or page.

#include "Kelvara/Panel/PanelPlayBox.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara::app::testing {

namespace {

// One row of the rules table: a tile, the flags it is shown under and the look expected.
// `tooltipStart` is compared as a prefix only, so a row may give just enough text to tell which
// reason was chosen.
struct TileCase {
    const char* what;
    PlayFlags flags;
    PlayTile tile;
    bool enabled;
    bool active;
    const char* title;
    const char* tooltipStart;
};

// isOn, piling, playWithSnow, santaMayCome, slingshotOut, ploughDriving
constexpr PlayFlags allOn { true, true, true, true, false, false };
// Santa may still come here, which lets the table show that his tile needs no piled snow while the
// snowmen, fox, tree, slingshot and plough tiles do.
constexpr PlayFlags noPiling { true, false, true, true, false, false };
// Only the first flag differs from allOn, so the "is off" tooltips can come from nothing else.
constexpr PlayFlags weatherOff { false, true, true, true, false, false };
constexpr PlayFlags outOfSeason { true, true, true, false, false, false };
// Piling and play are both off, either of which would disable a slingshot that is not out yet.
constexpr PlayFlags slingshotOutNoPiling { true, false, false, true, true, false };
// Every flag but slingshotOut is false: being out is enough by itself to keep the tile enabled.
constexpr PlayFlags slingshotOutWeatherOff { false, false, false, false, true, false };
constexpr PlayFlags noPlayWithSnow { true, true, false, true, false, false };
constexpr PlayFlags ploughing { true, true, true, true, false, true };

// The slingshot is the one tile expected to be active, and only while it is out; it then stays
// enabled whatever the other flags say, so that it can be put away. A driving plough is the
// opposite case: its title changes too, but the tile is disabled until the drive ends.
const TileCase tileCases[] = {
    { "snowmen with snow", allOn, PlayTile::snowmen, true, false, "Snowmen", "Three snowmen" },
    { "snowmen without piling", noPiling, PlayTile::snowmen, false, false, "Snowmen",
        "Snow does not pile up now: turn on \"Snow piles up\"" },
    { "snowmen with the weather off", weatherOff, PlayTile::snowmen, false, false, "Snowmen",
        "Kelvara is off: turn it on to play" },
    { "fox with snow", allOn, PlayTile::fox, true, false, "Fox", "The fox comes now" },
    { "fox without piling", noPiling, PlayTile::fox, false, false, "Fox", "Snow does not pile up" },
    { "tree with snow", allOn, PlayTile::tree, true, false, "Tree", "Add a Christmas tree" },
    { "tree without piling", noPiling, PlayTile::tree, false, false, "Tree", "Snow does not pile up" },
    { "Santa in season, piling off", noPiling, PlayTile::santa, true, false, "Santa", "Santa flies by now" },
    { "Santa out of season", outOfSeason, PlayTile::santa, false, false, "Santa",
        "Santa comes 1 December – 6 January (or turn on \"Any time of year\"" },
    { "Santa with the weather off", weatherOff, PlayTile::santa, false, false, "Santa", "Kelvara is off" },
    { "slingshot ready", allOn, PlayTile::slingshot, true, false, "Slingshot", "A slingshot pops up" },
    { "slingshot without play", noPlayWithSnow, PlayTile::slingshot, false, false, "Slingshot",
        "Play with snow is off: turn it on" },
    { "slingshot without piling", noPiling, PlayTile::slingshot, false, false, "Slingshot",
        "Snow does not pile up" },
    { "slingshot out, piling off", slingshotOutNoPiling, PlayTile::slingshot, true, true, "Put away",
        "The slingshot sinks back into the snow" },
    { "slingshot out, weather off", slingshotOutWeatherOff, PlayTile::slingshot, true, true, "Put away",
        "The slingshot sinks" },
    { "plough parked", allOn, PlayTile::plough, true, false, "Plough", "Send the snowplough" },
    { "plough driving", ploughing, PlayTile::plough, false, false, "Ploughing…", "The plough is out" },
    { "plough without piling", noPiling, PlayTile::plough, false, false, "Plough", "Snow does not pile up" },
};

} // namespace

// The checks are EXPECTs, so a failing row does not hide the later ones; the trace adds the row's
// name to each failure.
TEST(PlayTileRules, EnablingActiveTitleAndTooltipFollowThePlayFlags)
{
    for (const TileCase& c : tileCases) {
        SCOPED_TRACE(c.what);
        const PlayTileLook look = playTileLook(c.tile, c.flags);
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.active, c.active);
        // Decoded as UTF-8 because some expected texts hold an ellipsis or a dash outside ASCII.
        EXPECT_EQ(look.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(look.tooltip.startsWith(QString::fromUtf8(c.tooltipStart))) << look.tooltip.toStdString();
    }
}

// Staying wins over the fox's number: (true, 5) still reads "Stays", and the number only decides
// between "Visits" and "Off" when he does not stay. Santa's gift is likewise ignored until he may
// come.
TEST(PlayTileRules, RowStatuses)
{
    EXPECT_EQ(foxStatus(true, 0), "Stays");
    EXPECT_EQ(foxStatus(true, 5), "Stays");
    EXPECT_EQ(foxStatus(false, 2), "Visits");
    EXPECT_EQ(foxStatus(false, 0), "Off");
    EXPECT_EQ(santaStatus(false, GiftKind::card), "From 1 Dec");
    EXPECT_EQ(santaStatus(true, GiftKind::letter), "Next: Letter");
    EXPECT_EQ(santaStatus(true, GiftKind::wish), "Next: Wish");
    EXPECT_EQ(santaStatus(true, GiftKind::card), "Next: Card");
    EXPECT_EQ(snowmenStatus(0), "0 built");
    EXPECT_EQ(snowmenStatus(12), "12 built");
}

// The box and rows must be absent from the page, not merely hidden, hence the checks for null.
TEST_F(PanelViewTest, ThePlayItemsShowOnlyForSnowWithTheWeatherOn)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    makePanel();
    EXPECT_NE(find<QWidget>("playBox"), nullptr);
    EXPECT_NE(find<QWidget>("playRows"), nullptr);

    settings->setEffect(WeatherEffect::rain);
    settle();
    EXPECT_EQ(find<QWidget>("playBox"), nullptr);
    EXPECT_EQ(find<QWidget>("playRows"), nullptr);

    // Snow is selected again before the weather goes off, so the missing box can only be due to
    // the switch.
    settings->setEffect(WeatherEffect::snow);
    settings->setIsOn(false);
    settle();
    EXPECT_EQ(find<QWidget>("playBox"), nullptr);
}

// Santa is allowed at any time because the fixture's day is out of season and his tile would be
// disabled. The panel is never opened: click() also works on a button that is not shown.
TEST_F(PanelViewTest, EachTileAndClearSnowReachTheirCommands)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    settings->setPiling(true);
    settings->setPlayWithSnow(true);
    settings->setSantaAnyTime(true);
    makePanel();
    // The order must match the tiles' numbers: index 4, for example, finds "playTile4" and expects
    // "toggleSlingshot".
    const std::vector<std::string> commands { "sendSnowmen", "sendFox", "addTree", "sendSanta",
        "toggleSlingshot", "sendPlough" };
    for (int index = 0; index < 6; ++index) {
        auto* tile = find<PlayTileButton>(QStringLiteral("playTile%1").arg(index).toLatin1().constData());
        ASSERT_NE(tile, nullptr);
        // click() does nothing on a disabled button, so this check tells a disabled tile from one
        // wired to the wrong command.
        ASSERT_TRUE(tile->isEnabled()) << commands[static_cast<std::size_t>(index)];
        // With the record emptied first, the comparison also fails if a tile sends a second
        // command.
        sent.clear();
        tile->click();
        EXPECT_EQ(sent, std::vector<std::string> { commands[static_cast<std::size_t>(index)] });
    }
    sent.clear();
    find<QToolButton>("clearSnow")->click();
    EXPECT_EQ(sent, std::vector<std::string> { "clearSnow" });
}

// Snowmen, the fox and the plough come in along the bottom, from the screen's edge, where the open panel
// may lie over them: their tiles close the panel, so the user sees them come. The others leave it open.
TEST_F(PanelViewTest, TilesThatBringSomethingInAlongTheBottomCloseThePanel)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    settings->setPiling(true);
    settings->setPlayWithSnow(true);
    settings->setSantaAnyTime(true);
    const std::vector<std::pair<std::string, bool>> closes { { "sendSnowmen", true }, { "sendFox", true },
        { "addTree", false }, { "sendSanta", false }, { "toggleSlingshot", false }, { "sendPlough", true } };
    for (int index = 0; index < 6; ++index) {
        const auto& [command, closesPanel] = closes[static_cast<std::size_t>(index)];
        SCOPED_TRACE(command);
        // A fresh panel for each tile, since the one before may have been closed by its click.
        makePanel();
        ASSERT_NO_FATAL_FAILURE(open());
        auto* tile = find<PlayTileButton>(QStringLiteral("playTile%1").arg(index).toLatin1().constData());
        ASSERT_NE(tile, nullptr);
        sent.clear();
        tile->click();
        EXPECT_EQ(sent, std::vector<std::string> { command });
        // Read straight after the click with no settle(), so the panel has to close within the
        // click itself.
        EXPECT_EQ(panel->isVisible(), !closesPanel);
    }
}

// The state changes after the panel is built, so the tiles have to pick it up from the change.
// They are looked up after settle(), because the rebuild may have replaced earlier ones.
TEST_F(PanelViewTest, TilesFollowThePlayStateAndADisabledTileSendsNothing)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    settings->setPiling(true);
    settings->setSantaAnyTime(false);
    makePanel();
    playState.setPloughDriving(true);
    settle();
    auto* plough = find<PlayTileButton>("playTile5");
    EXPECT_EQ(plough->text(), "Ploughing…");
    EXPECT_FALSE(plough->isEnabled());
    sent.clear();
    plough->click();
    EXPECT_TRUE(sent.empty());

    // With piling off the slingshot tile would be disabled, were the slingshot not out; setting
    // both shows which one wins.
    settings->setPiling(false);
    playState.setSlingshotOut(true);
    settle();
    auto* slingshot = find<PlayTileButton>("playTile4");
    EXPECT_EQ(slingshot->text(), "Put away");
    EXPECT_TRUE(slingshot->isEnabled());
    EXPECT_TRUE(slingshot->active());
    EXPECT_FALSE(find<QToolButton>("clearSnow")->isEnabled()) << "no snow to clear without piling";

    // Out of season (the fixture's 15 November) and not any time of year: no Santa.
    EXPECT_FALSE(find<PlayTileButton>("playTile3")->isEnabled());
}

// A pressed tile eases down to 95 % and back up when let go, not at once.
TEST(PlayTile, APressEasesTheTileDownAndBack)
{
    PlayTileButton tile(
        playTiles().front(), PlayTileLook { QStringLiteral("Snowmen"), QString(), true, false });
    EXPECT_EQ(tile.pressScale(), 1.0);
    // setDown() changes the button's state without emitting pressed(), so the signal is sent by
    // hand.
    tile.setDown(true);
    emit tile.pressed();
    EXPECT_GT(tile.pressScale(), 0.95) << "not at once";
    // The wait runs the event loop, which lets the easing advance. The comparison is exact, so the
    // easing has to end on 0.95 itself and not just near it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.pressScale() == 0.95; }, 5'000));
    emit tile.released();
    EXPECT_LT(tile.pressScale(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.pressScale() == 1.0; }, 5'000));
}

// The gift is set from the start but shows only once Santa may come: the same wish reads "From 1
// Dec" first and "Next: Wish" after the any-time setting is turned on.
TEST_F(PanelViewTest, RowsShowTheirStatusAndOpenTheirPages)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    settings->setFoxStays(false);
    settings->setVisitorMinutes(0);
    settings->setSnowmenBuilt(3);
    settings->setSantaAnyTime(false);
    gift = GiftKind::wish;
    makePanel();
    EXPECT_EQ(find<PlayRowButton>("row-fox")->status(), "Off");
    EXPECT_EQ(find<PlayRowButton>("row-santa")->status(), "From 1 Dec");
    EXPECT_EQ(find<PlayRowButton>("row-snowman")->status(), "3 built");

    settings->setSantaAnyTime(true);
    settings->setSnowmenBuilt(4);
    settle();
    EXPECT_EQ(find<PlayRowButton>("row-santa")->status(), "Next: Wish");
    EXPECT_EQ(find<PlayRowButton>("row-snowman")->status(), "4 built");

    const std::pair<const char*, PanelPage> rows[] = { { "row-fox", PanelPage::fox },
        { "row-santa", PanelPage::santa }, { "row-snowman", PanelPage::snowmen } };
    for (const auto& [name, page] : rows) {
        find<PlayRowButton>(name)->click();
        EXPECT_EQ(panel->page(), page) << name;
        // Back to the main page, where the next row is looked up at once and without a null check.
        panel->setPage(std::nullopt);
    }
}

TEST_F(PanelViewTest, ThePlayMessageShowsVerbatimWhileSet)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    makePanel();
    // This pointer is kept across settle(), unlike the tiles in the tests above, which holds only
    // because the label is updated in place.
    auto* message = find<QLabel>("playMessage");
    ASSERT_NE(message, nullptr);
    // isHidden() rather than isVisible(): the panel is not opened here, so isVisible() would be
    // false with or without a message.
    EXPECT_TRUE(message->isHidden()) << "nothing to say";
    // The text contains markup on purpose: shown as rich text, the tags would vanish and "No room"
    // would turn bold.
    playState.setPlayMessage(QStringLiteral("<b>No room</b> for another tree"));
    settle();
    EXPECT_EQ(find<QLabel>("playMessage"), message) << "the message comes in place";
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), "<b>No room</b> for another tree");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    playState.setPlayMessage(std::nullopt);
    settle();
    EXPECT_TRUE(message->isHidden());
}

} // namespace kelvara::app::testing
