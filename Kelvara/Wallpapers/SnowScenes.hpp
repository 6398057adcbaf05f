#pragma once
// The catalogue's snow paintings, one function per scene, grouped in files by family.

namespace kelvara::app {
class Painter;
} // namespace kelvara::app

namespace kelvara::app::snowscenes {

// Towns and roofs.
void rooftop(Painter& p, bool december);
void village(Painter& p);
void market(Painter& p);

// Cabins and woods.
void cabin(Painter& p);
void forest(Painter& p);
void duskCabin(Painter& p);

// Play in the snow.
void glowingSnowman(Painter& p);
void sleddingHill(Painter& p);
void snowAngels(Painter& p);
void twoInTheSnow(Painter& p);

} // namespace kelvara::app::snowscenes
