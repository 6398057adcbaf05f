/*
 * Draws a fox from ellipses, triangles and thick lines in one of three poses, adding them to a
 * caller's triangle list. drawFox wraps the list and the fox in a FoxFrame and hands that to one
 * pose function. The pose functions give offsets for a fox facing right, and FoxFrame mirrors and
 * lifts them into place. Nothing sorts the shapes, so the order of calls is the depth order: far
 * legs come before near ones.
 */
#include "Kelvara/Gpu/FoxFallback.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app::fox_fallback {
namespace {

constexpr Float4 furLight { 0.99f, 0.62f, 0.24f, 1 };
constexpr Float4 furDark { 0.90f, 0.44f, 0.11f, 1 };
constexpr Float4 creamLight { 0.99f, 0.96f, 0.90f, 1 };
constexpr Float4 creamDark { 0.90f, 0.84f, 0.76f, 1 };
constexpr Float4 legBrown { 0.60f, 0.27f, 0.07f, 1 };
constexpr Float4 farStocking { 0.11f, 0.07f, 0.05f, 1 };
constexpr Float4 nearStocking { 0.17f, 0.11f, 0.08f, 1 };
constexpr Float4 noseBlack { 0.06f, 0.05f, 0.05f, 1 };
constexpr Float4 white { 1, 1, 1, 1 };

// Offsets in points from the fox's (lifted) ground point, mirrored by its direction.
class FoxFrame {
public:
    FoxFrame(DecorShapes& into, const FoxState& state)
        : shapes(into)
        , fox(state)
        , d(state.direction)
        , groundY(state.y - state.lift)
    {
    }

    // Negative v is up, as y grows downwards. With direction -1 and x 100, u = 30 lands at 70
    // instead of 130.
    Vec2 at(double u, double v) const { return { fox.x + u * d, groundY + v }; }
    Vec2 head(double p, double q) const { return { fox.x + 3 * p * d, groundY + 3 * q }; }

    void ellipse(double u, double v, double rx, double ry, double angle, Float4 top, Float4 bottom)
    {
        // Mirroring turns a tilt the other way, so the angle takes the sign of the direction along
        // with u.
        shapes.ellipse(at(u, v), rx, ry, angle * d, top, bottom);
    }
    void fur(double u, double v, double rx, double ry, double angle = 0)
    {
        ellipse(u, v, rx, ry, angle, furLight, furDark);
    }
    void cream(double u, double v, double rx, double ry, double angle = 0)
    {
        ellipse(u, v, rx, ry, angle, creamLight, creamDark);
    }

    void shadow(double radiusX)
    {
        // Fades as the fox rises: 0.2 on the ground, 0.1 at a lift of 18, and 0.06 from 25.2
        // upwards. The ellipse is placed from fox.y, not groundY, so it stays on the ground under
        // a lifted fox.
        const double k = 0.2 * std::max(1 - fox.lift / 36, 0.3);
        shapes.ellipse({ fox.x, fox.y + 0.9 }, radiusX, 6.6, 0, Float4 { 0, 0, 0, float(k) },
            Float4 { 0, 0, 0, float(k) });
    }

    void leg(Vec2 hip, Vec2 paw, Float4 upper, Float4 lower)
    {
        // The lower part starts at 0.45 of the way and the upper ends at 0.53, so they overlap and
        // leave no gap at the knee. Hip and paw come in already mirrored; only the foot's offset
        // still needs d.
        const Vec2 knee = hip + (paw - hip) * 0.45;
        shapes.thickLine(hip, hip + (paw - hip) * 0.53, 10.2, upper);
        shapes.thickLine(knee, paw, 8.1, lower);
        shapes.ellipse(paw + Vec2 { 2.7 * d, -2.1 }, 6.3, 3.6, 0, lower, lower);
    }

    void tail(Vec2 p0, Vec2 p1, Vec2 p2, double thick, double thin)
    {
        shapes.tail(at(p0.x, p0.y), at(p1.x, p1.y), at(p2.x, p2.y), thick, thin, furLight, furDark,
            creamLight, creamDark);
    }

    void earTip(Vec2 first, Vec2 second, Vec2 tip)
    {
        shapes.triangle(tip + (first - tip) * 0.36, tip + (second - tip) * 0.36, tip, nearStocking);
    }

    void drawHead(double c, double q0, bool eyesClosed)
    {
        // Ear height in head steps of 3 points: 4.5 lays the ears flat, since their inner corners
        // already sit at 4.8, and an alert fox gets 6 points more than a calm one.
        const double h = eyesClosed ? 4.5 : (fox.alert ? 13.5 : 11.5);
        const Vec2 farA = head(c - 5.2, q0 - 3.5), farB = head(c - 1, q0 - 4.8), farTip = head(c - 4, q0 - h);
        shapes.triangle(farA, farB, farTip, legBrown);
        earTip(farA, farB, farTip);
        // Drawn between the two ears, so the skull covers the base of the far one but not of the
        // near one.
        shapes.ellipse(head(c, q0), 20.7, 18.9, 0, furLight, furDark);
        const Vec2 nearA = head(c - 1.2, q0 - 3.5), nearB = head(c + 3.4, q0 - 4.8),
                   nearTip = head(c + 2, q0 - h);
        shapes.triangle(nearA, nearB, nearTip, furDark);
        earTip(nearA, nearB, nearTip);
        if (!eyesClosed) {
            const Vec2 centroid = (nearA + nearB + nearTip) * (1.0 / 3);
            const Vec2 down { 0, 2.4 };
            shapes.triangle(centroid + (nearA - centroid) * 0.5 + down,
                centroid + (nearB - centroid) * 0.5 + down, centroid + (nearTip - centroid) * 0.45 + down,
                creamDark);
        }
        shapes.ellipse(head(c + 2.4, q0 + 2.6), 15.9, 10.2, 0, creamLight, creamDark);
        shapes.ellipse(head(c + 7.2, q0 + 1.9), 14.7, 6.3, 0.12 * d, creamLight, creamDark);
        shapes.triangle(head(c + 1.2, q0 - 2.6), head(c + 2.8, q0 + 0.9), head(c + 11.3, q0 + 1.3), furDark);
        shapes.ellipse(head(c + 11.3, q0 + 1.5), 4.8, 3.75, 0, noseBlack, noseBlack);
        if (eyesClosed) {
            shapes.thickLine(head(c + 1.8, q0 - 1), head(c + 4.8, q0 - 0.4), 2.7, nearStocking);
            return;
        }
        shapes.ellipse(head(c + 3.6, q0 - 1.4), 4.2, 3.3, 0, noseBlack, noseBlack);
        shapes.disc(head(c + 4, q0 - 1.8), 1.26, white);
    }

    DecorShapes& shapes;
    const FoxState& fox;
    double d;
    double groundY;
};

void standing(FoxFrame& f)
{
    const FoxState& fox = f.fox;
    if (fox.shadow)
        f.shadow(54);
    const double wag = 2.5 * std::sin(fox.age * (fox.celebrating ? 14 : 6));
    // The root of the tail stays still while the swing grows along it: 2.25 points at the middle
    // control point, 7.5 at the end.
    f.tail({ -30, -45 }, { -63, -39 + 0.9 * wag }, { -87, -63 + 3 * wag }, 7.2, 2.6);
    const double t = 0.12 * fox.walked;
    const double pi = std::numbers::pi;
    // Diagonal legs move together, half a turn apart from the other pair. The phase comes from the
    // distance walked, so a stride repeats about every 52 units of it, and the paws swing 12
    // points each way.
    const double farHind = fox.trot ? -6 + 4 * std::sin(pi + t) : -6;
    const double farFore = fox.trot ? 8 + 4 * std::sin(t) : 8;
    const double nearHind = fox.trot ? -8 + 4 * std::sin(t) : -8;
    const double nearFore = fox.trot ? 6 + 4 * std::sin(pi + t) : 6;
    f.leg(f.at(-18, -33), f.at(3 * farHind, 0), legBrown, farStocking);
    f.leg(f.at(24, -33), f.at(3 * farFore, 0), legBrown, farStocking);
    f.fur(0, -42, 39, 21);
    f.fur(27, -55.5, 15.6, 16.8, 0.4);
    f.cream(3, -31.2, 27, 8.7);
    f.cream(29.4, -44.4, 12.6, 15.6, 0.3);
    f.leg(f.at(-24, -33), f.at(3 * nearHind, 0), furDark, nearStocking);
    f.leg(f.at(18, -33), f.at(3 * nearFore, 0), furDark, nearStocking);
    f.drawHead(13.5, -22, false);
}

void sitting(FoxFrame& f)
{
    const double a = f.fox.alert ? 2 : 0;
    f.shadow(42);
    f.fur(-12, -25.5, 25.8, 24);
    f.tail({ -27, -12 }, { -3, 6 }, { 33, -4.8 }, 4.4, 2.4);
    f.leg(f.at(18.6, -36), f.at(20.4, -1.8), legBrown, farStocking);
    f.fur(6, -48 - 1.5 * a, 20.7, 31.8, -0.22);
    f.cream(14.7, -49.5 - 1.5 * a, 10.2, 21.9, -0.22);
    f.leg(f.at(9, -36), f.at(10.8, -1.8), furDark, nearStocking);
    f.drawHead(5.6, -28.5 - a, false);
}

void napping(FoxFrame& f)
{
    const FoxState& fox = f.fox;
    const double b = 0.05 * std::sin(2.2 * fox.age);
    f.shadow(57);
    f.fur(-18, -27 * (1 + b), 25.5, 17.4);
    // Centre and height swell by the same factor, so the lower edge stays near the ground at 0.6 ×
    // (1 + b) while the back rises and falls.
    f.fur(0, -21 * (1 + b), 46.5, 21.6 * (1 + b));
    f.cream(12, -10.5, 18, 7.8);
    f.drawHead(9.6, -6.6, true);
    f.tail({ -43.5, -15 }, { -18, 6 }, { 28.5, -4.8 }, 5, 2.6);
    // Sleep letters: their positions mirror with the fox, their shapes never do.
    for (double offset : { 0.0, 0.5 }) {
        const double scaled = 0.35 * fox.age + offset;
        const double r = scaled - std::floor(scaled);
        // Fades in over the first quarter and out over the rest: 0 at r = 0, about 0.64 at r =
        // 0.25, 0 again at r = 1, so the jump back to the start is not seen.
        f.shapes.shapeAlpha = (1 - r) * std::min(4 * r, 1.0) * 0.85;
        const double z = (1.6 + 1.4 * r) * 3;
        const Vec2 m = f.at((14 + 7 * r) * 3, (-21 - 16 * r) * 3);
        f.shapes.thickLine({ m.x - z, m.y - z }, { m.x + z, m.y - z }, 1.95, creamLight);
        f.shapes.thickLine({ m.x + z, m.y - z }, { m.x - z, m.y + z }, 1.95, creamLight);
        f.shapes.thickLine({ m.x - z, m.y + z }, { m.x + z, m.y + z }, 1.95, creamLight);
    }
    // The alpha belongs to the shared list; left as it is, it would fade whatever is added next.
    f.shapes.shapeAlpha = 1;
}

} // namespace

void drawFox(DecorShapes& shapes, const FoxState& fox)
{
    shapes.shapeAlpha = 1;
    FoxFrame frame(shapes, fox);
    switch (fox.pose) {
    case Pose::standing:
        standing(frame);
        break;
    case Pose::sitting:
        sitting(frame);
        break;
    case Pose::napping:
        napping(frame);
        break;
    }
}

} // namespace kelvara::app::fox_fallback
