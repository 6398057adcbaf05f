// Every switch and slider of the settings pages writes its own setting and follows changes made
// elsewhere; the disable rules grey out exactly their rows.

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/SliderRows.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QComboBox>
#include <QLabel>

namespace kelvara::app::testing {

namespace {

using P = SettingsPage;
using K = SettingKey;

// The title is the control's accessible name, by which controlNamed() finds it, and the key is the
// one setting a click on it must change.
struct SwitchCase {
    P page;
    const char* title;
    K key;
};

// The test walks this table and not the pages, so a new switch is covered only once it has a row
// here.
const SwitchCase switchCases[] = {
    { P::general, "Kelvara is on", K::isOn },
    { P::general, "Hide over full-screen apps", K::hideOverFullScreen },
    { P::general, "Fairy lights", K::fairyLights },
    { P::general, "Behind windows", K::behindWindows },
    { P::general, "Keep windows clear", K::keepWindowsClear },
    { P::snow, "Heavy snow", K::heavySnow },
    { P::snow, "Blizzard", K::blizzard },
    { P::snow, "Snow piles up", K::piling },
    { P::fireworks, "Fireworks show", K::fireworksShow },
    { P::fireworks, "New Year show", K::newYearShow },
    { P::fireworks, "Click the desktop to launch", K::clickToLaunch },
    { P::rain, "Lightning", K::lightning },
    { P::starfall, "Twinkling stars", K::starfallStars },
    { P::starfall, "Click to call a meteor", K::clickForMeteor },
    { P::aurora, "Night sky", K::auroraNightSky },
    { P::aurora, "Light snow", K::auroraSnow },
};

// The two texts are what the row's value label must read at the low and high ends of the setting's
// range.
struct SliderCase {
    P page;
    const char* title;
    K key;
    const char* lowText;
    const char* highText;
};

// Wind stands on four pages with one key, because those pages share a single setting. Its low end
// is negative, so the label shows a direction arrow and a percentage without a sign.
const SliderCase sliderCases[] = {
    { P::snow, "Amount", K::amount, "10%", "100%" },
    { P::snow, "Speed", K::speed, "0.5×", "2.0×" },
    { P::snow, "Wind", K::wind, "← 100%", "→ 100%" },
    { P::snow, "Pile height", K::pileHeight, "6 pt", "60 pt" },
    { P::fireworks, "Shells", K::fireworksAmount, "10%", "100%" },
    { P::rain, "Rain", K::rainAmount, "10%", "100%" },
    { P::rain, "Wind", K::wind, "← 100%", "→ 100%" },
    { P::sakura, "Petals", K::sakuraAmount, "10%", "100%" },
    { P::sakura, "Wind", K::wind, "← 100%", "→ 100%" },
    { P::leaves, "Leaves", K::leavesAmount, "10%", "100%" },
    { P::leaves, "Wind", K::wind, "← 100%", "→ 100%" },
    { P::fireflies, "Fireflies", K::firefliesAmount, "10%", "100%" },
    { P::starfall, "Meteors", K::starfallAmount, "10%", "100%" },
    { P::aurora, "Brightness", K::auroraBrightness, "30%", "100%" },
};

// Throws if the setting holds another type, so a value stored as an integer or text fails the test
// and is not quietly converted.
double numberIn(const platform::DefaultsValue& value)
{
    return std::get<double>(value);
}

} // namespace

TEST_F(SettingsWindowTest, EverySwitchWritesItsSettingAndFollowsIt)
{
    SettingsView& view = openWindow().view();
    for (const SwitchCase& c : switchCases) {
        SCOPED_TRACE(c.title);
        // controlNamed() searches only the current page, so the page is set first and the control
        // is looked up anew for each row.
        navigation->setPage(c.page);
        auto* control = controlNamed<SwitchButton>(view, QString::fromUtf8(c.title));
        ASSERT_NE(control, nullptr);
        // The expected values are built from the current one, so the test does not depend on any
        // switch's default.
        const bool before = std::get<bool>(settings->value(c.key));
        EXPECT_EQ(control->isChecked(), before);
        control->click();
        EXPECT_EQ(settings->value(c.key), platform::DefaultsValue(!before));
        EXPECT_EQ(defaults.stored[SettingsKeys::name(c.key)], platform::DefaultsValue(!before))
            << "stored at once";
        // This also puts the setting back, so a row does not change the state in which the next
        // ones run.
        settings->setValue(c.key, before);
        EXPECT_EQ(control->isChecked(), before) << "a change from elsewhere shows";
    }
}

TEST_F(SettingsWindowTest, EverySliderSpansItsSettingsRangeAndWritesOnlyOnUserMovement)
{
    SettingsView& view = openWindow().view();
    for (const SliderCase& c : sliderCases) {
        // The page is part of the trace because the title "Wind" alone would fit four rows.
        SCOPED_TRACE(std::string(rawValue(c.page)) + " " + c.title);
        navigation->setPage(c.page);
        auto* slider = controlNamed<DoubleSlider>(view, QString::fromUtf8(c.title));
        ASSERT_NE(slider, nullptr);
        // The slider must be a direct child of its row; a container put between them makes this
        // cast null.
        auto* row = qobject_cast<SettingsSlider*>(slider->parentWidget());
        ASSERT_NE(row, nullptr);
        // The range is dereferenced unchecked, so a key in the table must have one.
        const SettingsKeys::Range range = *SettingsKeys::range(c.key);
        EXPECT_DOUBLE_EQ(slider->low(), range.low);
        EXPECT_DOUBLE_EQ(slider->high(), range.high);

        settings->setValue(c.key, range.low);
        EXPECT_EQ(row->valueLabel().text(), QString::fromUtf8(c.lowText));
        settings->setValue(c.key, range.high);
        EXPECT_EQ(row->valueLabel().text(), QString::fromUtf8(c.highText));
        // The slider counts whole steps from 0 at the low end to DoubleSlider::steps at the high
        // end, whatever the setting's own range is.
        EXPECT_EQ(slider->value(), DoubleSlider::steps);

        slider->setValue(DoubleSlider::steps / 2); // as a drag does
        // Half the steps must land on the middle of the range: 6 to 60 gives 33, and a range from
        // -1 to 1 gives 0. The tight tolerance needs an even number of steps, as an odd one would
        // be rounded down by the division.
        EXPECT_NEAR(numberIn(settings->value(c.key)), (range.low + range.high) / 2, 1e-9);
    }
}

TEST_F(SettingsWindowTest, TheSharedWindMovesOnEveryPageThatShowsIt)
{
    SettingsView& view = openWindow().view();
    navigation->setPage(P::sakura);
    // Position 0 is the low end of the range, which for the wind is -1 and not calm.
    controlNamed<DoubleSlider>(view, QStringLiteral("Wind"))->setValue(0);
    EXPECT_DOUBLE_EQ(settings->wind(), -1);
    for (P page : { P::snow, P::rain, P::leaves }) {
        navigation->setPage(page);
        EXPECT_EQ(controlNamed<DoubleSlider>(view, QStringLiteral("Wind"))->value(), 0) << rawValue(page);
    }
}

TEST_F(SettingsWindowTest, DisableRulesGreyOutOnlyTheirRowAndKeepItsValue)
{
    // disabledWhen is the value of the rule setting that greys the control out: piling switched
    // off disables "Pile height", while behindWindows switched on disables "Snow over windows".
    struct Case {
        P page;
        const char* control;
        K rule;
        bool disabledWhen;
    };
    const Case cases[] = {
        { P::snow, "Pile height", K::piling, false },
        { P::fireworks, "Shells", K::fireworksShow, false },
        { P::general, "Snow over windows", K::behindWindows, true },
    };
    SettingsView& view = openWindow().view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        navigation->setPage(c.page);
        QWidget* control = controlNamed<DoubleSlider>(view, QString::fromUtf8(c.control));
        // The table does not say which kind of control a row names, so a slider is tried first and
        // then a picker.
        if (!control)
            control = controlNamed<QComboBox>(view, QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr);
        // Starts from the enabling value, so the greying below is a real change even if the
        // default already disables the control. For "Pile height" piling goes true, false, true.
        settings->setValue(c.rule, !c.disabledWhen);
        EXPECT_TRUE(control->isEnabled());
        auto* slider = qobject_cast<DoubleSlider*>(control);
        const int sliderBefore = slider ? slider->value() : 0;
        // The raw number the picker should carry: 2 for full and 1 otherwise. It holds only while
        // the setting is not none, whose raw value is 0.
        const int stored = settings->snowOverWindows() == SnowOverWindows::full ? 2 : 1;
        settings->setValue(c.rule, c.disabledWhen);
        EXPECT_FALSE(control->isEnabled());
        if (slider)
            EXPECT_EQ(slider->value(), sliderBefore) << "still shows its value";
        else
            EXPECT_EQ(qobject_cast<QComboBox*>(control)->currentData().toInt(), stored);
        settings->setValue(c.rule, !c.disabledWhen);
        EXPECT_TRUE(control->isEnabled());
    }
}

TEST_F(SettingsWindowTest, ThePickersOfferTheirValuesAndWriteTheRawOne)
{
    SettingsView& view = openWindow().view();
    auto* effect = controlNamed<QComboBox>(view, QStringLiteral("Effect"));
    ASSERT_NE(effect, nullptr);
    QStringList titles;
    for (int i = 0; i < effect->count(); ++i)
        titles << effect->itemText(i);
    EXPECT_EQ(titles, (QStringList { "Snow", "Fireworks", "Rain", "Sakura", "Autumn", "Aurora" }))
        << "fireflies and starfall are never offered";
    // Qt sends activated only for a choice made by the user, and setCurrentIndex() would not send
    // it, so the signal is raised by hand to stand for a pick from the list.
    effect->activated(effect->findText(QStringLiteral("Autumn")));
    EXPECT_EQ(settings->effect(), WeatherEffect::leaves);
    settings->setEffect(WeatherEffect::rain); // from the tray
    EXPECT_EQ(effect->currentText(), "Rain");

    auto* over = controlNamed<QComboBox>(view, QStringLiteral("Snow over windows"));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->currentText(), "Light");
    over->activated(over->findText(QStringLiteral("None")));
    EXPECT_EQ(settings->snowOverWindows(), SnowOverWindows::none);
    // The store gets the number behind the choice, not its title, so titles can change without
    // losing what was saved.
    EXPECT_EQ(defaults.stored["snowOverWindows"], platform::DefaultsValue(std::int64_t { 0 }));
}

} // namespace kelvara::app::testing
