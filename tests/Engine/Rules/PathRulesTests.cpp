/*
 * Checks path rules that work on the text of a path: standardise tidies it, and isInside and
 * samePath give answers that don't depend on how a path is spelled. The table tests pass the home
 * folder explicitly or use absolute paths, and the last test covers the forms that take it from
 * HOME.
 */
#include "Engine/Rules/PathRules.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace paths = kelvara::PathRules;

TEST(PathRules, StandardisesLexically)
{
    struct Case {
        const char* path;
        const char* home;
        const char* expected;
    };
    // A leading "~" is expanded before ".." is resolved, so "~/../v/x" becomes "/home/u/../v/x"
    // and then "/home/v/x". "~other", a "~" further in, and an empty home leave the tilde as it
    // is.
    const Case cases[] = {
        { "/a//b/./c/", "/home/u", "/a/b/c" },
        { "/a/b/../c", "/home/u", "/a/c" },
        { "/..", "/home/u", "/" },
        { "/", "/home/u", "/" },
        { "", "/home/u", "" },
        { "~", "/home/u", "/home/u" },
        { "~/Downloads/", "/home/u/", "/home/u/Downloads" },
        { "~/../v/x", "/home/u", "/home/v/x" },
        { "~other/x", "/home/u", "~other/x" },
        { "/tmp/~/x", "/home/u", "/tmp/~/x" },
        { "~/x", "", "~/x" },
        { "///System//Library/./x.heic", "/home/u", "/System/Library/x.heic" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths::standardise(c.path, c.home), c.expected);
    }
}

TEST(PathRules, IsInsideNeedsASlashAfterTheFolder)
{
    struct Case {
        std::optional<std::string> path;
        const char* folder;
        bool inside;
    };
    // Both sides are standardised first, so "/data/Wallpapers/../a.heic" counts as "/data/a.heic"
    // and is outside. The slash keeps "/data/Wallpapers2" out, and a folder is not inside itself.
    const Case cases[] = {
        { "/data/Wallpapers/a.heic", "/data/Wallpapers", true },
        { "/data/Wallpapers/sub/a.heic", "/data/Wallpapers/", true },
        { "/data/Wallpapers", "/data/Wallpapers", false },
        { "/data/Wallpapers/", "/data/Wallpapers", false },
        { "/data/Wallpapers2/a.heic", "/data/Wallpapers", false },
        { "/data/x/../Wallpapers/a.heic", "/data//Wallpapers", true },
        { "/data/Wallpapers/../a.heic", "/data/Wallpapers", false },
        { std::nullopt, "/data/Wallpapers", false },
        { "/data/a.heic", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.value_or("(none)") << " in " << c.folder);
        EXPECT_EQ(paths::isInside(c.path, c.folder), c.inside);
    }
}

TEST(PathRules, ExpandsTheHomeOfThisProcess)
{
    // The calls below pass no home folder, so HOME is fixed first to make the results the same on
    // any machine.
    ASSERT_EQ(setenv("HOME", "/home/tester", 1), 0);
    EXPECT_EQ(paths::standardise("~/Pictures/./a.png"), "/home/tester/Pictures/a.png");
    EXPECT_TRUE(paths::isInside(std::string("~/Downloads/App"), "/home/tester/Downloads"));
    EXPECT_TRUE(paths::samePath("~/x", "/home/tester//x/"));
}
