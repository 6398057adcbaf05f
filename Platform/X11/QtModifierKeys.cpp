/*
 * Tests single flags in the live modifier state, so the answers do not depend on key events
 * reaching this program.
 */
#include "Platform/X11/QtModifierKeys.hpp"

#include <QGuiApplication>

namespace kelvara::platform {

bool QtModifierKeys::isOptionDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool QtModifierKeys::isShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace kelvara::platform
