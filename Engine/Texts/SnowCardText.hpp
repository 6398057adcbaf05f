#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The card's face; `nightSky` moves stars and `snowGlobe` a glint on its glass.
enum class SnowCardDesign { windowSnow, kraft, nightSky, snowGlobe };

// The card's shape: `square` 1080 × 1080 pixels, `story` 1080 × 1920.
enum class SnowCardSize { square, story };

struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

namespace SnowCardDesigns {
inline constexpr std::array<SnowCardDesign, 4> allCases = { SnowCardDesign::windowSnow, SnowCardDesign::kraft,
    SnowCardDesign::nightSky, SnowCardDesign::snowGlobe };
const char* toString(SnowCardDesign design);
std::optional<SnowCardDesign> fromString(std::string_view text);
} // namespace SnowCardDesigns

namespace SnowCardSizes {
inline constexpr std::array<SnowCardSize, 2> allCases = { SnowCardSize::square, SnowCardSize::story };
const char* toString(SnowCardSize size);
std::optional<SnowCardSize> fromString(std::string_view text);
PixelSize pixels(SnowCardSize size);
} // namespace SnowCardSizes

// The words printed on a card.
struct SnowCardWords {
    std::optional<std::string> greeting; // "Dear " + name + ","
    std::optional<std::string> toName;
    std::string message; // never empty
    std::optional<std::string> signOff; // "With love, " + sender

    bool operator==(const SnowCardWords&) const = default;
};

// How the user's words become a card, a file name and an e-mail. Limits count user-perceived
// characters. Text is UTF-8.
namespace SnowCardText {

inline constexpr int toLimit = 24;
inline constexpr int messageLimit = 120;
inline constexpr int fromLimit = 24;

// Line breaks become spaces ("\r\n" as one), then the text is cut to `limit` characters.
std::string clean(std::string_view text, int limit);

SnowCardWords compose(std::string_view to, std::string_view message, std::string_view from);

// "Snow card for <name>.<extension>", or "Snow card.<extension>" when no usable name is left. Characters
// that file systems or file managers mishandle become spaces; the whole name stays within 255 bytes.
std::string fileName(std::string_view to, std::string_view fileExtension);

// Every message idea of the card-idea stock, group after group.
std::vector<std::string> ideas();

std::string subject(std::string_view from);
std::string body(std::string_view to, std::string_view from);

} // namespace SnowCardText
} // namespace kelvara
