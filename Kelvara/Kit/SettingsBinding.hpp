#pragma once
// Two-way bindings of kit controls to one setting. The control shows the setting at once and follows
// every later change; only the user's own input is written back, through the setting's setter, so a
// change from elsewhere never echoes into a second write.

#include "Kelvara/State/Settings.hpp"

#include <vector>

class QComboBox;

namespace kelvara::app {

class DoubleSlider;
class SegmentedControl;
class SwitchButton;

// A flag setting.
void bindSwitch(SwitchButton& control, Settings& settings, SettingKey key);
// A number setting.
void bindSlider(DoubleSlider& control, Settings& settings, SettingKey key);
// A setting with a few values, one per segment in order; a stored value none of them matches selects
// no segment.
void bindSegments(SegmentedControl& control, Settings& settings, SettingKey key,
    std::vector<platform::DefaultsValue> values);
// A menu picker whose items carry the raw values as item data (texts or integers).
void bindComboBox(QComboBox& control, Settings& settings, SettingKey key);

} // namespace kelvara::app
