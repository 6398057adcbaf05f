#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bookkeeping of the desktop pictures the program replaces: which picture to give back, when to
// put the chosen picture on a screen again, and how painted scene files are named. Pure rules over
// path strings, compared after lexical standardisation; whether a file exists is the caller's question.
namespace kelvara::WallpaperMemory {

enum class RestoreAction {
    restore, // put the saved picture back
    leaveAlone, // the screen shows nothing, or a picture that is not the program's
    openSettings, // the saved picture is the system default, which a program cannot set back
    missing, // the saved picture's file is gone
    nothingSaved,
};

enum class FollowReason { displaysChanged, spaceChanged };

// One screen as the follow step sees it.
struct Shown {
    std::optional<std::string> current; // the picture shown now
    std::optional<std::string> saved; // the user's own picture saved for this screen
    bool known = false; // the chosen picture was set on this screen

    bool operator==(const Shown&) const = default;
};

constexpr std::string_view defaultDesktopPath = "/System/Library/CoreServices/DefaultDesktop.heic";

bool isInside(const std::optional<std::string>& path, std::string_view folder);
bool isDefaultDesktop(const std::optional<std::string>& path);
// False for an absent or empty path; otherwise whether it lies outside the program's folder.
bool isUserPicture(const std::optional<std::string>& path, std::string_view folder);

RestoreAction restoreAction(const std::optional<std::string>& current,
    const std::optional<std::string>& saved, bool savedExists, std::string_view folder);

// Whether the user has put a picture of their own on any screen the chosen picture was set on.
bool userChangedAny(const std::vector<Shown>& screens, std::string_view folder);

// Whether the target picture should be put on this screen now.
bool shouldApply(const Shown& shown, std::string_view target, FollowReason reason, bool userChangedAny,
    std::string_view folder);

// name-<width>x<height>-v<version>.png
std::string renderFileName(std::string_view name, int width, int height, int version);

// The names, in order, of pictures rendered for another version.
std::vector<std::string> staleRenders(const std::vector<std::string>& files, int version);

} // namespace kelvara::WallpaperMemory
