/*
 * Turns table entries into bound rows and holds the small rules that the settings pages share.
 * addSwitchRow and addSliderRow each make a control, bind it to its key and add the finished row
 * to the section. followSettings is the base for whatever must track a setting: enableWhile and
 * snowmenBuiltText both pass it an update that reads the current value afresh.
 */
#include "Kelvara/SettingsWindow/PageRows.hpp"

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QLabel>
#include <QPushButton>

namespace kelvara::app {

namespace {
constexpr int largeControlHeight = 32;
}

SettingRow* addSwitchRow(FormSection& section, Settings& settings, const SwitchSpec& spec)
{
    auto* control = new SwitchButton;
    bindSwitch(*control, settings, spec.key);
    // An empty symbol gives a label without a tile, and the spec's colour is then unused. With a
    // symbol such as "power", the row draws it in that colour.
    auto* row = spec.symbol.isEmpty()
        ? new SettingRow(new SettingLabel(nullptr, spec.title, spec.subtitle), control)
        : new SettingRow(spec.title, spec.subtitle, spec.symbol, namedColour(spec.colour), control);
    section.addRow(row);
    return row;
}

SettingsSlider* addSliderRow(FormSection& section, Settings& settings, const SliderSpec& spec)
{
    // Dereferenced without a test, so the key must be a setting that has a range; an on/off
    // setting does not belong here.
    const SettingsKeys::Range range = *SettingsKeys::range(spec.key);
    auto* label = new SettingLabel(spec.title, spec.subtitle, spec.symbol, namedColour(spec.colour));
    auto* row = new SettingsSlider(label, range.low, range.high, spec.ends, spec.format);
    row->setAccessibleName(spec.title);
    bindSlider(row->slider(), settings, spec.key);
    section.addRow(row);
    return row;
}

QPushButton* actionButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(textFont(TextStyle::body));
    button->setIcon(SymbolIcon::icon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setFixedHeight(largeControlHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(text);
    return button;
}

QLabel* errorLine(const QString& message)
{
    QLabel* line = plainLabel(message);
    line->setWordWrap(true);
    line->setFont(textFont(TextStyle::callout));
    setTextColour(*line, namedColour(NamedColour::red));
    // An explicit hide, so an empty line stays hidden when the page around it is shown.
    line->setVisible(!message.isEmpty());
    return line;
}

void showError(QLabel& line, const QString& message)
{
    line.setText(message);
    line.setVisible(!message.isEmpty());
}

// The owner is the context of each connection, so Qt drops them when it is destroyed, and an
// update may capture the owner. The update is copied into every connection; anything else it
// refers to must live at least as long.
void followSettings(QWidget& owner, Settings& settings, std::initializer_list<SettingKey> keys,
    const std::function<void()>& update)
{
    // Signals report only later changes, so this first run sets the starting state.
    update();
    for (SettingKey key : keys)
        QObject::connect(&settings, Settings::changedSignal(key), &owner, update);
}

void enableWhile(QWidget& widget, Settings& settings, SettingKey flag)
{
    followSettings(widget, settings, { flag }, [&widget, &settings, flag] {
        // Compares with a stored true, so a value of another type counts as off.
        widget.setEnabled(settings.value(flag) == platform::DefaultsValue(true));
    });
}

QLabel* snowmenBuiltText(Settings& settings)
{
    QLabel* count = plainLabel(QString());
    count->setObjectName(QStringLiteral("snowmenBuilt"));
    QFont font = textFont(TextStyle::title3);
    font.setWeight(QFont::DemiBold);
    count->setFont(font);
    setTextColour(*count, namedColour(NamedColour::blue));
    followSettings(*count, settings, { SettingKey::snowmenBuilt },
        [count, &settings] { count->setText(QString::number(settings.snowmenBuilt())); });
    return count;
}

// The cast is unchecked: pass only rows from addSwitchRow or others whose control is a
// SwitchButton, as any other control gives undefined behaviour.
SwitchButton& switchOf(SettingRow& row)
{
    return *static_cast<SwitchButton*>(row.control());
}

} // namespace kelvara::app
