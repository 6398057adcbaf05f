/*
 * Checks the painted picture catalogue and the rules on its entries: grouping by weather, lookup
 * by id, file names, download address, content check and size in megabytes. Catalogue tests read
 * the shared built-in list, while the download and size tests build their own entry through
 * downloadEntry, so they don't depend on what the list holds. File presence is passed in as a
 * predicate, which keeps the disk out of the results. The download address also depends on the
 * KELVARA_WALLPAPER_BASE environment variable, which belongs to the whole process, so the tests
 * that use it unset it before or after.
 */
#include "Engine/Rules/PaintedWallpaper.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>

using kelvara::PaintedWallpaper;
namespace PaintedWallpapers = kelvara::PaintedWallpapers;

namespace {

// SHA-256 of "abc".
const std::string abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The defaults belong together: abcDigest is the digest of the three-byte text "abc", so
// verify("abc") succeeds until a test changes the digest or the byte count.
PaintedWallpaper downloadEntry(std::string digest = abcDigest, std::int64_t bytes = 3)
{
    return PaintedWallpaper { "l1-countryside", "Countryside Road", "leaves", std::nullopt, false, digest,
        bytes };
}

std::vector<std::string> ids(const std::vector<PaintedWallpaper>& entries)
{
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.id);
    return result;
}

kelvara::FileExists filesPresent(std::set<std::string> files)
{
    // The set is moved into the closure, so the predicate owns its names and can outlive the call
    // that built it.
    return [files = std::move(files)](const std::string& name) { return files.count(name) != 0; };
}

// Catalogue order, not number order: w6-himalaya stands last, and the test for optional pictures
// relies on that when it drops the last element.
const std::vector<std::string> snowIDs { "w1-rooftop", "w2-market", "w3-village", "w4-cabin", "w5-forest",
    "w7-dusk-cabin", "w8-glow-snowman", "w9-sledding", "w10-snow-angels", "w11-snowfield", "w6-himalaya" };

} // namespace

TEST(PaintedWallpapers, CatalogueOrderAndGroups)
{
    const auto& all = PaintedWallpapers::all();
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(ids(PaintedWallpapers::forEffect("snow")), snowIDs);
    EXPECT_EQ(ids(PaintedWallpapers::forEffect("leaves")),
        (std::vector<std::string> { "l1-countryside", "l2-village", "l3-tram" }));
    // Eleven snow pictures fill indices 0 to 10, so leaves start at 11. With three pictures in
    // each later group, the next groups start at 14, 17 and 20.
    EXPECT_EQ(all[11].id, "l1-countryside");
    EXPECT_EQ(all[14].id, "f1-oldtown");
    EXPECT_EQ(all[17].id, "s1-stroll");
    EXPECT_EQ(all[20].id, "r1-shop");
    EXPECT_EQ(all[22].id, "r3-busstop");
    EXPECT_EQ(all[19].name, "Pagoda & Fuji");
    for (const char* effect : { "fireworks", "sakura", "rain" })
        EXPECT_EQ(PaintedWallpapers::forEffect(effect).size(), 3u);
    // A weather without painted pictures gives an empty list rather than an error. "Snow" is here
    // because the match is case-sensitive.
    for (const char* effect : { "aurora", "fireflies", "starfall", "Snow", "" })
        EXPECT_TRUE(PaintedWallpapers::forEffect(effect).empty()) << effect;
}

TEST(PaintedWallpapers, FirstIDsAreEachWeathersDefaultPicture)
{
    EXPECT_EQ(PaintedWallpapers::firstID("snow"), "w1-rooftop");
    EXPECT_EQ(PaintedWallpapers::firstID("leaves"), "l1-countryside");
    EXPECT_EQ(PaintedWallpapers::firstID("fireworks"), "f1-oldtown");
    EXPECT_EQ(PaintedWallpapers::firstID("sakura"), "s1-stroll");
    EXPECT_EQ(PaintedWallpapers::firstID("rain"), "r1-shop");
    EXPECT_FALSE(PaintedWallpapers::firstID("starfall").has_value());
}

TEST(PaintedWallpapers, LookupByID)
{
    const PaintedWallpaper* rooftop = PaintedWallpapers::wallpaper("w1-rooftop");
    ASSERT_NE(rooftop, nullptr);
    EXPECT_EQ(rooftop->decemberID, "w1-rooftop-december");
    // The December picture is a variant reached through decemberID of w1-rooftop; it has no
    // catalogue entry of its own.
    EXPECT_EQ(PaintedWallpapers::wallpaper("w1-rooftop-december"), nullptr);
    EXPECT_EQ(PaintedWallpapers::wallpaper(""), nullptr);
    ASSERT_NE(PaintedWallpapers::wallpaper("w6-himalaya"), nullptr);
    EXPECT_TRUE(PaintedWallpapers::wallpaper("w6-himalaya")->isOptional);
}

TEST(PaintedWallpapers, OptionalPictureIsListedOnlyWithPictureAndThumbnail)
{
    // Everything but w6-himalaya, the expected list whenever one or both of its files are absent.
    std::vector<std::string> tenSnow(snowIDs.begin(), snowIDs.end() - 1);
    EXPECT_EQ(ids(PaintedWallpapers::available("snow", filesPresent({}))), tenSnow);
    EXPECT_EQ(ids(PaintedWallpapers::available("snow", filesPresent({ "w6-himalaya.png" }))), tenSnow);
    EXPECT_EQ(ids(PaintedWallpapers::available("snow", filesPresent({ "w6-himalaya-thumb.jpg" }))), tenSnow);
    EXPECT_EQ(ids(PaintedWallpapers::available(
                  "snow", filesPresent({ "w6-himalaya.png", "w6-himalaya-thumb.jpg" }))),
        snowIDs);
    // Pictures that are not optional stay listed even when the predicate reports no files at all.
    EXPECT_EQ(PaintedWallpapers::available("rain", filesPresent({})).size(), 3u);
}

TEST(PaintedWallpapers, ThumbnailIsNotAskedForWhenThePictureIsMissing)
{
    std::vector<std::string> asked;
    const kelvara::FileExists recording = [&asked](const std::string& name) {
        asked.push_back(name);
        return false;
    };
    PaintedWallpapers::available("snow", recording);
    // The exact one-element list proves two things: a missing picture ends the check before its
    // thumbnail is queried, and the ten other snow pictures cause no query.
    EXPECT_EQ(asked, std::vector<std::string> { "w6-himalaya.png" });
}

TEST(PaintedWallpaper, FileNames)
{
    const PaintedWallpaper& market = *PaintedWallpapers::wallpaper("w2-market");
    EXPECT_EQ(market.fileName(), "w2-market.png");
    EXPECT_EQ(market.thumbnailName(), "w2-market-thumb.jpg");
    EXPECT_EQ(market.previewName(), "w2-market-preview.png");
    EXPECT_FALSE(market.isDownload());
    EXPECT_FALSE(market.downloadFileName().has_value());
    EXPECT_FALSE(market.downloadURL().has_value());
    // The name carries the first 12 characters of the digest, so different content gets a
    // different file name. A shorter digest such as "abc" is used whole.
    EXPECT_EQ(downloadEntry().downloadFileName(), "l1-countryside-ba7816bf8f01.png");
    EXPECT_EQ(downloadEntry("abc").downloadFileName(), "l1-countryside-abc.png");
    EXPECT_TRUE(downloadEntry().isDownload());
}

// We host nothing: a build without a server gives no download address at all.
TEST(PaintedWallpaper, DownloadAddressNeedsAServer)
{
    // Removes a value inherited from the shell, so that downloadBase reports what the build itself
    // names.
    unsetenv("KELVARA_WALLPAPER_BASE");
    if (!PaintedWallpapers::downloadBase().empty())
        GTEST_SKIP() << "this build names a wallpaper server";
    EXPECT_FALSE(downloadEntry().downloadURL().has_value());
}

TEST(PaintedWallpaper, DownloadBaseCanBeReplacedButMustStayAValidHttpsAddress)
{
    ASSERT_EQ(setenv("KELVARA_WALLPAPER_BASE", "https://127.0.0.1:8443/wallpapers/", 1), 0);
    EXPECT_EQ(
        downloadEntry().downloadURL(), "https://127.0.0.1:8443/wallpapers/l1-countryside-ba7816bf8f01.png");
    // In turn: wrong scheme, empty host, a space in the host, and a local file. A bad override
    // must give no address, not fall back to the server named by the build.
    for (const char* bad : { "http://example.org/wallpapers/", "https:///wallpapers/",
             "https://a b/wallpapers/", "file:///tmp/wallpapers/" }) {
        ASSERT_EQ(setenv("KELVARA_WALLPAPER_BASE", bad, 1), 0);
        EXPECT_FALSE(downloadEntry().downloadURL().has_value()) << bad;
    }
    // The variable would otherwise stay set for later tests in the same process.
    unsetenv("KELVARA_WALLPAPER_BASE");
}

TEST(PaintedWallpaper, VerifyChecksLengthThenDigest)
{
    EXPECT_TRUE(downloadEntry().verify("abc"));
    // "abd" has the right length, so only the digest can reject it; the next three already differ
    // in length.
    EXPECT_FALSE(downloadEntry().verify("abd"));
    EXPECT_FALSE(downloadEntry().verify("ab"));
    EXPECT_FALSE(downloadEntry().verify("abcd"));
    EXPECT_FALSE(downloadEntry().verify(""));
    std::string upper = abcDigest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(downloadEntry(upper).verify("abc")); // digests are compared in lower case only
    // Without a known byte count nothing passes, even content whose digest matches.
    PaintedWallpaper noBytes = downloadEntry();
    noBytes.bytes.reset();
    EXPECT_FALSE(noBytes.verify("abc"));
    for (const PaintedWallpaper& entry : PaintedWallpapers::all())
        EXPECT_FALSE(entry.verify("abc")) << entry.id;
}

TEST(PaintedWallpaper, MegabytesRoundHalfAwayFromZeroAndAreAtLeastOne)
{
    struct Case {
        std::optional<std::int64_t> bytes;
        int expected;
    };
    // 2.499999 rounds to 2 and 2.5 to 3, where rounding half to even would give 2. 0.4 would round
    // to 0 and is raised to 1, as are zero and an unknown size.
    const Case cases[] = { { 2'499'999, 2 }, { 2'500'000, 3 }, { 400'000, 1 }, { 0, 1 }, { std::nullopt, 1 },
        { 1'500'000, 2 } };
    for (const Case& c : cases) {
        PaintedWallpaper entry = downloadEntry();
        entry.bytes = c.bytes;
        EXPECT_EQ(entry.megabytes(), c.expected);
    }
}

TEST(PaintedWallpaper, DecemberVariantOnlyInDecemberWhenWantedAndPresent)
{
    const PaintedWallpaper& rooftop = *PaintedWallpapers::wallpaper("w1-rooftop");
    const auto present = filesPresent({ "w1-rooftop-december.png" });
    // All three conditions hold here; each of the next three lines breaks one of them and gets the
    // plain picture.
    EXPECT_EQ(rooftop.seasonalFileName(12, true, present), "w1-rooftop-december.png");
    EXPECT_EQ(rooftop.seasonalFileName(11, true, present), "w1-rooftop.png");
    EXPECT_EQ(rooftop.seasonalFileName(12, false, present), "w1-rooftop.png");
    EXPECT_EQ(rooftop.seasonalFileName(12, true, filesPresent({})), "w1-rooftop.png");
    const PaintedWallpaper& market = *PaintedWallpapers::wallpaper("w2-market");
    // The predicate claims that every file exists, so the plain name can only come from the entry
    // having no December variant.
    EXPECT_EQ(market.seasonalFileName(12, true, [](const std::string&) { return true; }), "w2-market.png");
}
