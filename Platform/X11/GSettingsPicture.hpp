#pragma once

#include "Platform/DesktopPicture.hpp"
#include "Platform/DesktopPictureKind.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/ScreenSource.hpp"

#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>

namespace kelvara::platform {

// The desktop picture of GNOME and its family, Cinnamon and MATE: one picture for all screens in
// GSettings, read and written through GIO.
// Works: picture-uri and picture-uri-dark (where the schema has it; MATE's picture-filename), the
// picture options and colours kept for the user's picture and handed back as they were. Different
// pictures per screen are drawn into one picture of the whole desktop (in `folder`) and set spanned;
// a record beside it tells which screen shows which picture.
// Not available: without the desktop's schema nothing reads or sets (a desktop without it would not
// show the picture anyway).
class GSettingsPicture final : public DesktopPicture {
public:
    GSettingsPicture(
        DesktopPictureKind kind, ScreenSource& screens, QString folder, ProcessLauncher* launcher = nullptr);
    ~GSettingsPicture() override;
    GSettingsPicture(const GSettingsPicture&) = delete;
    GSettingsPicture& operator=(const GSettingsPicture&) = delete;

    // Whether the desktop's schema is installed.
    bool available() const;

    std::optional<std::string> picture(const std::string& screenKey) override;
    std::optional<DesktopPictureOptions> options(const std::string& screenKey) override;
    bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options) override;
    bool openSettings() override;

    // The record of the spanned picture, beside it in the folder.
    static constexpr const char* spanRecord = "desktop-span.json";

private:
    struct Keys;
    std::optional<std::string> shownPath() const;
    bool show(const std::string& path, const char* mode);
    // The record of the spanned picture when that is what the desktop shows.
    std::optional<QJsonObject> spanShown() const;
    std::map<std::string, std::string> spannedScreens() const;
    std::string settingsText() const;
    void forgetSpan(const std::optional<std::string>& previous, const std::string& shown) const;

    DesktopPictureKind kind_;
    ScreenSource& screens_;
    QString folder_;
    ProcessLauncher* launcher_;
    std::unique_ptr<Keys> keys_;
};

} // namespace kelvara::platform
