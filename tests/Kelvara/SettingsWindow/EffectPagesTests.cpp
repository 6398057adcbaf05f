// The one-shot commands of the Snow, Fireworks, Starfall and Aurora pages: which command each button
// reaches, when it is greyed out, and how it brings the weather on screen first.

#include "Kelvara/SettingsWindow/EffectPages.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QPushButton>

#include <map>

namespace kelvara::app::testing {

namespace {

using E = WeatherEffect;
using P = SettingsPage;

// Replaces the commands behind the page buttons with counters. This happens in the constructor, so
// they are in place before a test calls start() or opens the window.
class EffectPagesTest : public SettingsWindowTest {
protected:
    EffectPagesTest()
    {
        // Each callback keeps only the pointer to its name, which is enough because the names are
        // string literals and live as long as the program.
        auto count = [this](const char* name) { return [this, name] { ++calls[name]; }; };
        actions.sendPlough = count("plough");
        actions.clearSnow = count("clear");
        actions.launchFirework = count("firework");
        actions.meteorShower = count("meteors");
        actions.auroraSurge = count("surge");
    }

    // Reading with [] adds a missing name at zero, so a checked command counts towards size() even
    // if it was never called.
    std::map<std::string, int> calls;
};

} // namespace

TEST_F(EffectPagesTest, TheClearUpButtonsNeedTheWeatherAndPilesAndThePloughIdle)
{
    struct Case {
        bool isOn;
        bool piling;
        bool driving;
        bool ploughEnabled;
        bool clearEnabled;
        const char* ploughText;
    };
    // Both buttons need the weather on and piling on; the plough must also be idle. The text
    // follows the driving state alone, so the third row is greyed out yet still reads "Send
    // snowplough".
    const Case cases[] = {
        { true, true, false, true, true, "Send snowplough" },
        { true, true, true, false, true, "Snowplough on its way…" },
        { true, false, false, false, false, "Send snowplough" },
        { false, true, false, false, false, "Send snowplough" },
    };
    start();
    SettingsView& view = openWindow().view();
    // The page is chosen before the lookup because the buttons are searched for in the page then
    // showing.
    navigation->setPage(P::snow);
    auto* plough = view.pageWidget()->findChild<QPushButton*>(QStringLiteral("sendPlough"));
    auto* clear = view.pageWidget()->findChild<QPushButton*>(QStringLiteral("clearSnow"));
    ASSERT_TRUE(plough && clear);
    // The buttons are looked up once and kept, so every row also checks that an open page follows
    // changes to the settings and the play state.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.isOn << c.piling << c.driving);
        settings->setIsOn(c.isOn);
        settings->setPiling(c.piling);
        playState.setPloughDriving(c.driving);
        EXPECT_EQ(plough->isEnabled(), c.ploughEnabled);
        EXPECT_EQ(clear->isEnabled(), c.clearEnabled);
        EXPECT_EQ(plough->text(), QString::fromUtf8(c.ploughText));
    }
    // The last row left the weather off and both buttons disabled, and click() does nothing on a
    // disabled button.
    playState.setPloughDriving(false);
    settings->setIsOn(true);
    settings->setPiling(true);
    plough->click();
    clear->click();
    EXPECT_EQ(calls["plough"], 1);
    EXPECT_EQ(calls["clear"], 1);
    EXPECT_EQ(settings->effect(), E::snow) << "neither switches the effect";
}

TEST_F(EffectPagesTest, ActionButtonsSwitchTheWeatherOnFirstAndReachTheirCommand)
{
    // waits is true where the click first has to turn the weather on or change the effect; the
    // command then comes later instead of within the click. A firework over rain changes neither
    // and goes off at once, while a surge over snow must first switch to the aurora.
    struct Case {
        const char* name;
        P page;
        const char* button;
        const char* command;
        bool isOn;
        E current;
        E after;
        bool waits;
    };
    const Case cases[] = {
        { "a firework over rain", P::fireworks, "Launch a firework", "firework", true, E::rain, E::rain,
            false },
        { "a firework with the weather off", P::fireworks, "Launch a firework", "firework", false, E::snow,
            E::snow, true },
        { "a surge while it snows", P::aurora, "Surge", "surge", true, E::snow, E::aurora, true },
        { "a surge with the weather off", P::aurora, "Surge", "surge", false, E::snow, E::aurora, true },
        { "a surge over the aurora", P::aurora, "Surge", "surge", true, E::aurora, E::aurora, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Window, navigation and counts start afresh for each row. Without clearing the counts,
        // the second firework row would begin at 1 and its check for 0 would fail.
        window.reset();
        navigation.reset();
        calls.clear();
        start();
        settings->setEffect(c.current);
        settings->setIsOn(c.isOn);
        SettingsView& view = openWindow().view();
        navigation->setPage(c.page);
        auto* button = controlNamed<QPushButton>(view, QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << "never greyed out";
        button->click();
        EXPECT_TRUE(settings->isOn());
        EXPECT_EQ(settings->effect(), c.after);
        // Checked before the scheduler moves, so this tells a command run inside the click from a
        // delayed one.
        EXPECT_EQ(calls[c.command], c.waits ? 0 : 1);
        scheduler.advance(0.5);
        // Half a second of scheduler time releases a waiting command. A command that already ran
        // must still stand at 1, which rules out a second, delayed call.
        EXPECT_EQ(calls[c.command], 1);
        // The reads above have already added the expected name, so a size of 1 means that no other
        // counter was touched.
        EXPECT_EQ(calls.size(), 1u) << "no other command";
    }
}

TEST_F(EffectPagesTest, TheStarfallAndAuroraButtonsSayTheyMaySwitchTheEffect)
{
    SettingsView& view = openWindow().view();
    navigation->setPage(P::starfall);
    EXPECT_EQ(controlNamed<QPushButton>(view, QStringLiteral("Meteor shower"))->toolTip(),
        "Switches to Starfall if it is not showing");
    navigation->setPage(P::aurora);
    EXPECT_EQ(controlNamed<QPushButton>(view, QStringLiteral("Surge"))->toolTip(),
        "Switches to Aurora if it is not showing");
    // The firework button has no such hint because launching one leaves the current effect as it
    // is.
    navigation->setPage(P::fireworks);
    EXPECT_TRUE(controlNamed<QPushButton>(view, QStringLiteral("Launch a firework"))->toolTip().isEmpty());
}

// 1.25 and 0.75 are exact in binary and so are true ties: they go to 1.2 and 0.8, whose last
// digits are even. 1.349 is no tie and simply rounds down.
TEST(SpeedText, OneDecimalAsPrintfRoundsIt)
{
    // A value half way between two tenths rounds to the even one, as "%.1f" does.
    for (const auto& [value, text] : { std::pair { 1.0, "1.0×" }, { 0.5, "0.5×" }, { 2.0, "2.0×" },
             { 1.25, "1.2×" }, { 0.75, "0.8×" }, { 1.349, "1.3×" } })
        EXPECT_EQ(speedText(value), QString::fromUtf8(text)) << value;
}

} // namespace kelvara::app::testing
