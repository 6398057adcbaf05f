#pragma once
// Texts name "the dock" only on a desktop that has one: a dock-type window along a screen's bottom edge
// (a bottom panel, a dock program). Elsewhere they speak of the bottom of the screen. The program sets
// the question once at start (the desktop's latest reading); until then, and in tests that set none,
// there is no dock.

#include <QString>

#include <functional>

namespace kelvara::app {

void setDockShownQuery(std::function<bool()> query);
bool dockShown();

// The text for a desktop with a dock, else the one for a desktop without.
inline QString dockText(const QString& withDock, const QString& withoutDock)
{
    return dockShown() ? withDock : withoutDock;
}

} // namespace kelvara::app
