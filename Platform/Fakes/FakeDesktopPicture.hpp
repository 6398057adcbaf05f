/*
 * Keeps one picture record per screen key, plus a log of set attempts. A successful setPicture
 * replaces the record, which picture() and options() then read back. A test can also fill the
 * records directly to play a picture set by someone else.
 */
#pragma once

#include "Platform/DesktopPicture.hpp"

#include <map>
#include <set>
#include <vector>

namespace kelvara::platform {

// Desktop pictures in memory: what each screen shows, screens that refuse a picture, and every set.
class FakeDesktopPicture final : public DesktopPicture {
public:
    struct Shown {
        std::string path;
        // None plays a picture whose options cannot be read, so options() answers nullopt while
        // picture() still gives the path.
        std::optional<DesktopPictureOptions> options;
    };
    struct Set {
        std::string screenKey;
        std::string path;
        DesktopPictureOptions options;
    };

    std::optional<std::string> picture(const std::string& screenKey) override
    {
        const auto found = shown.find(screenKey);
        if (found == shown.end())
            return std::nullopt;
        return found->second.path;
    }
    std::optional<DesktopPictureOptions> options(const std::string& screenKey) override
    {
        const auto found = shown.find(screenKey);
        if (found == shown.end())
            return std::nullopt;
        return found->second.options;
    }
    bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options) override
    {
        // Logged before the refusal check, so sets holds failed attempts too; a refused screen
        // keeps its former picture.
        sets.push_back({ screenKey, path, options });
        if (refusing.contains(screenKey))
            return false;
        shown[screenKey] = { path, options };
        return true;
    }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }
    bool readsOwnPicture() const override { return readsOwn; }
    bool removePictures() override
    {
        ++removals;
        // Forgets the shown pictures only; the log in sets and the refusing screens stay.
        shown.clear();
        return true;
    }

    std::map<std::string, Shown> shown;
    std::set<std::string> refusing;
    std::vector<Set> sets;
    int settingsOpened = 0;
    // Only reported through readsOwnPicture(); picture() answers the same when this is false.
    bool readsOwn = true;
    int removals = 0;
};

} // namespace kelvara::platform
