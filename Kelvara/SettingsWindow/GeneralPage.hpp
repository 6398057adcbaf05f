#pragma once
// The rows of the General page below its banner: on/off and the effect, start-up (the on/off hotkey,
// open at login), the screen and window rules, the Screens section, two notes, updates, the way back to
// the welcome and the tips, and About.

#include <QString>

namespace kelvara::app {

class FormPage;
class SettingsView;

void addGeneralSections(FormPage& form, SettingsView& view);

// The program's version, as the build was told it.
QString versionText();

} // namespace kelvara::app
