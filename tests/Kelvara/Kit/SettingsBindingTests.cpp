// The kit's controls bound to settings: each shows the setting, follows it, and writes back only the
// user's own input, once, with no echo either way.

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <QComboBox>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

namespace kelvara::app::testing {

namespace {

using platform::DefaultsValue;

// One control kind bound to one setting: how the user changes it and what it shows.
struct BoundControl {
    const char* name;
    // The test reads the setting and counts its writes by this key, so it must be the key that
    // make binds.
    SettingKey key;
    DefaultsValue fromElsewhere; // assigned to the setting from outside
    std::function<QWidget*(Settings&)> make;
    std::function<DefaultsValue(QWidget&)> shown;
    std::function<void(QWidget&)> userInput; // the user's own change
    // What both the setting and the control hold after userInput, which runs with fromElsewhere
    // already in place: the switch goes from true to false.
    DefaultsValue afterInput;
};

// Each row creates its control with new and hands back the bare pointer, so the caller must take
// ownership. The lambdas cast the QWidget statically: make, shown and userInput of one row have to
// agree on the control's type.
std::vector<BoundControl> boundControls()
{
    return {
        { "switch", SettingKey::heavySnow, true,
            [](Settings& s) {
                auto* control = new SwitchButton;
                bindSwitch(*control, s, SettingKey::heavySnow);
                return control;
            },
            [](QWidget& w) { return DefaultsValue(static_cast<SwitchButton&>(w).isChecked()); },
            [](QWidget& w) { static_cast<SwitchButton&>(w).click(); }, false },
        { "slider", SettingKey::wind, -0.5,
            [](Settings& s) {
                auto* control = new DoubleSlider(-1, 1);
                bindSlider(*control, s, SettingKey::wind);
                return control;
            },
            [](QWidget& w) { return DefaultsValue(static_cast<DoubleSlider&>(w).doubleValue()); },
            [](QWidget& w) {
                // A page step moves the slider the way a user's key or click does. On the range -1
                // to 1 a step is worth 0.002, so -0.5 is position 250, and a page of 100 steps
                // leads to 350, which is -0.3.
                static_cast<DoubleSlider&>(w).triggerAction(QAbstractSlider::SliderPageStepAdd);
            },
            -0.3 },
        { "segments", SettingKey::snowOverWindows, std::int64_t { 2 },
            [](Settings& s) {
                auto* control = new SegmentedControl({ "None", "Light", "Full" });
                bindSegments(*control, s, SettingKey::snowOverWindows,
                    { std::int64_t { 0 }, std::int64_t { 1 }, std::int64_t { 2 } });
                return control;
            },
            [](QWidget& w) {
                // The segment's index stands in for the setting's value, which works only because
                // this row's values are 0, 1 and 2 in that order. No selection becomes -1, which
                // equals none of them.
                return DefaultsValue(
                    std::int64_t { static_cast<SegmentedControl&>(w).selected().value_or(-1) });
            },
            [](QWidget& w) { static_cast<SegmentedControl&>(w).segment(0).click(); }, std::int64_t { 0 } },
        { "menu", SettingKey::effect, std::string("rain"),
            [](Settings& s) {
                auto* control = new QComboBox;
                // The raw value is stored as the item's data as well as its text, and shown reads
                // the data back.
                for (const char* raw : { "snow", "rain", "aurora" })
                    control->addItem(QString::fromLatin1(raw), QString::fromLatin1(raw));
                bindComboBox(*control, s, SettingKey::effect);
                return control;
            },
            [](QWidget& w) {
                return DefaultsValue(static_cast<QComboBox&>(w).currentData().toString().toStdString());
            },
            [](QWidget& w) {
                auto& box = static_cast<QComboBox&>(w);
                // QComboBox sends activated for a user's pick but not for setCurrentIndex, so the
                // signal is raised by hand. The index moves first, so currentData already gives
                // "aurora" when the signal arrives.
                box.setCurrentIndex(2);
                emit box.activated(2); // what a pick from the list sends
            },
            std::string("aurora") },
    };
}

// Slider values come from 1000 steps: equal within rounding.
bool same(const DefaultsValue& a, const DefaultsValue& b)
{
    // get_if gives null when the variant holds another type, so the tolerance applies only to two
    // doubles. Any other pair needs the same type and the same value: an integer 2 and a double
    // 2.0 are not the same here.
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (x && y)
        return std::abs(*x - *y) < 1e-9;
    return a == b;
}

} // namespace

class SettingsBindingTest : public SettingsFixture { };

TEST_F(SettingsBindingTest, EveryControlRoundTripsItsSettingWithoutEchoes)
{
    for (const BoundControl& c : boundControls()) {
        SCOPED_TRACE(c.name);
        Settings& store = start();
        const std::string key = SettingsKeys::name(c.key);
        // Declared after the store reference and owned per round, so a row's control is gone
        // before the next row starts.
        std::unique_ptr<QWidget> control(c.make(store));
        EXPECT_TRUE(same(c.shown(*control), store.value(c.key))) << "shows the setting at once";
        // Read after binding, so the counts below measure only what the two later changes write.
        const int writesAtStart = defaults.writesOf(key);

        // From elsewhere: the control follows and writes nothing of its own.
        const auto changes = spyOn(store, c.key);
        store.setValue(c.key, c.fromElsewhere);
        EXPECT_TRUE(same(c.shown(*control), c.fromElsewhere));
        EXPECT_EQ(defaults.writesOf(key), writesAtStart + 1) << "only the setter's own write";
        EXPECT_EQ(changes->count(), 1);

        // From the user: one write through the setter, one announcement.
        c.userInput(*control);
        // The spy and the write count are not reset between the halves, so the totals expected
        // here are 2: one from elsewhere and one from the user.
        EXPECT_TRUE(same(store.value(c.key), c.afterInput));
        EXPECT_TRUE(same(c.shown(*control), c.afterInput));
        EXPECT_EQ(defaults.writesOf(key), writesAtStart + 2);
        EXPECT_EQ(changes->count(), 2);
    }
}

TEST_F(SettingsBindingTest, ASettingChangeDoesNotMoveTheSliderUnderADrag)
{
    Settings& store = start();
    DoubleSlider slider(-1, 1);
    bindSlider(slider, store, SettingKey::wind);
    // Marks the slider as held, as a mouse press would; the position changes that follow then
    // count as a drag.
    slider.setSliderDown(true);
    slider.setSliderPosition(900); // the user drags to 0.8
    EXPECT_DOUBLE_EQ(store.wind(), 0.8);

    // -0.4 would be position 300, far from 900, so a knob that followed the setting would show it
    // clearly.
    store.setWind(-0.4); // the tray panel, say, mid-drag
    EXPECT_EQ(slider.sliderPosition(), 900) << "the knob stays under the pointer";
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.8);

    slider.setSliderPosition(950);
    EXPECT_DOUBLE_EQ(store.wind(), 0.9) << "the drag goes on writing";
    slider.setSliderDown(false);
    // 0.2 is position 600. The setting held 0.9 from the last drag step, so this is a real change
    // for the released slider to follow.
    store.setWind(0.2);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.2) << "after the drag it follows again";
}

TEST_F(SettingsBindingTest, SegmentsShowNoneForAValueNoSegmentHoldsAndAClickOnTheSelectedOneStillReports)
{
    Settings& store = start();
    SegmentedControl segments({ "2", "5", "10" });
    bindSegments(segments, store, SettingKey::visitorMinutes,
        { std::int64_t { 2 }, std::int64_t { 5 }, std::int64_t { 10 } });
    // Index 1 is the segment for 5, the value the setting starts with.
    EXPECT_EQ(segments.selected(), 1);

    store.setVisitorMinutes(0); // "never": no segment of this control
    EXPECT_EQ(segments.selected(), std::nullopt);
    for (int i = 0; i < segments.count(); ++i)
        EXPECT_FALSE(segments.segment(i).isChecked());

    QSignalSpy activated(&segments, &SegmentedControl::activated);
    // The first click takes the setting from 0 to 10. The second finds the segment already
    // selected and must still be reported, hence two signals below.
    segments.segment(2).click();
    segments.segment(2).click();
    EXPECT_EQ(activated.count(), 2);
    EXPECT_TRUE(segments.segment(2).isChecked()) << "a second click does not uncheck it";
    EXPECT_EQ(store.visitorMinutes(), 10);
}

} // namespace kelvara::app::testing
