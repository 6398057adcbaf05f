// Paintings of blossom time and of autumn.
#include "Kelvara/Wallpapers/WeatherScenes.hpp"

#include "Kelvara/Wallpapers/SnowScenery.hpp"
#include "Kelvara/Wallpapers/WeatherScenery.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app::weatherscenes {

using namespace snowscenery;

namespace {

constexpr std::array<Rgb, 4> blossoms { 0xf6c6d4, 0xf3a9bf, 0xfbe0e8, 0xeb98b2 };
constexpr Rgb blossomTrunk = 0x5a3a3e;
// The first three colours return in `fallen`; the orange one is for leaves on the trees only.
constexpr std::array<Rgb, 4> autumn { 0xc8412b, 0xe6b93a, 0xb86a2e, 0xd9772a };
constexpr Rgb bark = 0x4a2e22;
constexpr std::array<Rgb, 3> fallen { 0xc8412b, 0xe6b93a, 0xb86a2e };

constexpr std::array<Outfit, 3> outfits { Outfit { 0xe0708a, 0x4a6fa5, snow }, Outfit { 0x4a6fa5, red, gold },
    Outfit { 0x6f8f5a, gold, red } };

// A mountain with a snowy crown, its peak at (x, top), its foot `half` to each side at baseY.
void fuji(Painter& p, double x, double top, double half, double baseY)
{
    // The outline runs from the left foot over a flat top 0.18 * half wide to the right foot, the
    // two curves mirroring each other about x.
    QPainterPath hill;
    hill.moveTo(x - half, baseY);
    hill.cubicTo(
        x - 0.45 * half, baseY - 0.2 * (baseY - top), x - 0.2 * half, top + 10, x - 0.09 * half, top);
    hill.lineTo(x + 0.09 * half, top);
    hill.cubicTo(x + 0.2 * half, top + 10, x + 0.45 * half, baseY - 0.2 * (baseY - top), x + half, baseY);
    hill.closeSubpath();
    p.g.fillPath(hill, p.colour(0x6a7fa8));
    p.g.save();
    // The snow cap and the shade are drawn larger than the mountain; this clip trims both to its
    // outline, so they must come before the restore.
    p.g.setClipPath(hill);
    QPainterPath cap;
    // The snow line lies 32% of the way down: with top 190 and baseY 700 it is 190 + 0.32 * 510 =
    // 353.2.
    const double line = top + 0.32 * (baseY - top);
    cap.moveTo(x - half, top - 10);
    cap.lineTo(x + half, top - 10);
    cap.lineTo(x + half, line);
    // Walks back from right to left in steps of half / 8, as the outline has just reached the
    // right end. Even points rise 10 above the line, odd ones hang 30, 40 or 50 below it: i = 15
    // gives 30, 13 gives 40, 11 gives 50.
    for (int i = 16; i >= 0; --i)
        cap.lineTo(x - half + i * half / 8, line + (i % 2 == 0 ? -10 : 30 + 10 * (i % 3)));
    cap.closeSubpath();
    p.g.fillPath(cap, p.colour(snow));
    // Shades the right flank from just beside the peak; still inside the clip.
    p.fill(QRectF(x + 0.1 * half, top - 10, half, baseY - top + 10), deepShade, 0.18);
    p.g.restore();
}

// A path of light ground narrowing into the distance towards (x, farY).
void path(Painter& p, double x, double farY, double nearLeft, double nearRight, Rgb rgb)
{
    // The far end is 12 wide around x, the near end spans nearLeft to nearRight on the bottom
    // edge. The last curve returns to the starting point, so the shape is closed.
    QPainterPath way;
    way.moveTo(x - 6, farY);
    way.lineTo(x + 6, farY);
    way.cubicTo(x + 40, farY + 100, nearRight - 120, Painter::H - 80, nearRight, Painter::H);
    way.lineTo(nearLeft, Painter::H);
    way.cubicTo(nearLeft + 80, Painter::H - 120, x - 60, farY + 60, x - 6, farY);
    p.g.fillPath(way, p.colour(rgb));
}

} // namespace

void templeStroll(Painter& p)
{
    // Painted from back to front, since later steps cover earlier ones: sky, far ridge, buildings,
    // ground, path, near trees, people, petals.
    p.sky({ { 0, 0xa9c6e8 }, { 0.55, 0xf2d4dc }, { 1, 0xfbe8e0 } });
    p.glow({ 0.7 * p.W, 260 }, 320, 0xfffbee, 0.8);
    p.ridge(0.004, 1, 40, 560, 0xb9b4c8);
    templeHall(p, 0.12 * p.W, 640, 300);
    pagoda(p, 0.82 * p.W, 640, 300);
    p.ridge(0.006, 3, 16, 650, 0x9cb08c);
    treeLine(p, { 14, 80, 130, blossoms, blossomTrunk, 700 });
    // Goes over the feet of what stands at 700; the path follows because it lies on this ground.
    p.fill(QRectF(0, 700, p.W, 256), 0x8fa77c);
    path(p, 0.5 * p.W, 690, 0.2 * p.W, 0.8 * p.W, 0xe8dcc4);
    treeLine(p, { 5, 170, 230, blossoms, blossomTrunk, 900 });
    umbrellaWalker(p, 0.46 * p.W, 880, 120, outfits[0], 0xf3a9bf);
    child(p, 0.53 * p.W, 884, 100, outfits[1]);
    drift(p, 260, 0, Painter::H, blossoms, 5);
}

void templeGarden(Painter& p)
{
    p.sky({ { 0, 0xf0b8c8 }, { 0.5, 0xf8d8d8 }, { 1, 0xfdf0e4 } });
    p.glow({ 0.3 * p.W, 240 }, 300, 0xfffbee, 0.85);
    p.ridge(0.005, 2, 50, 580, 0xd7a6b8);
    treeLine(p, { 12, 60, 100, blossoms, blossomTrunk, 640 });
    templeHall(p, 0.38 * p.W, 700, 440);
    p.fill(QRectF(0, 700, p.W, 256), 0x9fb08a);
    // The pond holds the sky's colour and the hall's lanterns.
    QPainterPath pond;
    pond.addEllipse(QPointF(0.5 * p.W, 830), 0.34 * p.W, 80);
    p.g.fillPath(pond, p.colour(0xc9d8e8));
    p.g.save();
    // Keeps the pink band on the water. Without the restore after it, the gate, lanterns and
    // branch would be cut to the pond as well.
    p.g.setClipPath(pond);
    p.band(760, 140, 0xf6c6d4, 0.45);
    p.g.restore();
    torii(p, 0.14 * p.W, 780, 220);
    for (const double lx : { 0.32, 0.44, 0.56, 0.68 })
        lantern(p, { lx * p.W, 655 }, 26);
    // Passed empty to limb, then read as the places along the branch where blossoms go; the
    // reserve only saves reallocations.
    std::vector<QPointF> points;
    points.reserve(160);
    QPen pen(p.colour(blossomTrunk));
    pen.setCapStyle(Qt::RoundCap);
    p.g.setPen(pen);
    // One end lies 30 beyond the right edge, so the branch seems to grow in from outside the
    // picture.
    p.limb({ p.W + 30, 120 }, { 0.8 * p.W, 200 }, { 0.58 * p.W, 60 }, 24, points);
    // The pen was set for the branch alone; left on, it could outline the shapes painted later.
    p.g.setPen(Qt::NoPen);
    for (const QPointF& point : points) {
        // A point whose value is 0.7 or more stays bare; the others get three blossoms around
        // them.
        if (p.u() >= 0.7)
            continue;
        for (int k = 0; k < 3; ++k) {
            // Fetched in separate statements because C++ leaves the order of evaluation of call
            // arguments open, and a changed order could change the painting.
            const double dx = p.r(-22, 22);
            const double dy = p.r(-18, 18);
            const double size = p.r(10, 18);
            p.blossom(p.pick(blossoms), point.x() + dx, point.y() + dy, size);
        }
    }
    drift(p, 200, 0, Painter::H, blossoms, 5);
}

void pagodaFuji(Painter& p)
{
    p.sky({ { 0, 0x8fb4e0 }, { 0.6, 0xd8d4ec }, { 1, 0xf8dce0 } });
    // The left foot lies at 0.42 - 0.46 = -0.04 of the width, outside the canvas, and the right
    // one at 0.88. The ridge at 700 is painted later, over the foot line.
    fuji(p, 0.42 * p.W, 190, 0.46 * p.W, 700);
    p.band(560, 140, snow, 0.35);
    p.ridge(0.006, 3, 30, 700, 0x6d8a6a);
    treeLine(p, { 16, 60, 100, blossoms, blossomTrunk, 740 });
    pagoda(p, 0.78 * p.W, 760, 420);
    p.ridge(0.008, 5, 14, 780, 0x5e7b5c);
    treeLine(p, { 6, 150, 220, blossoms, blossomTrunk, 960 });
    drift(p, 220, 0, Painter::H, blossoms, 5);
}

void countryRoad(Painter& p)
{
    p.sky({ { 0, 0x8fb4d8 }, { 0.5, 0xf2d2a0 }, { 1, 0xf5b879 } });
    p.glow({ 0.75 * p.W, 300 }, 300, 0xfff0c8, 0.7);
    p.ridge(0.004, 1, 50, 580, 0xb28a6a);
    p.ridge(0.006, 3, 40, 660, 0xc69a4a);
    treeLine(p, { 14, 40, 70, autumn, bark, 660 });
    house(p, { 0.14 * p.W, 700, 150, 90, 0xf1e4cc, deepRed, true, 0xb8433f });
    p.ridge(0.008, 5, 30, 720, 0xa8793a);
    // The near end runs from 0.3 to 0.9 of the width while the far end sits at 0.5, so the road
    // leans to the right.
    path(p, 0.5 * p.W, 640, 0.3 * p.W, 0.9 * p.W, 0xd9c4a0);
    treeLine(p, { 4, 150, 230, autumn, bark, 900 });
    drift(p, 120, 0, 700, fallen, 6);
    drift(p, 260, 860, Painter::H, fallen, 8);
}

void mistyVillage(Painter& p)
{
    p.sky({ { 0, 0xc8c4c0 }, { 0.6, 0xe6d8c8 }, { 1, 0xf2e4d2 } });
    p.ridge(0.004, 2, 40, 560, 0xb4aca4);
    p.band(500, 160, snow, 0.4);
    // The church on the hill, its spire through the mist.
    const double cx = 0.3 * p.W;
    // The tower spans 470 to 620 and the spire stands on its top edge, overhanging it by 6 on both
    // sides.
    p.fill(QRectF(cx - 30, 470, 60, 150), 0xcfc6bc);
    QPainterPath spire;
    spire.moveTo(cx - 36, 470);
    spire.lineTo(cx, 330);
    spire.lineTo(cx + 36, 470);
    spire.closeSubpath();
    p.g.fillPath(spire, p.colour(0x6a625e));
    constexpr std::array<Rgb, 3> walls { 0xe6d8c0, 0xd9b48a, 0xc9a27a };
    for (int i = 0, n = p.count(10); i < n; ++i) {
        // The 140 taken off matches the greatest house width requested below, which keeps houses
        // within the right edge.
        const double x = p.r(0, p.W - 140);
        const double w = p.r(90, 140);
        house(p, { x, 700, w, 0.7 * w, p.pick(walls), 0x8c3a2e, p.u() < 0.6, 0xb25a48 });
    }
    p.band(640, 120, snow, 0.45);
    treeLine(p, { 7, 60, 100, autumn, bark, 820 });
    p.fill(QRectF(0, 820, p.W, 136), 0x8a7a4a);
    p.band(800, 90, snow, 0.35);
    drift(p, 200, 800, Painter::H, fallen, 7);
}

void tramStreet(Painter& p)
{
    p.sky({ { 0, 0x5a6478 }, { 0.6, 0x8a8e98 }, { 1, 0xb0a89c } });
    constexpr std::array<Rgb, 4> walls { 0xc9a27a, 0xa68f78, 0xd9b48a, 0x9a7a6a };
    // The step is in the body because it depends on the house's width: from x = -20, a house 150
    // wide and a gap of 5 put the next at 135. The row starts left of the canvas and may end
    // beyond it, so no gap shows at the edges.
    for (double x = -20; x < p.W;) {
        const double w = p.r(120, 180);
        house(p, { x, 720, w, 1.4 * w, p.pick(walls), 0x5a4038, p.u() < 0.4, 0x8a6a5a });
        x += w + p.r(0, 8);
    }
    treeLine(p, { 8, 120, 170, autumn, bark, 760 });
    // Shared by the line drawn here and the tram call below; change it in one place so that the
    // two agree.
    constexpr double wire = 560;
    p.fill(QRectF(0, wire, p.W, 2), 0x2b2f3a);
    const QRectF street(0, 760, p.W, Painter::H - 760);
    p.verticalGradient(street, 0x5a5a62, 0x2a2c34, 760, Painter::H);
    // Spans 858 to 862, around the 860 the tram is placed at, and is painted first so the tram
    // covers it.
    p.fill(QRectF(0, 858, p.W, 4), 0x8a8a92);
    drift(p, 160, 760, Painter::H, fallen, 6);
    tram(p, 0.34 * p.W, 860, 560, 0xd9a23a, wire);
    wetReflection(p, 0.34 * p.W + 10, 864, 90, 0xfff1cc, 0.6);
    // Four reflections at 0.12, 0.37, 0.62 and 0.87 of the width.
    for (int i = 0; i < 4; ++i)
        wetReflection(p, (0.12 + 0.25 * i) * p.W, 780, 160, 0xd9772a, 0.3);
    umbrellaWalker(p, 0.16 * p.W, 930, 120, outfits[1], red);
    // Comes last so that the rain falls in front of the tram and the walker.
    rain(p, 600, Painter::H, 0xe0e4ea);
}

} // namespace kelvara::app::weatherscenes
