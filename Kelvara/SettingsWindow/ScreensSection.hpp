#pragma once
// The Screens section of the General page: one switch per connected screen, keyed by the screen key the
// overlay uses, and a footer that explains the situation. The last screen that is on cannot be switched
// off here; switched-off keys of unplugged screens stay in the list for their return.

#include "Kelvara/State/Screens.hpp"

#include <QStringList>

#include <vector>

namespace kelvara::app {

class FormPage;
class Settings;

QString screensFooter(const std::vector<ConnectedScreens::Screen>& screens, const QStringList& off);

// Rows follow the screen list and the off list while the page lives.
void addScreensSection(FormPage& form, Settings& settings, ConnectedScreens& screens);

} // namespace kelvara::app
