#pragma once
// The pieces the other weathers' catalogue paintings share with each other: fireworks, rain and wet
// streets, lamps, umbrellas, trams and the buildings of a temple garden. Like the snow pieces they
// face left, stand on `groundY` and take no random draw unless noted.

#include "Kelvara/Wallpapers/Painter.hpp"
#include "Kelvara/Wallpapers/SnowFigures.hpp"

#include <span>

namespace kelvara::app::snowscenery {

// A firework burst: rays of sparks drooping at their ends round a soft glow.
void burst(Painter& p, QPointF centre, double radius, Rgb rgb, double alpha = 1);
// Bursts at fixed places with their glow on the sky; `mirrorY`, when above zero, also paints each one
// faintly reflected about that line (the caller clips it to the water).
struct Burst {
    double x; // share of the width
    double y;
    double radius;
    Rgb rgb;
};
void bursts(Painter& p, std::span<const Burst> list, double mirrorY = 0);

// Slanted streaks of rain over the whole width down to maxY; five draws each.
void rain(Painter& p, double c, double maxY, Rgb rgb);
// Broken light on a wet surface below a light at x, from y down `length`; three draws per streak.
void wetReflection(Painter& p, double x, double y, double length, Rgb rgb, double alpha);

// A street lamp `height` tall with its warm glow.
void streetLamp(Painter& p, double x, double groundY, double height);
// A walker under an umbrella.
void umbrellaWalker(Painter& p, double x, double groundY, double size, const Outfit& outfit, Rgb umbrella);

// Round trees in a row across the width; per tree a place, then a size.
struct TreeLine {
    double c;
    double smallest;
    double largest;
    std::span<const Rgb> palette;
    Rgb trunk;
    double groundY;
};
void treeLine(Painter& p, const TreeLine& line);

// Windowed towers from edge to edge; per tower a width, a height, then a draw per window.
void towers(Painter& p, double groundY, double highest, Rgb rgb, double litChance);

// A tram or bus `width` long with lit windows; the tram reaches up to its wire at wireY.
void tram(Painter& p, double x, double groundY, double width, Rgb body, double wireY);

// A temple hall with a sweeping roof; `width` across its walls.
void templeHall(Painter& p, double x, double groundY, double width);
// A five-storey pagoda `height` tall.
void pagoda(Painter& p, double x, double groundY, double height);
// A red gate of two posts and two beams.
void torii(Painter& p, double x, double groundY, double height);
// A paper lantern with its glow.
void lantern(Painter& p, QPointF centre, double size);

// Falling petals or leaves, small ellipses in the palette; five draws each.
void drift(Painter& p, double c, double minY, double maxY, std::span<const Rgb> palette, double size);

} // namespace kelvara::app::snowscenery
