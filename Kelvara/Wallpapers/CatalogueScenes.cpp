#include "Kelvara/Wallpapers/CatalogueScenes.hpp"

#include "Kelvara/Wallpapers/PaintedScenes.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr Rgb snow = 0xffffff;
constexpr Rgb snowShade = 0xd6e2f0;
constexpr Rgb deepShade = 0xa9bcd4;
constexpr Rgb pine = 0x2e6b4e;
constexpr Rgb deepPine = 0x1e4736;
constexpr Rgb warmLight = 0xffd98a;

// A fir with frost on its tiers.
void snowyFir(Painter& p, double x, double baseY, double t, Rgb green)
{
    p.fir(x, baseY, t, green);
    p.fir(x, baseY - 0.04 * t, 0.92 * t, snow);
    p.fir(x + 0.03 * t, baseY - 0.02 * t, 0.9 * t, green);
}

// A snowy slope: a ridge in the shade colour with a lighter ridge just above it.
void snowField(Painter& p, double f, double k, double amp, double base, Rgb light, Rgb shade)
{
    p.ridge(f, k, amp, base, shade);
    p.ridge(f, k, amp, base + 6, light);
}

struct House {
    double x; // left edge
    double groundY;
    double width;
    double height; // of the walls
    Rgb wall;
    Rgb roof;
    bool chimney;
};

// A house with a snow-laden roof and lit windows; the roof overhangs the walls by a tenth.
void house(Painter& p, const House& h)
{
    const double top = h.groundY - h.height;
    const double overhang = 0.1 * h.width;
    const double ridgeY = top - 0.55 * h.width;
    if (h.chimney) {
        p.fill(
            QRectF(h.x + 0.66 * h.width, ridgeY + 0.12 * h.width, 0.12 * h.width, 0.3 * h.width), 0x6b3a2a);
        p.fill(QRectF(h.x + 0.64 * h.width, ridgeY + 0.09 * h.width, 0.16 * h.width, 0.05 * h.width), snow);
        p.glow({ h.x + 0.72 * h.width, ridgeY - 0.1 * h.width }, 0.35 * h.width, 0xe8eef7, 0.25);
    }
    p.fill(QRectF(h.x, top, h.width, h.height), h.wall);
    QPainterPath roof;
    roof.moveTo(h.x - overhang, top + 4);
    roof.lineTo(h.x + h.width / 2, ridgeY);
    roof.lineTo(h.x + h.width + overhang, top + 4);
    roof.closeSubpath();
    p.g.fillPath(roof, p.colour(h.roof));
    QPainterPath snowCap;
    snowCap.moveTo(h.x - overhang - 2, top + 2);
    snowCap.lineTo(h.x + h.width / 2, ridgeY - 6);
    snowCap.lineTo(h.x + h.width + overhang + 2, top + 2);
    snowCap.lineTo(h.x + h.width + overhang - 4, top + 8);
    snowCap.lineTo(h.x + h.width / 2, ridgeY + 5);
    snowCap.lineTo(h.x - overhang + 4, top + 8);
    snowCap.closeSubpath();
    p.g.fillPath(snowCap, p.colour(snow));
    const double window = 0.18 * h.width;
    for (const double wx : { h.x + 0.18 * h.width, h.x + h.width - 0.18 * h.width - window }) {
        const QRectF pane(wx, top + 0.3 * h.height, window, window * 1.1);
        p.glow(pane.center(), window * 1.6, warmLight, 0.35);
        p.fill(pane, warmLight);
        p.fill(QRectF(pane.left(), pane.bottom() - 2, pane.width(), 3), snow);
    }
}

void fallingSnow(Painter& p, double c, double maxY)
{
    for (int i = 0, n = p.count(c); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double y = p.r(0, maxY);
        const double size = p.r(1.5, 4.5);
        const double alpha = p.r(0.35, 0.9);
        p.disc({ x, y }, size, snow, alpha);
    }
}

void rooftop(Painter& p, bool december)
{
    p.sky({ { 0, 0x0b1633 }, { 0.55, 0x23335e }, { 1, 0x3d4f7f } });
    p.stars(220, true, 520, 0.8);
    const double mx = 0.78 * p.W;
    p.glow({ mx, 170 }, 170, 0xdbe6ff, 0.3);
    p.disc({ mx, 170 }, 70, 0xf3f6ff);
    p.ridge(0.003, 1, 30, 640, 0x2b3a63);
    // Distant roofs.
    for (double x = -20; x < p.W;) {
        const double w = p.r(90, 170);
        const double h = p.r(60, 130);
        house(p, { x, 720, w, h, 0x34426b, 0x27335a, p.u() < 0.4 });
        x += w + p.r(10, 40);
    }
    // The near roof with its chimney across the lower third.
    QPainterPath roof;
    roof.moveTo(-10, 956);
    roof.lineTo(-10, 760);
    roof.lineTo(0.62 * p.W, 660);
    roof.lineTo(p.W + 10, 740);
    roof.lineTo(p.W + 10, 956);
    roof.closeSubpath();
    p.g.fillPath(roof, p.colour(0x5a2f2a));
    p.g.save();
    p.g.setClipPath(roof);
    p.band(640, 90, snow, 1);
    p.ridge(0.01, 2, 6, 790, snowShade);
    p.ridge(0.012, 4, 5, 830, snow);
    p.g.restore();
    const double cx = 0.3 * p.W;
    p.fill(QRectF(cx, 560, 70, 170), 0x7a3b2e);
    p.fill(QRectF(cx - 8, 548, 86, 22), 0x6b3026);
    p.fill(QRectF(cx - 10, 536, 90, 16), snow);
    for (int i = 0; i < 6; ++i)
        p.glow({ cx + 35 + 14 * std::sin(i * 1.3), 500.0 - 42 * i }, 34 + 8 * i, 0xc9d3e6, 0.22);
    if (december) {
        // A string of lights along the near roof's ridge and a wreath on the chimney.
        constexpr std::array<Rgb, 4> bulbs { 0xc62f3e, 0xf2c14e, 0x2e6b4e, 0xdbe8ff };
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const QPointF at = t < 0.62 * p.W / (p.W + 10)
                ? QPointF(-10 + t * (p.W + 20), 760 - 100 * t / 0.62)
                : QPointF(-10 + t * (p.W + 20), 660 + 80 * (t - 0.62) / 0.38);
            const Rgb bulb = bulbs[static_cast<std::size_t>(i) % bulbs.size()];
            p.glow(at + QPointF(0, 12), 18, bulb, 0.5);
            p.disc(at + QPointF(0, 12), 8, bulb);
        }
        p.g.setBrush(Qt::NoBrush);
        QPen wreath(p.colour(pine));
        wreath.setWidthF(10);
        p.g.setPen(wreath);
        p.g.drawEllipse(QPointF(cx + 35, 630), 22, 22);
        p.disc({ cx + 35, 652 }, 12, 0xc62f3e);
    }
    fallingSnow(p, 260, 956);
}

void village(Painter& p)
{
    p.sky({ { 0, 0x6f8fc0 }, { 0.5, 0xc7a6c4 }, { 1, 0xf4c9a8 } });
    p.glow({ 0.3 * p.W, 520 }, 360, 0xffe7c4, 0.45);
    p.mountain(
        0.004, 1, 170, 520, 0x7d8fb3,
        [](double x) { return 420 + 14 * std::sin(0.03 * x + 1) + 8 * std::sin(0.11 * x); }, snow, 0.85);
    p.mountain(
        0.007, 4, 110, 600, 0x5f7298,
        [](double x) { return 540 + 10 * std::sin(0.05 * x + 4) + 6 * std::sin(0.13 * x + 4); }, snowShade,
        0.8);
    snowField(p, 0.005, 2, 18, 690, snowShade, deepShade);
    for (int i = 0, n = p.count(24); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 90);
        snowyFir(p, x, 700 - 18 * Painter::ridgeHeight(x, 0.005, 2), t, deepPine);
    }
    constexpr std::array<Rgb, 4> walls { 0x9c5b3b, 0xc9a27a, 0x7d4a34, 0xb86a4a };
    for (int i = 0, n = p.count(9); i < n; ++i) {
        const double x = p.r(0, p.W - 120);
        const double w = p.r(80, 130);
        const Rgb wall = p.pick(walls);
        const bool chimney = p.u() < 0.6;
        house(p, { x, 790, w, 0.7 * w, wall, 0x4a2e28, chimney });
    }
    snowField(p, 0.008, 5, 14, 800, snow, snowShade);
    for (int i = 0, n = p.count(10); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(120, 180);
        snowyFir(p, x, 956 - 10 * Painter::ridgeHeight(x, 0.008, 5), t, pine);
    }
    fallingSnow(p, 120, 956);
}

void cabin(Painter& p)
{
    p.sky({ { 0, 0x9cc3e6 }, { 0.6, 0xd4e6f5 }, { 1, 0xf3f7fb } });
    p.glow({ 0.75 * p.W, 200 }, 260, 0xfff6dc, 0.6);
    p.ridge(0.003, 1, 40, 560, 0xbcd0e6);
    for (int i = 0, n = p.count(40); i < n; ++i) {
        const double x = p.r(0, p.W);
        const double t = p.r(50, 90);
        snowyFir(p, x, 600 - 40 * Painter::ridgeHeight(x, 0.003, 1), t, 0x5d7f86);
    }
    snowField(p, 0.004, 3, 30, 660, snowShade, deepShade);
    house(p, { 0.38 * p.W, 760, 240, 150, 0xb23a32, 0x5a2f2a, true });
    p.fill(QRectF(0.38 * p.W + 100, 680, 40, 80), 0x6b2a24);
    snowField(p, 0.006, 5, 16, 770, snow, snowShade);
    for (int i = 0, n = p.count(8); i < n; ++i) {
        const double x = p.r(0, p.W);
        if (std::abs(x - 0.38 * p.W - 120) < 220)
            continue;
        const double t = p.r(160, 240);
        snowyFir(p, x, 900, t, pine);
    }
    snowField(p, 0.009, 7, 10, 900, snow, snowShade);
    fallingSnow(p, 90, 956);
}

void deer(Painter& p, double x, double groundY, double size, Rgb colour)
{
    p.g.setPen(Qt::NoPen);
    p.g.setBrush(p.colour(colour));
    p.g.drawEllipse(QRectF(x - 0.5 * size, groundY - 0.95 * size, size, 0.42 * size)); // body
    for (const double lx : { -0.36, -0.22, 0.2, 0.34 })
        p.fill(QRectF(x + lx * size, groundY - 0.6 * size, 0.07 * size, 0.6 * size), colour);
    QPainterPath neck;
    neck.moveTo(x - 0.42 * size, groundY - 0.85 * size);
    neck.lineTo(x - 0.58 * size, groundY - 1.35 * size);
    neck.lineTo(x - 0.46 * size, groundY - 1.38 * size);
    neck.lineTo(x - 0.28 * size, groundY - 0.9 * size);
    neck.closeSubpath();
    p.g.fillPath(neck, p.colour(colour));
    p.g.drawEllipse(QRectF(x - 0.72 * size, groundY - 1.46 * size, 0.26 * size, 0.14 * size)); // head
    QPen antler(p.colour(colour));
    antler.setWidthF(0.03 * size);
    antler.setCapStyle(Qt::RoundCap);
    p.g.setPen(antler);
    const QPointF crown(x - 0.52 * size, groundY - 1.42 * size);
    p.g.drawLine(crown, crown + QPointF(0.1 * size, -0.3 * size));
    p.g.drawLine(crown + QPointF(0.05 * size, -0.15 * size), crown + QPointF(0.2 * size, -0.22 * size));
    p.g.drawLine(crown, crown + QPointF(-0.12 * size, -0.28 * size));
    p.g.setPen(Qt::NoPen);
}

void forest(Painter& p)
{
    p.sky({ { 0, 0x3e5878 }, { 0.6, 0x7f98b4 }, { 1, 0xc9d6e4 } });
    for (int row = 0; row < 3; ++row) {
        const double base = 560 + 90 * row;
        const Rgb green = std::array<Rgb, 3> { 0x6f879e, 0x4f6a80, 0x2f4a52 }[static_cast<std::size_t>(row)];
        for (int i = 0, n = p.count(50 - 12 * row); i < n; ++i) {
            const double x = p.r(-40, p.W + 40);
            const double t = p.r(90, 150) * (1 + 0.4 * row);
            snowyFir(p, x, base + p.r(-10, 10), t, green);
        }
        p.band(base - 60, 120, 0xdfe8f2, 0.35);
    }
    snowField(p, 0.004, 2, 12, 800, snow, snowShade);
    deer(p, 0.62 * p.W, 812, 110, 0x5b4636);
    snowField(p, 0.007, 6, 10, 880, snow, snowShade);
    fallingSnow(p, 200, 956);
}

} // namespace

const std::vector<CataloguePainting>& cataloguePaintings()
{
    static const std::vector<CataloguePainting> paintings {
        { QStringLiteral("w1-rooftop"), true },
        { QStringLiteral("w1-rooftop-december"), false },
        { QStringLiteral("w3-village"), true },
        { QStringLiteral("w4-cabin"), true },
        { QStringLiteral("w5-forest"), true },
    };
    return paintings;
}

QImage renderCataloguePainting(const QString& id, int pixelWidth, int pixelHeight)
{
    struct Scene {
        const char* id;
        std::uint64_t seed;
        void (*paint)(Painter&);
    };
    static constexpr std::array<Scene, 5> scenes { {
        { "w1-rooftop", 101, [](Painter& p) { rooftop(p, false); } },
        { "w1-rooftop-december", 101, [](Painter& p) { rooftop(p, true); } },
        { "w3-village", 103, village },
        { "w4-cabin", 104, cabin },
        { "w5-forest", 105, forest },
    } };
    for (const Scene& scene : scenes) {
        if (id == QLatin1String(scene.id))
            return paintCanvas(pixelWidth, pixelHeight, scene.seed, scene.paint);
    }
    return {};
}

} // namespace kelvara::app
