#pragma once

#include "Platform/DesktopPicture.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/ScreenSource.hpp"

#include <QDBusConnection>

#include <functional>

namespace kelvara::platform {

// The desktop picture of XFCE: xfdesktop's settings in the xfconf channel "xfce4-desktop", one picture
// per monitor and workspace, over xfconf's D-Bus interface.
// Works: the current workspace's picture of each monitor (named by its RandR output), shown zoomed to
// cover the screen; the user's picture and its image style given back; single-workspace mode.
// Not available: screens without an output name; without xfconfd on the bus nothing reads or sets.
class XfconfPicture final : public DesktopPicture {
public:
    // `workspace`: the current workspace's number (0 when unknown).
    XfconfPicture(const QDBusConnection& bus, ScreenSource& screens, std::function<int()> workspace,
        ProcessLauncher* launcher = nullptr);

    std::optional<std::string> picture(const std::string& screenKey) override;
    std::optional<DesktopPictureOptions> options(const std::string& screenKey) override;
    bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options) override;
    bool openSettings() override;

    // xfdesktop's image style that covers the screen and cuts off what does not fit.
    static constexpr int zoomed = 5;
    static constexpr const char* channel = "xfce4-desktop";

private:
    // "/backdrop/screen0/monitor<output>/workspace<n>/"; none for an unknown screen.
    std::optional<QString> base(const std::string& screenKey);
    std::optional<QVariant> get(const QString& property);
    bool set(const QString& property, const QVariant& value);

    QDBusConnection bus_;
    ScreenSource& screens_;
    std::function<int()> workspace_;
    ProcessLauncher* launcher_;
};

// The current workspace (_NET_CURRENT_DESKTOP) of the X display; 0 when it has none.
int currentWorkspace(const QString& displayName = {});

} // namespace kelvara::platform
