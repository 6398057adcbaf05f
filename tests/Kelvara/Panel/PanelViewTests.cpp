// The tray panel offscreen: its page switch and reset, its closing, and what its main page shows and
// sends, over settings on in-memory defaults and a command set that records.

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Panel/PanelMainPage.hpp"
#include "Kelvara/Panel/PanelMenuButton.hpp"
#include "Kelvara/Panel/PanelPlayBox.hpp"
#include "Kelvara/Panel/PanelScroll.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvara::app::testing {

// Drives the panel through its widgets and checks both directions: a changed setting must show in
// the page, and a click must reach the settings or the recorded commands. Tests set the state they
// need before makePanel() and call open() where visibility, focus or closing matters. After a
// change that may rebuild the page they call settle() and look the widgets up again, because old
// pointers may belong to a page that is gone. Parameterised suites cover the effect buttons, the
// snow levels and the wind row, and the last tests compare widget pointers to tell an update in
// place from a rebuild.
TEST_F(PanelViewTest, ASubPageReturnsToTheMainPageOnBackEscapeAndClosing)
{
    PanelView& view = makePanel();
    open();
    ASSERT_TRUE(view.isOpen());
    ASSERT_EQ(view.width(), PanelView::columnWidth);

    view.setPage(PanelPage::fox);
    ASSERT_NE(find<QToolButton>("back"), nullptr);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.page(), std::nullopt) << "Escape on a sub-page goes back";
    EXPECT_TRUE(view.isVisible()) << "and the panel stays open";

    view.setPage(PanelPage::santa);
    find<QToolButton>("back")->click();
    EXPECT_EQ(view.page(), std::nullopt);

    // Closes from a sub-page on purpose, so the reset to the main page is seen to come from
    // closing and not from an earlier step back.
    view.setPage(PanelPage::snowmen);
    view.closePanel();
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.page(), std::nullopt) << "the next opening starts on the main page";
    EXPECT_EQ(view.content()->objectName(), "panelMainPage");
    view.closePanel(); // closing a closed panel does nothing
    EXPECT_FALSE(view.isVisible());
}

// Escape closes the panel only from the main page, whereas losing the focus closes it from a
// sub-page too and resets the page.
TEST_F(PanelViewTest, EscapeOnTheMainPageAndLosingFocusCloseIt)
{
    PanelView& view = makePanel();
    open();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());

    open();
    view.setPage(PanelPage::fox);
    // The event is sent straight to the view, so the test does not depend on a window manager
    // moving the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&view, &deactivate);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.page(), std::nullopt);
}

TEST_F(PanelViewTest, AnEffectCellChoosesItAndTurnsTheWeatherOn)
{
    settings->setIsOn(false);
    settings->setEffect(WeatherEffect::rain);
    makePanel();
    ASSERT_EQ(cells().size(), offeredEffects.size());
    EXPECT_TRUE(cells()[2]->isChecked()) << "the chosen effect shows while the weather is off";
    EXPECT_EQ(find<QWidget>("strength"), nullptr) << "no strength box while off";

    cells()[4]->click(); // Autumn
    EXPECT_EQ(settings->effect(), WeatherEffect::leaves);
    EXPECT_TRUE(settings->isOn());
    // The click changed both the effect and the switch, so the page is left to catch up and
    // cells() is called afresh for each check.
    settle();
    EXPECT_TRUE(cells()[4]->isChecked());
    EXPECT_FALSE(cells()[2]->isChecked());
    EXPECT_NE(find<QWidget>("strength"), nullptr);
}

TEST_F(PanelViewTest, TheHeaderFollowsTheSwitchBothWays)
{
    makePanel(QStringLiteral("Ctrl+Alt+Super+S"));
    auto* toggle = find<SwitchButton>("panelSwitch");
    ASSERT_NE(toggle, nullptr);
    // The test sets neither switch nor effect, so this line relies on the fixture starting with
    // snow turned on.
    EXPECT_EQ(find<QLabel>("panelSubtitle")->text(), QStringLiteral("Snowing · Ctrl+Alt+Super+S"));
    EXPECT_TRUE(toggle->toolTip().contains("Ctrl+Alt+Super+S"));
    toggle->click();
    EXPECT_FALSE(settings->isOn());
    settle();
    EXPECT_EQ(find<QLabel>("panelSubtitle")->text(), QStringLiteral("Off · Ctrl+Alt+Super+S"));
    settings->setIsOn(true);
    settle();
    EXPECT_TRUE(find<SwitchButton>("panelSwitch")->isChecked());
}

// "Off" takes the place of the effect's state text, and the separator appears only together with a
// shortcut, so a panel without one shows no trailing dot.
TEST(PanelSubtitle, NamesTheStateAndTheShortcutWhenThereIsOne)
{
    EXPECT_EQ(panelSubtitle(true, "Raining", ""), "Raining");
    EXPECT_EQ(panelSubtitle(false, "Raining", ""), "Off");
    EXPECT_EQ(panelSubtitle(true, "Northern lights", "Ctrl+K"), QStringLiteral("Northern lights · Ctrl+K"));
}

struct CommandCase {
    WeatherEffect effect;
    const char* command; // empty: no button
};

// PanelViewTest is already a test fixture, so the parameter comes in through WithParamInterface
// rather than TestWithParam, which would bring a second Test base.
class PanelCommandTest : public PanelViewTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(PanelCommandTest, TheEffectsButtonSendsItsCommand)
{
    settings->setEffect(GetParam().effect);
    makePanel();
    auto* button = find<QPushButton>("effectCommand");
    if (std::string(GetParam().command).empty()) {
        // An effect without a command must have no button at all, not a disabled one, and the test
        // ends here because there is nothing to click.
        EXPECT_EQ(button, nullptr);
        return;
    }
    ASSERT_NE(button, nullptr);
    button->click();
    // Comparing the whole list also proves that one click sends the command once and nothing
    // besides.
    EXPECT_EQ(sent, std::vector<std::string> { GetParam().command });
}

INSTANTIATE_TEST_SUITE_P(Effects, PanelCommandTest,
    ::testing::Values(CommandCase { WeatherEffect::snow, "" },
        CommandCase { WeatherEffect::fireworks, "launchFirework" }, CommandCase { WeatherEffect::rain, "" },
        CommandCase { WeatherEffect::aurora, "auroraSurge" }));

// The slider and the launch button are enabled separately: with the show off its strength has no
// use, but a single firework can still be launched.
TEST_F(PanelViewTest, FireworksWithoutTheShowGreyTheSliderButNotTheButton)
{
    settings->setEffect(WeatherEffect::fireworks);
    settings->setFireworksShow(false);
    makePanel();
    EXPECT_FALSE(find<QWidget>("strength")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("effectCommand")->isEnabled());
}

// "More" carries its own chevron right after its text, on the middle of the small letters above the
// baseline, in place of the tool button's arrow in its bottom corner; the scroll bar is a thin one.
TEST_F(PanelViewTest, MoreShowsItsChevronBesideItsTextAndTheMiddleScrollsWithAThinBar)
{
    makePanel();
    open();
    auto* more = qobject_cast<PanelMenuButton*>(find<QToolButton>("panelMore"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(more->size(), more->sizeHint()) << "fixed to its ideal size";
    const QRect chevron = more->chevronRect();
    EXPECT_LE(chevron.right(), more->width());
    // Icon, a space of 4 and text form one group, centred in the width left of the chevron and its
    // gap; half the group's width added to that centre gives the right end of the text. With a
    // width of 100, chevron 8, gap 4, icon 16 and text 40, that is 44 + 30 = 74, so the chevron
    // would start at 78.
    const double textRight
        = (more->width() - PanelMenuButton::chevronSize - PanelMenuButton::chevronGap) / 2.0
        + (more->iconSize().width() + 4 + QFontMetricsF(more->font()).horizontalAdvance(more->text())) / 2;
    // One pixel of tolerance, because the text is measured in fractions while the chevron's
    // rectangle has whole pixels.
    EXPECT_NEAR(chevron.left(), textRight + PanelMenuButton::chevronGap, 1) << "right after the text";
    const QFontMetrics metrics(more->font());
    // The line of text is centred in the button's height, and its ascent leads down to the
    // baseline. With a height of 30, ascent 12 and descent 4 the baseline is 7 + 12 = 19, and the
    // chevron's middle must lie between 7 and 19.
    const int baseline = (more->height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    EXPECT_LT(chevron.center().y(), baseline)
        << "the chevron sits on the small letters, not below the baseline";
    EXPECT_GT(chevron.center().y(), baseline - metrics.ascent());

    auto* scroll = find<PanelScroll>("panelScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->verticalScrollBar()->sizeHint().width(), 10) << "Qt's wide bar with arrows";
}

TEST_F(PanelViewTest, TheFooterOpensSettingsAfterClosingAndMoreReachesItsCommands)
{
    PanelView& view = makePanel();
    open();
    find<QToolButton>("panelSettings")->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(sent, std::vector<std::string> { "openSettings" });

    open();
    // The list compared further down starts here, without the openSettings of the first click.
    sent.clear();
    QMenu* more = find<QMenu>("panelMoreMenu");
    ASSERT_NE(more, nullptr);
    // Captures the pointer more by reference, so after more is looked up again the same lambda
    // searches the new menu. It returns null when no action has that text.
    const auto item = [&more](const QString& text) -> QAction* {
        for (QAction* action : more->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    ASSERT_NE(item("Clear all snow"), nullptr);
    item("Clear all snow")->trigger();
    EXPECT_TRUE(view.isVisible()) << "clearing keeps the panel open";
    // Sets the page in the navigation and also sends openSettings, which is why that command
    // stands second in the list below.
    item("Wallpaper…")->trigger();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(navigation->page(), SettingsPage::wallpaper);

    open();
    more = find<QMenu>("panelMoreMenu");
    item("Check for Updates…")->trigger();
    EXPECT_FALSE(view.isVisible()) << "closed before the check";
    // click() needs an enabled button, not a visible one, so Quit can be pressed although the
    // panel has just closed.
    find<QToolButton>("panelQuit")->click();
    // The order is checked as well as the content. The outer parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(sent, (std::vector<std::string> { "clearSnow", "openSettings", "checkForUpdates", "quit" }));

    // While snow is the effect, turning piling off only greys the entry; choosing another effect
    // removes it.
    settings->setPiling(false);
    settle();
    more = find<QMenu>("panelMoreMenu");
    EXPECT_FALSE(item("Clear all snow")->isEnabled());
    settings->setEffect(WeatherEffect::rain);
    settle();
    more = find<QMenu>("panelMoreMenu");
    EXPECT_EQ(item("Clear all snow"), nullptr) << "only for snow";
}

TEST_F(PanelViewTest, TheBannerMovesOnlyWhileOpenAndOn)
{
    PanelView& view = makePanel();
    // Built but not yet opened, the banner must already be paused, even though the weather is on.
    EXPECT_TRUE(find<PanelBanner>("panelBanner")->paused());
    open();
    EXPECT_FALSE(find<PanelBanner>("panelBanner")->paused());
    settings->setIsOn(false);
    settle();
    EXPECT_TRUE(find<PanelBanner>("panelBanner")->paused());
    // The weather goes back on before closing, so the pause checked last can come only from the
    // closed panel.
    settings->setIsOn(true);
    settle();
    view.closePanel();
    EXPECT_TRUE(find<PanelBanner>("panelBanner")->paused());
}

} // namespace kelvara::app::testing

namespace kelvara::app::testing {

struct LevelCase {
    double amount;
    bool heavySnow;
    bool blizzard;
    std::optional<int> segment; // Light, Snow, Heavy, Blizzard
};

class SnowLevelPickerTest : public PanelViewTest, public ::testing::WithParamInterface<LevelCase> { };

TEST_P(SnowLevelPickerTest, ShowsThePresetTheSettingsMatchOrNone)
{
    const LevelCase& c = GetParam();
    settings->setAmount(c.amount);
    settings->setHeavySnow(c.heavySnow);
    settings->setBlizzard(c.blizzard);
    makePanel();
    auto* picker = find<SegmentedControl>("snowLevel");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selected(), c.segment);
}

// An amount 0.01 away from a preset still matches: 0.36 selects Light, whose own value is 0.35,
// while 0.33 is 0.02 away and selects nothing. The last two rows share the amount 0.5, so only
// their flags can tell Heavy from Blizzard.
INSTANTIATE_TEST_SUITE_P(Levels, SnowLevelPickerTest,
    ::testing::Values(LevelCase { 0.36, false, false, 0 }, LevelCase { 0.33, false, false, std::nullopt },
        LevelCase { 0.99, false, false, 1 }, LevelCase { 0.5, true, false, 2 },
        LevelCase { 0.5, false, true, 3 }));

TEST_F(PanelViewTest, ChoosingASnowLevelWritesAllThreeAndTheSelectionFollows)
{
    // Both flags start on, so choosing Light has to clear them; writing the amount alone would
    // leave a heavier level selected.
    settings->setBlizzard(true);
    settings->setHeavySnow(true);
    makePanel();
    auto* picker = find<SegmentedControl>("snowLevel");
    picker->segment(0).click(); // Light
    EXPECT_DOUBLE_EQ(settings->amount(), 0.35);
    EXPECT_FALSE(settings->heavySnow());
    EXPECT_FALSE(settings->blizzard());
    // Read without settle() and through the same pointer: the picker follows its settings at once
    // and is not replaced when they change.
    EXPECT_EQ(picker->selected(), 0);

    settings->setAmount(0.6); // the settings window's slider
    EXPECT_EQ(picker->selected(), std::nullopt);
    EXPECT_EQ(find<SegmentedControl>("wind")->selected(), 1) << "the default wind is Gentle";
}

struct WindCase {
    WeatherEffect effect;
    bool auroraSnow;
    bool shown;
};

class WindRowTest : public PanelViewTest, public ::testing::WithParamInterface<WindCase> { };

// Wind shows for snow and rain, and for the aurora only when it has snow. The snow level stays
// tied to the snow effect itself, so an aurora with snow shows the wind row but no level picker.
TEST_P(WindRowTest, ShowsForTheEffectsTheWindMoves)
{
    settings->setEffect(GetParam().effect);
    settings->setAuroraSnow(GetParam().auroraSnow);
    makePanel();
    EXPECT_EQ(find<SegmentedControl>("wind") != nullptr, GetParam().shown);
    EXPECT_EQ(find<SegmentedControl>("snowLevel") != nullptr, GetParam().effect == WeatherEffect::snow);
}

INSTANTIATE_TEST_SUITE_P(Effects, WindRowTest,
    ::testing::Values(WindCase { WeatherEffect::snow, false, true },
        WindCase { WeatherEffect::rain, false, true }, WindCase { WeatherEffect::fireworks, false, false },
        WindCase { WeatherEffect::aurora, false, false }, WindCase { WeatherEffect::aurora, true, true }));

TEST_F(PanelViewTest, TheWindPickerWritesEvenTheSelectedPreset)
{
    // This is 0.01 short of the preset at -0.8: near enough to show as selected, yet not equal to
    // it.
    settings->setWind(-0.79);
    makePanel();
    auto* picker = find<SegmentedControl>("wind");
    EXPECT_EQ(picker->selected(), 2) << "within the tolerance of ← Strong";
    // The segment is already selected, so a picker that reported only changes would leave -0.79 in
    // place. The click must write the exact preset.
    picker->segment(2).click();
    EXPECT_DOUBLE_EQ(settings->wind(), -0.8);
    // 0.5 lies between presets, so the selection empties. The strong winds differ only in sign:
    // segment 2 writes -0.8 and segment 3 writes 0.8.
    settings->setWind(0.5);
    EXPECT_EQ(picker->selected(), std::nullopt);
    picker->segment(3).click();
    EXPECT_DOUBLE_EQ(settings->wind(), 0.8);
}

} // namespace kelvara::app::testing

namespace kelvara::app::testing {

// Typing Santa's name while the play flags and the Santa settings change: every letter lands in the one
// field, which keeps the keyboard.
TEST_F(PanelViewTest, TypingTheNameWhileFlagsChangeLosesNoLetter)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    PanelView& view = makePanel();
    open();
    view.setPage(PanelPage::santa);
    settle();
    // Kept for the whole test and compared with a fresh lookup at the end, which shows whether the
    // field was replaced on the way.
    auto* field = find<QLineEdit>("santaName");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // At 24 characters the name stays below the limit of thirty, so a missing letter can't be
    // blamed on the cut.
    const QString name = QStringLiteral("Aurelia Winterbourne-Kay");
    int step = 0;
    for (const QChar letter : name) {
        // The five kinds of change take turns, one before each letter. Over 24 letters the first
        // four kinds come five times and the last one four times.
        switch (step++ % 5) {
        case 0:
            playState.setPloughDriving(!playState.ploughDriving());
            break;
        case 1:
            playState.setSlingshotOut(!playState.slingshotOut());
            break;
        case 2:
            playState.setPlayMessage(QStringLiteral("No room"));
            break;
        case 3:
            settings->setSantaAnyTime(!settings->santaAnyTime()); // shown here: the card and the button
            break;
        default:
            settings->setSnowmenBuilt(settings->snowmenBuilt() + 1);
            break;
        }
        // Lets the page react to the change before the key is sent, so a rebuild or a loss of
        // focus would strike between two letters.
        settle();
        ASSERT_NE(view.focusWidget(), nullptr);
        // Types into whatever holds the focus rather than into field, as a real keyboard would, so
        // a focus that moved away shows up as a lost letter.
        QTest::keyClicks(view.focusWidget(), QString(letter));
    }
    EXPECT_EQ(find<QLineEdit>("santaName"), field) << "the field was rebuilt";
    EXPECT_EQ(view.focusWidget(), field);
    EXPECT_EQ(field->text(), name);
    EXPECT_EQ(settings->santaName(), name);
}

// On the main page, a change it shows only in a tile or a row updates that in place; a change of its
// blocks rebuilds it and the switch just used keeps the keyboard.
TEST_F(PanelViewTest, TheMainPageUpdatesInPlaceAndARebuildKeepsTheFocusedControl)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    PanelView& view = makePanel();
    open();
    // The page's address is its identity here: the same pointer after a change means an update in
    // place, another one a rebuild.
    QWidget* page = view.content();
    playState.setPloughDriving(true);
    settings->setSnowmenBuilt(4);
    settle();
    EXPECT_EQ(view.content(), page);
    auto* plough = find<PlayTileButton>("playTile5");
    ASSERT_NE(plough, nullptr);
    EXPECT_FALSE(plough->isEnabled());
    EXPECT_EQ(plough->text(), QStringLiteral("Ploughing…"));
    EXPECT_EQ(find<PlayRowButton>("row-snowman")->status(), QStringLiteral("4 built"));

    // Focus is set before the change, so the rebuilt page has something to restore.
    find<QWidget>("panelSwitch")->setFocus();
    settings->setIsOn(false);
    settle();
    EXPECT_NE(view.content(), page) << "the weather off has other blocks";
    ASSERT_NE(view.focusWidget(), nullptr);
    // Compared by object name, because the rebuilt page has a new switch and the old pointer could
    // not match it.
    EXPECT_EQ(view.focusWidget()->objectName(), QStringLiteral("panelSwitch"));
}

} // namespace kelvara::app::testing
