/*
 * Decides from path strings when to set the chosen picture, when to give the user's own back, and
 * which rendered files are outdated. A picture inside the program's folder counts as the
 * program's, and one outside it as the user's. The result of userChangedAny is meant for the
 * parameter of that name in shouldApply, where it holds back changes on screens not showing a
 * program picture.
 */
#include "Engine/Rules/WallpaperMemory.hpp"

#include "Engine/Rules/PathRules.hpp"

namespace kelvara::WallpaperMemory {

namespace {

// PNG: the desktops here read it; few decode HEIC.
constexpr std::string_view pictureExtension = ".png";

// Shared by naming and the stale test, so both agree on the ending.
std::string versionEnding(int version)
{
    return "-v" + std::to_string(version) + std::string(pictureExtension);
}

} // namespace

bool isInside(const std::optional<std::string>& path, std::string_view folder)
{
    return PathRules::isInside(path, folder);
}

bool isDefaultDesktop(const std::optional<std::string>& path)
{
    return path && PathRules::standardise(*path) == defaultDesktopPath;
}

bool isUserPicture(const std::optional<std::string>& path, std::string_view folder)
{
    return path && !path->empty() && !isInside(path, folder);
}

RestoreAction restoreAction(const std::optional<std::string>& current,
    const std::optional<std::string>& saved, bool savedExists, std::string_view folder)
{
    if (!saved)
        return RestoreAction::nothingSaved;
    if (!current || !isInside(current, folder))
        return RestoreAction::leaveAlone;
    // Tested before savedExists, so the system default leads to the settings whether or not its
    // file is there.
    if (isDefaultDesktop(saved))
        return RestoreAction::openSettings;
    return savedExists ? RestoreAction::restore : RestoreAction::missing;
}

bool userChangedAny(const std::vector<Shown>& screens, std::string_view folder)
{
    for (const Shown& screen : screens) {
        if (!screen.known || !isUserPicture(screen.current, folder))
            continue;
        // A known screen with no saved picture counts as changed once it shows a user picture.
        if (!screen.saved || !PathRules::samePath(*screen.saved, *screen.current))
            return true;
    }
    return false;
}

bool shouldApply(const Shown& shown, std::string_view target, FollowReason reason, bool userChangedAny,
    std::string_view folder)
{
    if (shown.current) {
        if (PathRules::samePath(*shown.current, target))
            return false;
        // One program picture may replace another whatever the reason, even after a user change
        // elsewhere.
        if (isInside(shown.current, folder))
            return true;
    }
    if (reason == FollowReason::spaceChanged || userChangedAny)
        return false;
    // A screen not yet given the picture gets it on a display change, even when its current
    // picture is unknown.
    if (!shown.known)
        return true;
    if (!shown.current || !shown.saved)
        return false;
    // The screen still shows the user's picture saved when the program set its own.
    return PathRules::samePath(*shown.current, *shown.saved);
}

std::string renderFileName(std::string_view name, int width, int height, int version)
{
    return std::string(name) + "-" + std::to_string(width) + "x" + std::to_string(height)
        + versionEnding(version);
}

std::vector<std::string> staleRenders(const std::vector<std::string>& files, int version)
{
    const std::string current = versionEnding(version);
    std::vector<std::string> stale;
    for (const std::string& file : files) {
        // The ending includes "-v", so for version 2 a file ending in "-v12.png" is still stale. A
        // PNG without a version ending is stale too.
        if (file.ends_with(pictureExtension) && !file.ends_with(current))
            stale.push_back(file);
    }
    return stale;
}

} // namespace kelvara::WallpaperMemory
