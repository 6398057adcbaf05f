// Paintings of fireworks and of rain.
#include "Kelvara/Wallpapers/WeatherScenes.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"
#include "Kelvara/Wallpapers/WeatherScenery.hpp"

#include <array>

namespace kelvara::app::weatherscenes {

using namespace snowscenery;

namespace {

constexpr Rgb rose = 0xff7a8a;
constexpr Rgb mint = 0x7fd1a0;
constexpr Rgb violet = 0xb99cff;
constexpr Rgb rainGrey = 0xd8e4f0;

constexpr std::array<Outfit, 4> outfits { Outfit { red, gold, pine }, Outfit { pine, red, snow },
    Outfit { 0x4a6fa5, deepGold, red }, Outfit { 0x7a4a8c, snow, gold } };

// Wet paving: a dark gradient with a few long highlights.
void wetGround(Painter& p, double top, Rgb near, Rgb far)
{
    // Covers the full width from `top` down, so call it before painting anything that stands on
    // the ground or reflects in it.
    const QRectF ground(0, top, p.W, Painter::H - top);
    // The far colour goes at the top edge and the near one at the bottom, the reverse of the
    // parameter order.
    p.verticalGradient(ground, far, near, top, Painter::H);
    for (int i = 0, n = p.count(40); i < n; ++i) {
        // Separate statements fix the order of these calls, which C++ leaves open between function
        // arguments.
        const double x = p.r(0, p.W);
        const double y = p.r(top + 10, Painter::H);
        const double w = p.r(40, 160);
        p.fill(QRectF(x, y, w, 1.5), rainGrey, 0.12);
    }
}

} // namespace

void oldTown(Painter& p)
{
    p.sky({ { 0, 0x0a0c2a }, { 0.6, 0x231e4e }, { 1, 0x4a3566 } });
    p.stars(120, true, 400, 0.6);
    constexpr std::array<Burst, 5> sky { Burst { 0.2, 220, 120, gold }, Burst { 0.46, 150, 150, rose },
        Burst { 0.7, 250, 110, mint }, Burst { 0.88, 140, 90, ice }, Burst { 0.34, 360, 70, violet } };
    bursts(p, sky);
    p.band(520, 200, 0xffc9a0, 0.12);
    constexpr std::array<Rgb, 5> walls { 0xb86a4a, 0xc9a27a, 0x9c5b3b, 0xd9b48a, 0x7d5a8c };
    // Houses are laid side by side until x passes the right edge; the first starts 30 outside the
    // left one. The width must stay positive or the loop would not end.
    for (double x = -30; x < p.W;) {
        const double w = p.r(90, 140);
        const Rgb wall = p.pick(walls);
        house(p, { x, 790, w, 1.35 * w, wall, 0x4a2e28, p.u() < 0.5 });
        x += w + p.r(4, 14);
    }
    // Lies behind the tree, while the second field at 910 is painted after it and covers the
    // ground around its foot.
    snowField(p, 0.004, 2, 6, 800, snowShade, deepShade);
    const double tx = 0.56 * p.W;
    snowyFir(p, tx, 900, 250, pine);
    constexpr std::array<Rgb, 3> baubles { red, gold, ice };
    for (int i = 0; i < 18; ++i) {
        const double y = p.r(680, 880);
        // Baubles spread wider the lower they hang, following the fir, whose tip is at 900 - 250 =
        // 650. At y = 680 the reach is 10.2, at 880 it is 78.2; the factor 0.8 keeps them inside
        // the branches.
        const double reach = 0.34 * (y - 650);
        const double bx = tx + p.r(-0.8, 0.8) * reach;
        p.disc({ bx, y }, 9, p.pick(baubles));
    }
    // Painted after the tree and baubles, centred 2 above the tip.
    star(p, { tx, 648 }, 20, gold);
    snowField(p, 0.007, 4, 8, 910, snow, snowShade);
    child(p, 0.3 * p.W, 930, 90, outfits[0]);
    child(p, 0.36 * p.W, 934, 70, outfits[3]);
    fallingSnow(p, 60, 956);
}

void holidayCity(Painter& p)
{
    p.sky({ { 0, 0x070b22 }, { 0.55, 0x18183f }, { 1, 0x3a2450 } });
    p.stars(90, true, 300, 0.5);
    constexpr std::array<Burst, 6> sky { Burst { 0.14, 180, 100, rose }, Burst { 0.32, 110, 130, gold },
        Burst { 0.52, 210, 160, ice }, Burst { 0.72, 120, 120, mint }, Burst { 0.9, 230, 100, gold },
        Burst { 0.62, 330, 70, rose } };
    bursts(p, sky);
    // The far towers come first, then the haze, then a darker and lower row, which gives the
    // skyline its depth.
    towers(p, 820, 420, 0x241f45, 0.22);
    p.band(640, 220, 0xffb48a, 0.1);
    towers(p, 860, 300, 0x15132c, 0.35);
    // Starts at 860, the same height as the near towers, so the paving meets their feet.
    wetGround(p, 860, 0x0c0b1a, 0x2a2440);
    for (int i = 0; i < 9; ++i) {
        // Half a step in from the edge, so the nine lamps sit evenly: the first at 1/18 of the
        // width, the last at 17/18.
        const double x = (i + 0.5) * p.W / 9;
        streetLamp(p, x, 880, 110);
        wetReflection(p, x, 884, 70, warmLight, 0.5);
    }
}

void riverside(Painter& p)
{
    p.sky({ { 0, 0x050a1e }, { 0.6, 0x14204a }, { 1, 0x2e3a6a } });
    p.stars(140, true, 380, 0.6);
    constexpr double shore = 640;
    // Kept in one array because it is painted twice, in the sky and again with `shore` for the
    // water; the reflection thus matches the fireworks.
    constexpr std::array<Burst, 5> sky { Burst { 0.18, 200, 110, gold }, Burst { 0.4, 130, 140, rose },
        Burst { 0.6, 220, 120, ice }, Burst { 0.8, 150, 130, mint }, Burst { 0.94, 300, 70, violet } };
    bursts(p, sky);
    towers(p, shore, 320, 0x1d2448, 0.3);
    p.fill(QRectF(0, shore - 20, p.W, 20), 0x141a33);
    const QRectF water(0, shore, p.W, Painter::H - shore);
    p.g.save();
    // Holds the reflected bursts and the ripples below the shore. It has to be lifted before the
    // bridge, which rises above that line.
    p.g.setClipRect(water);
    p.verticalGradient(water, 0x1a2650, 0x060a1c, shore, Painter::H);
    bursts(p, sky, shore);
    for (int i = 0, n = p.count(90); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double y = p.r(shore + 6, Painter::H);
        const double w = p.r(30, 140);
        const double alpha = p.r(0.05, 0.2);
        p.fill(QRectF(x, y, w, 1.4), 0xc8d4ff, alpha);
    }
    p.g.restore();
    // A stone bridge on the left with its lamps.
    const double bridgeTop = shore - 60;
    p.fill(QRectF(-10, bridgeTop, 0.34 * p.W, 18), 0x3a3550);
    for (int i = 0; i < 3; ++i) {
        const double cx = (0.06 + 0.1 * i) * p.W;
        // The piers start under the deck, at 598, and are 60 high, so they end at 658, 18 below
        // the shore line and standing in the water.
        p.fill(QRectF(cx - 14, bridgeTop + 18, 28, shore - bridgeTop), 0x3a3550);
        streetLamp(p, cx, bridgeTop, 40);
    }
    p.fill(QRectF(0, Painter::H - 60, p.W, 60), 0x0b0f1e);
    // The feet are 20 below the top of the dark bank, so the children stand on it, not at its rim.
    child(p, 0.7 * p.W, Painter::H - 40, 110, outfits[2]);
    child(p, 0.76 * p.W, Painter::H - 40, 84, outfits[1]);
}

void cornerShop(Painter& p)
{
    p.sky({ { 0, 0x3a4650 }, { 0.6, 0x59666e }, { 1, 0x7c8a8e } });
    p.ridge(0.004, 1, 40, 560, 0x4b585e);
    p.band(480, 200, 0xcfd8dc, 0.18);
    for (int i = 0, n = p.count(28); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(120, 220);
        // Trees follow a wavy ground line: a ridge height of 0 puts the foot at 740, a height of 1
        // at 726.
        p.fir(x, 740 - 14 * Painter::ridgeHeight(x, 0.006, 3), t, 0x2c3d38);
    }
    p.band(660, 120, 0xcfd8dc, 0.16);
    // The shop: a timber front with a big lit window under a striped awning.
    const double sx = 0.42 * p.W;
    const double w = 420;
    house(p, { sx, 800, w, 230, 0x8a5a3b, 0x4a2e28, true, 0x6b4a3e });
    // The window, door, awning and sign are placed from sx, so the shop front moves as a whole
    // when sx changes.
    const QRectF shopWindow(sx + 40, 640, 220, 120);
    // Painted before the window, whose solid colour then stays clear on top of the glow.
    p.glow(shopWindow.center(), 260, warmLight, 0.4);
    p.fill(shopWindow, 0xffcf7a);
    p.fill(QRectF(sx + 300, 660, 70, 140), 0x5a3a2a);
    p.fill(QRectF(sx + 312, 676, 46, 50), 0xffcf7a, 0.9);
    // Eight stripes of 32 reach from sx + 20 to sx + 276, past both sides of the window, and end 4
    // above it.
    for (int i = 0; i < 8; ++i)
        p.fill(QRectF(sx + 20 + i * 32, 610, 32, 26), i % 2 == 0 ? red : snow);
    p.fill(QRectF(sx + 120, 582, 180, 24), 0x2e3340);
    streetLamp(p, sx - 60, 800, 170);
    // Comes after the shop, whose foot is also at 800, and before the reflections, which start 4
    // lower.
    wetGround(p, 800, 0x1c2428, 0x3a4548);
    wetReflection(p, shopWindow.center().x(), 804, 140, warmLight, 0.55);
    wetReflection(p, sx - 60, 804, 110, warmLight, 0.5);
    umbrellaWalker(p, sx + 540, 870, 130, outfits[1], red);
    rain(p, 700, Painter::H, rainGrey);
}

void umbrellaAvenue(Painter& p)
{
    p.sky({ { 0, 0x2e3a55 }, { 0.6, 0x4c5a78 }, { 1, 0x76809a } });
    constexpr std::array<Rgb, 4> walls { 0x8e7a6a, 0xa68f78, 0x6f6a7a, 0x9a6a5a };
    // Works like the row of houses in oldTown, with gaps from 0 to 10.
    for (double x = -20; x < p.W;) {
        const double w = p.r(110, 170);
        const Rgb wall = p.pick(walls);
        house(p, { x, 720, w, 1.3 * w, wall, 0x3d3a48, p.u() < 0.4, 0x6a6878 });
        x += w + p.r(0, 10);
    }
    p.band(600, 160, 0xc8d0e0, 0.2);
    constexpr std::array<Rgb, 3> greens { 0x3f6b4a, 0x4f7d52, 0x2e5a40 };
    treeLine(p, { 9, 110, 150, greens, 0x3b2a22, 760 });
    wetGround(p, 760, 0x1a2030, 0x3c465c);
    for (int i = 0; i < 5; ++i) {
        const double x = (i + 0.5) * p.W / 5;
        streetLamp(p, x, 780, 170);
        wetReflection(p, x, 784, 150, warmLight, 0.5);
    }
    constexpr std::array<Rgb, 5> umbrellas { red, gold, 0x4a6fa5, pine, 0xe0708a };
    for (int i = 0; i < 7; ++i) {
        const double x = (0.07 + 0.135 * i) * p.W;
        // The row number i % 3 sets both place and size: 830 with 100, 870 with 114, 910 with 128.
        // Lower walkers are larger and look nearer.
        const double ground = 830 + 40 * (i % 3);
        const double size = 100 + 14 * (i % 3);
        // Five umbrellas and four outfits wrap at different points, so the seven walkers all
        // differ: the fifth wears the first outfit again but under another umbrella.
        const Rgb umbrella = umbrellas[static_cast<std::size_t>(i) % umbrellas.size()];
        umbrellaWalker(p, x, ground, size, outfits[static_cast<std::size_t>(i) % outfits.size()], umbrella);
        // Takes the umbrella's own colour, so change both together.
        wetReflection(p, x, ground + 4, 60, umbrella, 0.35);
    }
    rain(p, 800, Painter::H, rainGrey);
}

void busStop(Painter& p)
{
    p.sky({ { 0, 0x1e2838 }, { 0.6, 0x3a4658 }, { 1, 0x5e6878 } });
    towers(p, 700, 300, 0x2c3444, 0.18);
    p.band(560, 200, 0xb8c4d4, 0.18);
    wetGround(p, 760, 0x141a24, 0x343e4e);
    // Painted over the upper edge of the wet road; the shelter's posts end at 746, on this strip.
    p.fill(QRectF(0, 740, p.W, 22), 0x59636f);
    // The shelter: a roof on two posts, glass panes, a lit sign and a bench.
    const double sx = 0.56 * p.W;
    const double w = 360;
    p.fill(QRectF(sx, 560, w, 16), 0x2e3340);
    // The right post starts at w - 14 and is 8 wide, leaving 6 free at the roof's end, as on the
    // left.
    for (const double px : { sx + 6, sx + w - 14 })
        p.fill(QRectF(px, 576, 8, 170), 0x2e3340);
    // Mostly transparent, so the skyline behind still shows through the panes.
    p.fill(QRectF(sx + 14, 590, w - 28, 130), ice, 0.2);
    p.glow({ sx + w - 60, 620 }, 120, 0xdbe8ff, 0.35);
    p.fill(QRectF(sx + w - 100, 590, 80, 110), 0xeef4ff, 0.9);
    p.fill(QRectF(sx + 60, 690, 160, 10), wood);
    p.disc({ sx - 30, 580 }, 44, 0x4a6fa5);
    // The pole is 6 wide and starts 3 left of the disc's centre, which puts it in the middle.
    p.fill(QRectF(sx - 33, 600, 6, 150), 0x2e3340);
    streetLamp(p, 0.3 * p.W, 760, 200);
    wetReflection(p, 0.3 * p.W, 764, 160, warmLight, 0.5);
    umbrellaWalker(p, sx + 150, 760, 130, outfits[2], gold);
    // The bus comes in from the left, headlights first.
    tram(p, 0.04 * p.W, 880, 520, red, 0);
    // Placed 10 in from the left end of the bus and 4 below its base. The bus is drawn with the
    // tram function; tramStreet gives it the height of its wire, this scene has none and passes 0.
    wetReflection(p, 0.04 * p.W + 10, 884, 70, 0xfff1cc, 0.6);
    wetReflection(p, sx - 30, 764, 120, 0x4a6fa5, 0.3);
    rain(p, 800, Painter::H, rainGrey);
}

} // namespace kelvara::app::weatherscenes
