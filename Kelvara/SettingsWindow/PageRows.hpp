#pragma once
// The rows the settings pages are made of, each described by a small table entry: a labelled switch or
// slider bound to one setting, a wide action button, and rules that grey a control out while a
// condition does not hold.

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SliderRows.hpp"
#include "Kelvara/State/SettingsKeys.hpp"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace kelvara::app {

class FormSection;
class Settings;
class SettingRow;
class SwitchButton;

struct SwitchSpec {
    SettingKey key;
    QString title;
    std::optional<QString> subtitle;
    QString symbol; // empty: a plain toggle, without a tile
    NamedColour colour;
};

struct SliderSpec {
    SettingKey key;
    QString title;
    QString subtitle;
    QString symbol;
    NamedColour colour;
    SliderSymbols ends;
    ValueFormat format;
};

// A labelled switch bound to the setting its description names; returns the row (its control is the switch).
SettingRow* addSwitchRow(FormSection& section, Settings& settings, const SwitchSpec& spec);
// A labelled slider whose range is the setting's own clamp.
SettingsSlider* addSliderRow(FormSection& section, Settings& settings, const SliderSpec& spec);

// The wide button of a one-shot command: symbol and text, centred, at the large control height.
QPushButton* actionButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

// A red line under a row for a failure's message; hidden while the message is empty.
QLabel* errorLine(const QString& message = QString());
void showError(QLabel& line, const QString& message);

// Runs `update` now and after every change of one of the settings, for as long as `owner` lives.
void followSettings(QWidget& owner, Settings& settings, std::initializer_list<SettingKey> keys,
    const std::function<void()>& update);
// Keeps `widget` enabled exactly while the flag setting is on.
void enableWhile(QWidget& widget, Settings& settings, SettingKey flag);

// The number of snowmen the user has built, large and blue, following the count as it changes.
QLabel* snowmenBuiltText(Settings& settings);

// The switch of a switch row.
SwitchButton& switchOf(SettingRow& row);

} // namespace kelvara::app
