#pragma once

#include "Engine/Core/Vec2.hpp"

#include <optional>
#include <vector>

namespace kelvara {

// One flake over a moving card, in the card's points from its top-left corner.
struct SnowCardFlake {
    double x = 0;
    double y = 0;
    double radius = 0;
    double alpha = 0;
    bool soft = false; // a soft glow instead of a hard disc

    bool operator==(const SnowCardFlake&) const = default;
};

// A night-sky star: centre as fractions of the picture's width and height, size as a fraction of its
// width.
struct SnowCardStar {
    double x = 0;
    double y = 0;
    double size = 0;

    bool operator==(const SnowCardStar&) const = default;
};

// An ellipse as fractions of the picture: centre x of its width, centre y of its height, half-width of
// its width, half-height of its height.
struct SnowCardEllipse {
    double centerX = 0;
    double centerY = 0;
    double halfWidth = 0;
    double halfHeight = 0;
};

struct SnowCardRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const SnowCardRect&) const = default;
};

// A moving card is a six-second loop in which every moving value is a pure function of the time t in
// seconds, so t and t + 6 look the same and the preview matches the exported video.
namespace SnowCardLoop {

inline constexpr double duration = 6.0;
inline constexpr int fps = 30;
inline constexpr int frameCount = 180;
inline constexpr int flakeCount = 120;
inline constexpr SnowCardEllipse globe = { 0.496, 0.429, 0.4, 0.209 };

// fract(t / 6): where in the loop t falls, in [0, 1).
double phase(double t);

// Replaces the contents with the 120 flakes at time t on a card of the given size in points: 64 small,
// 38 middle, 18 large (soft). Reuses the array's storage.
void fillFlakes(std::vector<SnowCardFlake>& flakes, double t, double width, double height);

// The 15 stars of the night-sky card.
const std::vector<SnowCardStar>& stars();

// Brightness 0-1 of star `index` at time t.
double twinkle(int index, double t);

// The pulse 0-1 of the picture's warm lights.
double light(double t);

// How far the glass glint has swept (0-1) between 1.2 s and 2.6 s into each loop; none otherwise.
std::optional<double> glint(double t);

// How strongly a pixel of colour (red, green, blue), each 0-1, counts as a warm light, 0-1.
double warmLight(double red, double green, double blue);

} // namespace SnowCardLoop

enum class SnowCardAlign { center, top };

// Placing a picture so that it covers the whole card.
namespace SnowCardFit {

// The rectangle that covers the target keeping the content's aspect, centred (or at the top); the
// whole target when the content has no area.
SnowCardRect aspectFill(
    SnowCardAlign align, double contentWidth, double contentHeight, double targetWidth, double targetHeight);

// Where the content point at fractions (u, v) lands when placed by `aspectFill`.
Vec2 point(SnowCardAlign align, double u, double v, double contentWidth, double contentHeight,
    double targetWidth, double targetHeight);

} // namespace SnowCardFit
} // namespace kelvara
