/*
 * Holds the catalogue of painted wallpapers and answers which picture, file name or download
 * address belongs to an entry. The groups per effect are joined once into a single list, and the
 * lookups by id and effect search it in order. A download address is built from the base, the id
 * and part of the digest, and is given out only if it passes the https check. Downloaded data
 * counts as genuine only when both its size and its SHA-256 digest match the entry.
 */
#include "Engine/Rules/PaintedWallpaper.hpp"

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvara {

namespace {

// We host nothing: the build names a server (KELVARA_WALLPAPER_BASE_URL) or there is none.
#ifndef KELVARA_WALLPAPER_BASE_URL
#define KELVARA_WALLPAPER_BASE_URL ""
#endif
constexpr const char* defaultDownloadBase = KELVARA_WALLPAPER_BASE_URL;
// The desktops here read PNG; few decode HEIC.
constexpr const char* pictureExtension = ".png";
// Part of the digest goes into the file name, so a picture with changed contents gets a new name.
constexpr std::size_t downloadDigestDigits = 12;

// Fills the record by position, so the order here must follow the order of its fields.
PaintedWallpaper picture(const char* id, const char* name, const char* effect, bool isOptional = false,
    std::optional<std::string> decemberID = std::nullopt)
{
    return PaintedWallpaper { id, name, effect, std::move(decemberID), isOptional, std::nullopt,
        std::nullopt };
}

// Order matters: firstID returns the first entry of an effect, here w1-rooftop. The optional
// picture is offered by available only when its files are there.
const std::vector<PaintedWallpaper>& snowGroup()
{
    static const std::vector<PaintedWallpaper> group {
        picture("w1-rooftop", "Rooftop Chimney", "snow", false, "w1-rooftop-december"),
        picture("w2-market", "Christmas Market", "snow"),
        picture("w3-village", "Alpine Village", "snow"),
        picture("w4-cabin", "Red Cabin", "snow"),
        picture("w5-forest", "Forest Deer", "snow"),
        picture("w7-dusk-cabin", "Golden Dusk Cabin", "snow"),
        picture("w8-glow-snowman", "Glowing Snowman", "snow"),
        picture("w9-sledding", "Sledding Hill", "snow"),
        picture("w10-snow-angels", "Snow Angels", "snow"),
        picture("w11-snowfield", "Two in the Snow", "snow"),
        picture("w6-himalaya", "Himalayan Town", "snow", true),
    };
    return group;
}

// The other weathers' pictures are painted at build time like the snow ones and ship with the
// application, so they carry no digest and no download address.
const std::vector<PaintedWallpaper>& leavesGroup()
{
    static const std::vector<PaintedWallpaper> group {
        picture("l1-countryside", "Countryside Road", "leaves"),
        picture("l2-village", "Misty Village", "leaves"),
        picture("l3-tram", "Rainy Tram Street", "leaves"),
    };
    return group;
}

const std::vector<PaintedWallpaper>& fireworksGroup()
{
    static const std::vector<PaintedWallpaper> group {
        picture("f1-oldtown", "Old Town Christmas", "fireworks"),
        picture("f2-city", "Holiday City", "fireworks"),
        picture("f3-riverside", "Riverside Skyline", "fireworks"),
    };
    return group;
}

const std::vector<PaintedWallpaper>& sakuraGroup()
{
    static const std::vector<PaintedWallpaper> group {
        picture("s1-stroll", "Temple Stroll", "sakura"),
        picture("s2-temple", "Temple Garden", "sakura"),
        picture("s3-fuji", "Pagoda & Fuji", "sakura"),
    };
    return group;
}

const std::vector<PaintedWallpaper>& rainGroup()
{
    static const std::vector<PaintedWallpaper> group {
        picture("r1-shop", "Forest Corner Shop", "rain"),
        picture("r2-avenue", "Umbrella Avenue", "rain"),
        picture("r3-busstop", "Rainy Bus Stop", "rain"),
    };
    return group;
}

// An absolute https address with a host and nothing that would need escaping.
bool isValidHttpsAddress(const std::string& text)
{
    constexpr std::string_view scheme = "https://";
    if (text.compare(0, scheme.size(), scheme) != 0)
        return false;
    // The search starts behind the scheme, whose own slashes would otherwise be found. A slash
    // right there means an empty host.
    const std::size_t hostEnd = text.find('/', scheme.size());
    const std::size_t hostLength = (hostEnd == std::string::npos ? text.size() : hostEnd) - scheme.size();
    if (hostLength == 0)
        return false;
    for (char c : text) {
        // Read as unsigned, the bytes of non-ASCII letters are 0x80 or more and are refused, along
        // with the space and control characters.
        const auto code = static_cast<unsigned char>(c);
        if (code <= 0x20 || code >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^'
            || c == '`' || c == '{' || c == '|' || c == '}')
            return false;
    }
    return true;
}

std::string lowerHex(const unsigned char* digest, unsigned int length)
{
    std::string text;
    text.reserve(length * 2);
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The padding keeps a leading zero, so byte 10 becomes "0a" and the text is always twice
        // as long as the digest. The buffer holds the two digits and the terminator.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

} // namespace

std::string PaintedWallpaper::fileName() const
{
    return id + pictureExtension;
}
std::string PaintedWallpaper::thumbnailName() const
{
    return id + "-thumb.jpg";
}
std::string PaintedWallpaper::previewName() const
{
    return id + "-preview" + pictureExtension;
}

std::optional<std::string> PaintedWallpaper::downloadFileName() const
{
    if (!sha256)
        return std::nullopt;
    return id + "-" + sha256->substr(0, downloadDigestDigits) + pictureExtension;
}

std::optional<std::string> PaintedWallpaper::downloadURL() const
{
    const std::optional<std::string> file = downloadFileName();
    if (!file)
        return std::nullopt;
    // The two parts are joined without a separator, so the base has to end in a slash itself.
    std::string address = PaintedWallpapers::downloadBase() + *file;
    if (!isValidHttpsAddress(address))
        return std::nullopt;
    return address;
}

int PaintedWallpaper::megabytes() const
{
    // Decimal megabytes, at least 1: 2,600,000 bytes give 3, while 400,000 bytes or an unknown
    // size give 1.
    const double size = bytes ? static_cast<double>(*bytes) / 1'000'000.0 : 0.0;
    const double rounded = std::round(size);
    return rounded < 1.0 ? 1 : static_cast<int>(rounded);
}

bool PaintedWallpaper::verify(std::string_view data) const
{
    // Without both a digest and a size there is nothing to check against, so the data is refused.
    if (!sha256 || !bytes)
        return false;
    // The cheap size test comes first and spares hashing data of the wrong length.
    if (static_cast<std::int64_t>(data.size()) != *bytes)
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return false;
    // The comparison is exact, so the entry's digest must be written in lower-case hex.
    return lowerHex(digest, length) == *sha256;
}

std::string PaintedWallpaper::seasonalFileName(int month, bool december, const FileExists& exists) const
{
    // The December picture needs both the month and the flag, and its file must exist. An empty
    // callback is never called and leads to the ordinary picture.
    if (month == 12 && december && decemberID && exists && exists(*decemberID + pictureExtension))
        return *decemberID + pictureExtension;
    return fileName();
}

namespace PaintedWallpapers {

const std::vector<PaintedWallpaper>& all()
{
    // Built on the first call and kept until the program ends, which is what lets wallpaper hand
    // out pointers into it.
    static const std::vector<PaintedWallpaper> catalogue = [] {
        std::vector<PaintedWallpaper> joined;
        for (const auto* group :
            { &snowGroup(), &leavesGroup(), &fireworksGroup(), &sakuraGroup(), &rainGroup() })
            joined.insert(joined.end(), group->begin(), group->end());
        return joined;
    }();
    return catalogue;
}

// The pointer refers to the shared catalogue, so the caller must not free it; an unknown id gives
// null.
const PaintedWallpaper* wallpaper(std::string_view id)
{
    for (const PaintedWallpaper& entry : all()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::vector<PaintedWallpaper> forEffect(std::string_view effect)
{
    std::vector<PaintedWallpaper> entries;
    for (const PaintedWallpaper& entry : all()) {
        if (entry.effect == effect)
            entries.push_back(entry);
    }
    return entries;
}

std::optional<std::string> firstID(std::string_view effect)
{
    for (const PaintedWallpaper& entry : all()) {
        if (entry.effect == effect)
            return entry.id;
    }
    return std::nullopt;
}

std::vector<PaintedWallpaper> available(std::string_view effect, const FileExists& exists)
{
    std::vector<PaintedWallpaper> entries;
    for (const PaintedWallpaper& entry : all()) {
        if (entry.effect != effect)
            continue;
        // An optional picture needs both its full file and its thumbnail, and is left out when
        // there is no callback to ask. The others are listed without looking for their files.
        if (entry.isOptional && !(exists && exists(entry.fileName()) && exists(entry.thumbnailName())))
            continue;
        entries.push_back(entry);
    }
    return entries;
}

std::string downloadBase()
{
    // Read anew on each call, so the environment can replace the built-in base at run time; a
    // variable set to nothing counts as unset.
    const char* override = std::getenv("KELVARA_WALLPAPER_BASE");
    if (override != nullptr && *override != '\0')
        return override;
    return defaultDownloadBase;
}

} // namespace PaintedWallpapers

} // namespace kelvara
