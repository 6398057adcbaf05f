/*
 * Ties a control and one setting together in both directions. The read side is shared: the stored
 * value is shown at once and again on the setting's change signal, converted to what the control
 * takes. The write side is connected after that, to a signal that reports the user's input, and
 * calls setValue. Nothing is returned to the caller: the connections are the binding, and they end
 * when either object is destroyed.
 */
#include "Kelvara/Kit/SettingsBinding.hpp"

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"

#include <QComboBox>

#include <algorithm>
#include <utility>

namespace kelvara::app {

namespace {

// A value that holds something other than a bool counts as off.
bool flagOf(const platform::DefaultsValue& value)
{
    const bool* flag = std::get_if<bool>(&value);
    return flag != nullptr && *flag;
}

// Integers are widened, so a number stored as 3 moves a slider just as 3.0 does; a value that is
// neither gives 0.
double numberOf(const platform::DefaultsValue& value)
{
    if (const double* number = std::get_if<double>(&value))
        return *number;
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*integer);
    return 0;
}

// Must agree with valueOf below: what this makes from a stored text or integer is compared with
// the item data, and valueOf turns the chosen item data back into a stored value.
QVariant variantOf(const platform::DefaultsValue& value)
{
    if (const std::string* text = std::get_if<std::string>(&value))
        return QString::fromStdString(*text);
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value))
        return QVariant::fromValue<qlonglong>(*integer);
    if (const double* number = std::get_if<double>(&value))
        return *number;
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag;
    return {};
}

platform::DefaultsValue valueOf(const QVariant& variant)
{
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return variant.toBool();
    // Item data written as a plain int literal arrives as Int, while variantOf makes LongLong;
    // both are stored as the same 64-bit alternative.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(variant.toLongLong());
    case QMetaType::Double:
        return variant.toDouble();
    default:
        return variant.toString().toStdString();
    }
}

// Runs `show` now and on every change of the setting, for as long as the control lives.
template <typename Control, typename Show>
void follow(Control& control, Settings& settings, SettingKey key, Show show)
{
    show(settings.value(key));
    // The control is the context object, so Qt drops the connection when it dies and the captured
    // reference in `show` is not used after that.
    QObject::connect(&settings, Settings::changedSignal(key), &control,
        [&settings, key, show] { show(settings.value(key)); });
}

} // namespace

void bindSwitch(SwitchButton& control, Settings& settings, SettingKey key)
{
    follow(control, settings, key,
        [&control](const platform::DefaultsValue& value) { control.setChecked(flagOf(value)); });
    // `clicked` is the user's alone; setChecked above only toggles.
    QObject::connect(&control, &SwitchButton::clicked, &settings,
        [&settings, key](bool checked) { settings.setValue(key, checked); });
}

void bindSlider(DoubleSlider& control, Settings& settings, SettingKey key)
{
    follow(control, settings, key,
        [&control](const platform::DefaultsValue& value) { control.setDoubleValue(numberOf(value)); });
    QObject::connect(&control, &DoubleSlider::edited, &settings,
        [&settings, key](double value) { settings.setValue(key, value); });
}

void bindSegments(SegmentedControl& control, Settings& settings, SettingKey key,
    std::vector<platform::DefaultsValue> values)
{
    // The list is copied here because the write side below moves the original away; the order of
    // the two connections matters.
    follow(control, settings, key, [&control, values](const platform::DefaultsValue& value) {
        // Variants are equal only when they hold the same alternative, so an integer 1 does not
        // match a double 1.0. A match on the third entry selects segment 2.
        const auto found = std::find(values.begin(), values.end(), value);
        control.setSelected(found == values.end()
                ? std::nullopt
                : std::optional<int>(static_cast<int>(found - values.begin())));
    });
    QObject::connect(&control, &SegmentedControl::activated, &settings,
        [&settings, key, values = std::move(values)](int index) {
            if (index >= 0 && index < static_cast<int>(values.size()))
                settings.setValue(key, values[static_cast<std::size_t>(index)]);
        });
}

void bindComboBox(QComboBox& control, Settings& settings, SettingKey key)
{
    follow(control, settings, key, [&control](const platform::DefaultsValue& value) {
        // Without a matching item findData gives -1, and setting that index leaves the combo box
        // with no current item.
        control.setCurrentIndex(control.findData(variantOf(value)));
    });
    // `activated` is the user's choice; setCurrentIndex above only reports `currentIndexChanged`.
    QObject::connect(&control, &QComboBox::activated, &settings,
        [&control, &settings, key](int index) { settings.setValue(key, valueOf(control.itemData(index))); });
}

} // namespace kelvara::app
