#pragma once
// Runs an action each time a widget is shown: when it is first shown, and again whenever its window
// comes back after being closed or hidden.

#include <functional>

class QWidget;

namespace kelvara::app {

// The action lives as long as the widget.
void whenShown(QWidget& widget, std::function<void()> action);

} // namespace kelvara::app
