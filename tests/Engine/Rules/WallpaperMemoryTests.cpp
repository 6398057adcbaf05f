/*
 * Checks the decisions that keep the user's own desktop picture from being lost: what to restore,
 * whether the user picked another picture, whether to apply ours to a screen, and which rendered
 * files are stale. The rules see only paths, flags and the folder that holds our pictures, and a
 * picture counts as ours when it lies inside that folder. A Shown value carries the current
 * picture, the saved one and whether the screen is known. Paths are compared in standardised form,
 * so a different spelling is not a change.
 */
#include "Engine/Rules/WallpaperMemory.hpp"

#include <gtest/gtest.h>

namespace memory = kelvara::WallpaperMemory;
using memory::FollowReason;
using memory::RestoreAction;
using memory::Shown;

namespace {

// Must stay above ours and oursToo, which are built from it; constants in one file are initialised
// from top to bottom.
const std::string folder = "/home/u/.local/share/Kelvara/Wallpapers";
const std::string ours = folder + "/snow-2880x1800-v1.heic";
const std::string oursToo = folder + "/aurora-2880x1800-v1.heic";
const std::string theirs = "/home/u/Pictures/beach.jpg";
const std::string defaultDesktop(memory::defaultDesktopPath);

} // namespace

TEST(WallpaperMemory, RestoreActionDecidesWhatToGiveBack)
{
    using Path = std::optional<std::string>;
    struct Case {
        const char* name;
        Path current, saved;
        bool savedExists;
        RestoreAction expected;
    };
    // The rows fix the order of the checks. Nothing saved wins even when nothing is shown, then a
    // current picture that isn't ours is left alone. A saved default desktop leads to openSettings
    // whether or not the file exists, and only after that does savedExists choose between restore
    // and missing.
    const Case cases[] = {
        { "nothing saved, nothing shown", std::nullopt, std::nullopt, false, RestoreAction::nothingSaved },
        { "nothing saved", ours, std::nullopt, true, RestoreAction::nothingSaved },
        { "nothing shown", std::nullopt, theirs, true, RestoreAction::leaveAlone },
        { "the user's own picture since", theirs, theirs, true, RestoreAction::leaveAlone },
        { "the folder itself shown", folder, theirs, true, RestoreAction::leaveAlone },
        { "ours shown, saved exists", ours, theirs, true, RestoreAction::restore },
        { "ours shown, saved gone", ours, theirs, false, RestoreAction::missing },
        { "default desktop", ours, defaultDesktop, false, RestoreAction::openSettings },
        { "default desktop, exists", ours, defaultDesktop, true, RestoreAction::openSettings },
        { "default desktop, doubled slash", ours, "/System//Library/CoreServices/DefaultDesktop.heic", false,
            RestoreAction::openSettings },
        { "default desktop, inner dot", ours, "/System/Library/./CoreServices/DefaultDesktop.heic", true,
            RestoreAction::openSettings },
        { "ours in a subfolder", folder + "/Downloaded/x.heic", theirs, true, RestoreAction::restore },
        { "a sibling folder", folder + "2/x.heic", theirs, true, RestoreAction::leaveAlone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory::restoreAction(c.current, c.saved, c.savedExists, folder), c.expected);
    }
}

TEST(WallpaperMemory, PictureKinds)
{
    // An empty or absent path is no picture at all, so it is neither ours nor the user's.
    EXPECT_FALSE(memory::isUserPicture(std::string(), folder));
    EXPECT_FALSE(memory::isUserPicture(std::nullopt, folder));
    EXPECT_FALSE(memory::isUserPicture(ours, folder));
    EXPECT_TRUE(memory::isUserPicture(theirs, folder));
    // The folder is not inside itself, so its own path falls on the user's side.
    EXPECT_TRUE(memory::isUserPicture(folder, folder));
    EXPECT_FALSE(memory::isInside(folder, folder));
    EXPECT_FALSE(memory::isInside(std::nullopt, folder));
    EXPECT_TRUE(memory::isDefaultDesktop(
        std::string("/System/Library/CoreServices/../CoreServices/DefaultDesktop.heic")));
    EXPECT_FALSE(memory::isDefaultDesktop(std::nullopt));
    EXPECT_FALSE(memory::isDefaultDesktop(theirs));
}

TEST(WallpaperMemory, UserChangedAnyLooksOnlyAtKnownScreens)
{
    struct Case {
        const char* name;
        std::vector<Shown> screens;
        bool expected;
    };
    // A screen counts as changed when it is known, shows a picture from outside our folder, and
    // that picture differs from the saved one or nothing was saved. In the second row the foreign
    // picture is on an unknown screen and is skipped, while the known screen shows ours, so the
    // result is false.
    const Case cases[] = {
        { "no screens", {}, false },
        { "a foreign picture on an unknown screen",
            { { theirs, std::nullopt, false }, { ours, theirs, true } }, false },
        { "a foreign picture, nothing saved", { { ours, theirs, true }, { theirs, std::nullopt, true } },
            true },
        { "still the saved picture", { { theirs, theirs, true } }, false },
        { "the saved picture written differently", { { theirs, "/home/u/Pictures/./beach.jpg/", true } },
            false },
        { "another picture than the saved one", { { "/home/u/Pictures/forest.jpg", theirs, true } }, true },
        { "no current picture", { { std::nullopt, theirs, true } }, false },
        { "an empty current picture", { { std::string(), std::nullopt, true } }, false },
        { "our picture", { { ours, std::nullopt, true } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory::userChangedAny(c.screens, folder), c.expected);
    }
}

TEST(WallpaperMemory, ShouldApplyFollowsTheChoiceWithoutOverridingTheUser)
{
    const auto display = FollowReason::displaysChanged;
    const auto space = FollowReason::spaceChanged;
    struct Case {
        const char* name;
        Shown shown;
        FollowReason reason;
        bool changedAny;
        bool expected;
    };
    // The rows follow the order of the checks. A screen already showing the target needs nothing,
    // and another of our pictures is replaced whatever the reason or the user's changes elsewhere.
    // An unknown screen gets ours only after a display change and if the user changed no screen. A
    // known screen gets it only while it still shows the saved picture, so a missing current
    // picture means no.
    const Case cases[] = {
        { "already shows the target, unknown", { ours, std::nullopt, false }, display, false, false },
        { "shows the target written differently", { folder + "//snow-2880x1800-v1.heic", theirs, true },
            display, false, false },
        { "another of ours, Space change", { oursToo, theirs, true }, space, true, true },
        { "another of ours, user changed a screen", { oursToo, std::nullopt, false }, display, true, true },
        { "unknown screen with the user's picture, displays changed", { theirs, std::nullopt, false },
            display, false, true },
        { "unknown screen with the user's picture, Space changed", { theirs, std::nullopt, false }, space,
            false, false },
        { "unknown screen, but the user changed a screen", { theirs, std::nullopt, false }, display, true,
            false },
        { "unknown screen without a picture", { std::nullopt, std::nullopt, false }, display, false, true },
        { "known screen without a picture", { std::nullopt, theirs, true }, display, false, false },
        { "known screen, nothing saved", { theirs, std::nullopt, true }, display, false, false },
        { "known screen still shows the saved picture", { theirs, theirs, true }, display, false, true },
        { "known screen shows another picture", { "/home/u/Pictures/forest.jpg", theirs, true }, display,
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory::shouldApply(c.shown, ours, c.reason, c.changedAny, folder), c.expected);
    }
}

TEST(WallpaperMemory, RenderNamesAndStaleRenders)
{
    EXPECT_EQ(memory::renderFileName("snow", 2880, 1800, 1), "snow-2880x1800-v1.png");
    EXPECT_EQ(memory::renderFileName("aurora", 5120, 2880, 1), "aurora-5120x2880-v1.png");
    EXPECT_EQ(memory::renderFileName("aurora", 5120, 2880, 12), "aurora-5120x2880-v12.png");

    // A png is stale unless its name ends in exactly the current version, and files of other types
    // are ignored. For version 1, "rain-100x100-v11.png" is stale although "v11" begins with "v1".
    // "photo.png" has no version and is listed for both, so the folder passed in should hold
    // nothing but renders.
    const std::vector<std::string> files = { "snow-2880x1800-v0.png", "snow-2880x1800-v1.png", "notes.txt",
        "photo.png", "rain-100x100-v11.png", "x-v1.png.txt" };
    // The result keeps the order of the input list.
    EXPECT_EQ(memory::staleRenders(files, 1),
        (std::vector<std::string> { "snow-2880x1800-v0.png", "photo.png", "rain-100x100-v11.png" }));
    EXPECT_EQ(memory::staleRenders(files, 11),
        (std::vector<std::string> { "snow-2880x1800-v0.png", "snow-2880x1800-v1.png", "photo.png" }));
    EXPECT_TRUE(memory::staleRenders({}, 1).empty());
}
