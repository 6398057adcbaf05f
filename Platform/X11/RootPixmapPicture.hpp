#pragma once

#include "Platform/DesktopPicture.hpp"
#include "Platform/ScreenSource.hpp"

#include <QString>

namespace kelvara::platform {

// The desktop picture of a bare window manager: one pixmap for the whole root window, drawn by us and
// announced with _XROOTPMAP_ID and ESETROOT_PMAP_ID, which compositors and terminals read.
// Works: setting a picture per screen (each covers its screen's rectangle; the other screens keep what
// the pixmap showed); which picture of ours each screen shows, kept in a root property beside the
// pixmap so another run can read it; drawing our pictures again when the screens change their places
// or the root its size; taking our pixmap off again.
// Not available: the user's own picture. A pixmap set by another program has no file behind it, so
// such a screen reports no picture and cannot be given back.
class RootPixmapPicture final : public DesktopPicture {
public:
    // `displayName` empty: $DISPLAY.
    explicit RootPixmapPicture(ScreenSource& screens, QString displayName = {});
    ~RootPixmapPicture() override;
    RootPixmapPicture(const RootPixmapPicture&) = delete;
    RootPixmapPicture& operator=(const RootPixmapPicture&) = delete;

    std::optional<std::string> picture(const std::string& screenKey) override;
    std::optional<DesktopPictureOptions> options(const std::string&) override { return std::nullopt; }
    bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options) override;
    bool openSettings() override { return false; }
    bool readsOwnPicture() const override { return false; }
    bool removePictures() override;

    // The root property that names our pixmap and each screen's picture in it.
    static constexpr const char* recordProperty = "_KELVARA_WALLPAPER";

private:
    void followLayout();

    ScreenSource& screens_;
    QString displayName_;
    Watchers::ID watch_ = 0;
};

} // namespace kelvara::platform
