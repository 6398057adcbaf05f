/*
 * Chooses and builds the object that handles the desktop picture for a given kind of desktop.
 * Kinds that return nothing inside the switch leave it and share the root window backend at the
 * end, so the caller gets an object for every kind.
 */
#include "Platform/X11/DesktopPictures.hpp"

#include "Platform/X11/GSettingsPicture.hpp"
#include "Platform/X11/PlasmaPicture.hpp"
#include "Platform/X11/RootPixmapPicture.hpp"
#include "Platform/X11/XfconfPicture.hpp"

#include <QLoggingCategory>

namespace kelvara::platform {

namespace {
Q_LOGGING_CATEGORY(logPicture, "kelvara.wallpaper")
} // namespace

std::unique_ptr<DesktopPicture> makeDesktopPicture(
    DesktopPictureKind kind, const DesktopPictureServices& services)
{
    switch (kind) {
    case DesktopPictureKind::gnome:
    case DesktopPictureKind::cinnamon:
    case DesktopPictureKind::mate: {
        auto picture
            = std::make_unique<GSettingsPicture>(kind, services.screens, services.folder, services.launcher);
        // Availability can only be asked of a built object; if it says no, the object is dropped
        // on leaving this block.
        if (picture->available())
            return picture;
        qCWarning(logPicture)
            << "the desktop's background schema is not installed; the root window's picture is used";
        break;
    }
    case DesktopPictureKind::plasma:
        return std::make_unique<PlasmaPicture>(services.sessionBus, services.screens, services.launcher);
    case DesktopPictureKind::xfce: {
        // The callback may run after `services` is gone, so it captures its own copy of the name.
        const QString display = services.displayName;
        return std::make_unique<XfconfPicture>(
            services.sessionBus, services.screens, [display] { return currentWorkspace(display); },
            services.launcher);
    }
    case DesktopPictureKind::rootWindow:
        break;
    }
    return std::make_unique<RootPixmapPicture>(services.screens, services.displayName);
}

} // namespace kelvara::platform
