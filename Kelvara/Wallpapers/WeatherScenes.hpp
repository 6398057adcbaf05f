#pragma once
// The catalogue's paintings for the other weathers, one function per scene, in the look of the snow
// paintings and built from the same pieces.

namespace kelvara::app {
class Painter;
} // namespace kelvara::app

namespace kelvara::app::weatherscenes {

// Fireworks over towns and water.
void oldTown(Painter& p);
void holidayCity(Painter& p);
void riverside(Painter& p);

// Rain on shops and streets.
void cornerShop(Painter& p);
void umbrellaAvenue(Painter& p);
void busStop(Painter& p);

// Blossom round temples.
void templeStroll(Painter& p);
void templeGarden(Painter& p);
void pagodaFuji(Painter& p);

// Autumn in the country and in town.
void countryRoad(Painter& p);
void mistyVillage(Painter& p);
void tramStreet(Painter& p);

} // namespace kelvara::app::weatherscenes
