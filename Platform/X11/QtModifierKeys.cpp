#include "Platform/X11/QtModifierKeys.hpp"

#include <QGuiApplication>

namespace kelvara::platform {

bool QtModifierKeys::isOptionDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace kelvara::platform
