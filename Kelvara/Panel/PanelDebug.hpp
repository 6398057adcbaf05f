#pragma once
// The panel's debug section, shown on the main page when Shift (or Alt, where the window manager lets
// Alt with a click through) is held as the panel opens: switches for the overlay's diagnostic views and
// buttons that request one-shot test actions.

class QWidget;

namespace kelvara::app {

class DebugOptions;

// A box named "debugBox"; its switches and buttons write into `options`.
QWidget* buildDebugBox(DebugOptions& options, QWidget* parent = nullptr);

} // namespace kelvara::app
