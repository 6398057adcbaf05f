#pragma once
// The desktop picture backend for the desktop this session runs, by XDG_CURRENT_DESKTOP.

#include "Platform/DesktopPicture.hpp"
#include "Platform/DesktopPictureKind.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/ScreenSource.hpp"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <string_view>

namespace kelvara::platform {

struct DesktopPictureServices {
    ScreenSource& screens;
    QDBusConnection sessionBus;
    QString folder; // where pictures spanning all screens are drawn
    ProcessLauncher* launcher = nullptr;
    QString displayName = {}; // empty: $DISPLAY
};

// A GSettings desktop without its schema falls back to the root window.
std::unique_ptr<DesktopPicture> makeDesktopPicture(
    DesktopPictureKind kind, const DesktopPictureServices& services);

} // namespace kelvara::platform
