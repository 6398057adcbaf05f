#pragma once

#include "Platform/DesktopPicture.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/ScreenSource.hpp"

#include <QDBusConnection>

namespace kelvara::platform {

// The desktop picture of KDE Plasma: each screen's desktop containment, read and written with
// plasmashell's scripting call (org.kde.PlasmaShell.evaluateScript) over the session bus.
// Works: the image plugin's picture per screen, set to fill the screen cropped; the user's picture and
// its fill mode given back. Screens are numbered as Plasma numbers them: the primary screen first.
// Not available: pictures of other wallpaper plugins (a slideshow, a colour) read as none and are not
// given back; without plasmashell on the bus nothing reads or sets.
class PlasmaPicture final : public DesktopPicture {
public:
    PlasmaPicture(const QDBusConnection& bus, ScreenSource& screens, ProcessLauncher* launcher = nullptr);

    std::optional<std::string> picture(const std::string& screenKey) override;
    std::optional<DesktopPictureOptions> options(const std::string& screenKey) override;
    bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options) override;
    bool openSettings() override;

    // Plasma's fill mode that covers the screen and cuts off what does not fit.
    static constexpr int cropFill = 2;

private:
    std::optional<int> screenIndex(const std::string& screenKey);
    // The script's printed lines; none when plasmashell did not answer.
    std::optional<QString> run(const QString& script);
    std::optional<QString> readConfig(const std::string& screenKey, const char* key);

    QDBusConnection bus_;
    ScreenSource& screens_;
    ProcessLauncher* launcher_;
};

} // namespace kelvara::platform
