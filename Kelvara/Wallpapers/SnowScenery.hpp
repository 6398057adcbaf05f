#pragma once
// The pieces the catalogue's snow paintings share: the art palette, frosted firs, snowy slopes,
// houses, deer and falling flakes, all drawn with the painter's steps and its generator.

#include "Kelvara/Wallpapers/Painter.hpp"

namespace kelvara::app::snowscenery {

inline constexpr Rgb snow = 0xffffff;
inline constexpr Rgb snowShade = 0xd6e2f0;
inline constexpr Rgb deepShade = 0xa9bcd4;
inline constexpr Rgb ice = 0xdbe8ff;
inline constexpr Rgb red = 0xc62f3e;
inline constexpr Rgb deepRed = 0x8c1d2b;
inline constexpr Rgb gold = 0xf2c14e;
inline constexpr Rgb deepGold = 0xb8862b;
inline constexpr Rgb pine = 0x2e6b4e;
inline constexpr Rgb deepPine = 0x1e4736;
inline constexpr Rgb wood = 0x8a5a3b;
inline constexpr Rgb warmLight = 0xffd98a;

// A fir with frost on its tiers.
void snowyFir(Painter& p, double x, double baseY, double t, Rgb green);

// A snowy slope: a ridge in the shade colour with a lighter ridge just above it.
void snowField(Painter& p, double f, double k, double amp, double base, Rgb light, Rgb shade);

// A pitched roof from `left` to `right` with its eaves at eaveY, laden with snow (or, away from
// winter, lit along its edge in `cap`).
void snowyRoof(Painter& p, double left, double right, double eaveY, double ridgeY, Rgb rgb, Rgb cap = snow);

struct House {
    double x; // left edge
    double groundY;
    double width;
    double height; // of the walls
    Rgb wall;
    Rgb roof;
    bool chimney;
    Rgb cap = snow; // the roof's top: snow, or a light tone of the roof in the other weathers
};

// A house with a snow-laden roof and lit windows; the roof overhangs the walls by a tenth.
void house(Painter& p, const House& h);

// Flakes over the whole width down to maxY; four draws each.
void fallingSnow(Painter& p, double c, double maxY);

// A standing deer facing left, `size` about its body length.
void deer(Painter& p, double x, double groundY, double size, Rgb colour);

} // namespace kelvara::app::snowscenery
