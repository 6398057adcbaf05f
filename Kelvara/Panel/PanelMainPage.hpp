#pragma once
// The tray panel's main page: the header with the on/off switch, the live banner, the effect grid, the
// current weather's strength and command, and the footer with Settings, More and Quit. Built afresh
// from the settings whenever what it shows changes.

#include <QString>

class QWidget;

namespace kelvara::app {

class PanelView;

QWidget* buildMainPage(PanelView& view);

// The header's line under the title: "Off" or the weather's word, then the on/off shortcut if set.
QString panelSubtitle(bool on, const QString& statusWord, const QString& hotkey);

} // namespace kelvara::app
