/*
 * Checks the rules around where the app lies and which copy is newer: whether it should be moved,
 * what happens to the copy it came from, how versions are read and how an installed copy compares
 * with the running one. The rules get paths, flags and a Layout as arguments and touch no disk
 * here, so both platforms' layouts can be tested anywhere. Version parts feed the comparison of
 * installed and running copies, which is why odd version text must still give a usable list.
 */
#include "Engine/Rules/AppLocation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace location = kelvara::AppLocation;
using location::Installed;
using location::Leftover;
using location::Reason;
using location::Verdict;

namespace {

// The marker of a translocated path, the folder under which disks are mounted, and the ending of
// an app's name.
const location::Layout macLayout { "/AppTranslocation/", "/Volumes", ".app" };
const location::Layout linuxLayout { "", "/media/u", ".AppImage" };
const std::optional<std::string> downloads = "/Users/u/Downloads";

} // namespace

TEST(AppLocation, VerdictForEachLocation)
{
    struct Case {
        const char* path;
        bool readOnly;
        std::optional<std::string> downloads;
        Verdict expected;
    };
    // The rows fix an order: translocation comes before read-only, and read-only before the
    // Downloads folder, so a read-only app in Downloads counts as a disk image. The folder must
    // match whole path parts, so Downloads2 is outside, and dot-dot is resolved first, so
    // Downloads/../Desktop is too. The folder itself is not inside itself, and a missing or empty
    // folder matches nothing.
    const Case cases[] = {
        { "/private/var/folders/xy/T/AppTranslocation/1234/d/Kelvara.app", true, downloads,
            Verdict::move(Reason::translocated) },
        { "/private/var/folders/xy/T/AppTranslocation/1234/d/Kelvara.app", false, downloads,
            Verdict::move(Reason::translocated) },
        { "/Volumes/Kelvara/Kelvara.app", true, downloads, Verdict::move(Reason::diskImage) },
        { "/Users/u/Downloads/Kelvara.app", true, downloads, Verdict::move(Reason::diskImage) },
        { "/Users/u/Downloads/Kelvara.app", false, downloads, Verdict::move(Reason::downloads) },
        { "/Users/u/Downloads/Tools/Kelvara.app/", false, downloads, Verdict::move(Reason::downloads) },
        { "/Users/u/Downloads", false, downloads, Verdict::fine() },
        { "/Users/u/Downloads2/Kelvara.app", false, downloads, Verdict::fine() },
        { "/Users/u/Downloads/../Desktop/Kelvara.app", false, downloads, Verdict::fine() },
        { "/Users/u/Downloads/Kelvara.app", false, std::nullopt, Verdict::fine() },
        { "/Users/u/Downloads/Kelvara.app", false, std::string(), Verdict::fine() },
        { "/Applications/Kelvara.app", false, downloads, Verdict::fine() },
        { "/Users/u/Desktop/Kelvara.app", false, downloads, Verdict::fine() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << (c.readOnly ? " read-only" : ""));
        EXPECT_EQ(location::verdict(c.path, c.readOnly, c.downloads, macLayout), c.expected);
    }
}

TEST(AppLocation, VerdictOnTheLinuxLayout)
{
    const std::optional<std::string> home = "/home/u/Downloads";
    // No translocation on this layout: an empty marker never matches.
    EXPECT_EQ(location::verdict("/home/u/bin/Kelvara.AppImage", false, home, linuxLayout), Verdict::fine());
    EXPECT_EQ(location::verdict("/home/u/Downloads/Kelvara.AppImage", false, home, linuxLayout),
        Verdict::move(Reason::downloads));
    // The marker of the other layout means nothing here; only the one in the given layout counts.
    EXPECT_EQ(location::verdict("/tmp/AppTranslocation/x/Kelvara.AppImage", false, home, linuxLayout),
        Verdict::fine());
}

TEST(AppLocation, LeftoverOfTheSourceCopy)
{
    struct Case {
        std::optional<std::string> source;
        bool readOnly, ejectable;
        int major;
        Leftover expected;
    };
    // Below major 26 everything is left. From 26 on, a writable app inside Downloads is trashed
    // and a read-only, ejectable one below the mount folder is ejected. Everything else stays: a
    // name without the app ending, the mount folder itself, a read-only copy in Downloads, a
    // translocated path, and the installed copy even when its path is written with extra slashes
    // or dots.
    const Case cases[] = {
        { "/Users/u/Downloads/Kelvara.app", false, false, 25, Leftover::leave },
        { "/Volumes/Disk/Kelvara.app", true, true, 25, Leftover::leave },
        { "/Users/u/Downloads/Kelvara.app", false, false, 26, Leftover::trash },
        { "/Users/u/Downloads/Sub/Kelvara.app/", false, false, 27, Leftover::trash },
        { "/Users/u/Downloads/Kelvara", false, false, 26, Leftover::leave },
        { "/Volumes/Disk/Kelvara.app", true, true, 26, Leftover::eject },
        { "/Volumes/Disk/Kelvara.app", true, false, 26, Leftover::leave },
        { "/Volumes", true, true, 26, Leftover::leave },
        { "/Users/u/Downloads/Kelvara.app", true, true, 26, Leftover::leave },
        { "/Users/u/Desktop/Kelvara.app", false, false, 26, Leftover::leave },
        { "/private/var/AppTranslocation/1/d/Kelvara.app", false, false, 26, Leftover::leave },
        { "/Applications/Kelvara.app", false, false, 26, Leftover::leave },
        { "/Applications//./Kelvara.app/", false, false, 26, Leftover::leave },
        { std::nullopt, false, false, 26, Leftover::leave },
        { "", false, false, 26, Leftover::leave },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.value_or("(none)") << " on " << c.major);
        EXPECT_EQ(location::leftover(c.source, c.readOnly, c.ejectable, downloads,
                      "/Applications/Kelvara.app", c.major, macLayout),
            c.expected);
    }
    // Without a known Downloads folder the same copy that was trashed above is left.
    EXPECT_EQ(location::leftover("/Users/u/Downloads/Kelvara.app", false, false, std::nullopt,
                  "/Applications/Kelvara.app", 26, macLayout),
        Leftover::leave);
    // The mount folder comes from the layout, so a stick below /media/u is ejected just as one
    // below /Volumes.
    EXPECT_EQ(location::leftover("/media/u/STICK/Kelvara.AppImage", true, true, downloads,
                  "/home/u/Applications/Kelvara.AppImage", 26, linuxLayout),
        Leftover::eject);
}

TEST(AppLocation, VersionPartsAreTolerant)
{
    using Parts = std::vector<std::int64_t>;
    struct Case {
        const char* version;
        Parts parts;
    };
    // Spaces and tabs are cut only around the whole text, so "1. 2" has an unreadable second part.
    // A part that is empty, not wholly a decimal number or beyond 64 bits becomes 0 but keeps its
    // place: "1.2b.+3.-4" gives 1, 0, 3, -4. One sign is accepted, two are not. A blank text gives
    // no parts at all, whereas a lone dot gives two zeros.
    const Case cases[] = {
        { "1.10.3", { 1, 10, 3 } },
        { " \t2.0\t ", { 2, 0 } },
        { "", {} },
        { " \t ", {} },
        { "1..2", { 1, 0, 2 } },
        { ".", { 0, 0 } },
        { "1.2b.+3.-4", { 1, 0, 3, -4 } },
        { "1.+-3.--4.+.-", { 1, 0, 0, 0, 0 } },
        { "1. 2", { 1, 0 } },
        { "99999999999999999999.1", { 0, 1 } },
        { "9223372036854775807.-9223372036854775808",
            { std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() } },
        { "0x10.1e3", { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(location::versionParts(c.version), c.parts);
    }
}

TEST(AppLocation, InstalledStateComparesVersionsThenBuilds)
{
    struct Case {
        std::optional<std::string> installedVersion;
        const char* installedBuild;
        const char* runningVersion;
        const char* runningBuild;
        Installed expected;
    };
    const Case cases[] = {
        { std::nullopt, "", "1.0", "1", Installed::none },
        { "1.10", "1", "1.9", "1", Installed::sameOrNewer },
        { "1.2", "9", "1.2.1", "1", Installed::older },
        { "2.0", "41", "2", "42", Installed::older },
        { "2.0", "42", "2", "42", Installed::sameOrNewer },
        { "2.0", "43", "2", "42", Installed::sameOrNewer },
        { "", "", "0.1", "1", Installed::older },
        { "", "", "0.0", "", Installed::older },
        { "1.0", "x", "1.0", "y", Installed::older },
        { "1.0", "42", "1.0", "y", Installed::sameOrNewer },
        { "1.0", " 42\t", "1.0", "\t42 ", Installed::sameOrNewer },
        { "1.0.0.1", "1", "1", "5", Installed::sameOrNewer },
        { "1.x", "1", "1.0", "1", Installed::sameOrNewer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installedVersion.value_or("(none)") << " (" << c.installedBuild
                                        << ") against " << c.runningVersion << " (" << c.runningBuild << ")");
        EXPECT_EQ(
            location::installedState(c.installedVersion, c.installedBuild, c.runningVersion, c.runningBuild),
            c.expected);
    }
}
