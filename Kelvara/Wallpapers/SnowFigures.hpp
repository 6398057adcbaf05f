#pragma once
// The people, animals and things the snow paintings put in their scenes. Each faces left (the light
// comes from the upper left), stands on `groundY` at `x` and is `size` units tall unless noted; none
// takes a random draw, so adding one to a scene leaves the rest of its draws alone.

#include "Kelvara/Wallpapers/Painter.hpp"

namespace kelvara::app::snowscenery {

struct Outfit {
    Rgb coat;
    Rgb hat;
    Rgb scarf;
};

// A child in a winter coat, standing.
void child(Painter& p, double x, double groundY, double size, const Outfit& outfit);
// A child sitting on a sled that points left down a slope of `tilt` radians (positive tips the
// front down); `size` is the sitting child's height.
void sledder(Painter& p, double x, double groundY, double size, double tilt, const Outfit& outfit);
// A child lying on its back making a snow angel, head away from the viewer, seen at the field's slant.
void lyingChild(Painter& p, double x, double y, double size, const Outfit& outfit);
// The hollow a snow angel leaves, head away from the viewer, seen at the field's slant; `size` is
// its length.
void snowAngel(Painter& p, double x, double y, double size);
// A snowman with a top hat, scarf and carrot.
void snowman(Painter& p, double x, double groundY, double size, Rgb scarf);
// A sitting fox with its tail round its feet.
void sittingFox(Painter& p, double x, double groundY, double size);
// A five-pointed star.
void star(Painter& p, QPointF centre, double radius, Rgb rgb);

} // namespace kelvara::app::snowscenery
