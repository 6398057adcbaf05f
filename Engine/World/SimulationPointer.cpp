/*
 * Turns each pointer sample into one action at most: dragging a held tree or ball, stamping
 * tracks, pushing snow or ploughing it. updatePointer smooths the speed between samples and picks
 * the action from it, falling back to a plain restart when two samples can't be compared. Pushing
 * moves snow along a pile and sprays what finds no room, while ploughing cuts columns down and
 * spills the rest. Both work on visiblePiles, so they depend on the last window sync.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"
#include "Engine/Core/SplitMix64.hpp"

#include <algorithm>
#include <cmath>

// The pointer's play with the snow: tracks in the ground snow, pushing snow aside when slow, ploughing a
// furrow when fast; and the debug grab zones and fill.

namespace kelvara {

namespace {

// The column under x as an integer that may lie outside the pile; NaN reads as −1.
int columnOf(const Pile& p, double x)
{
    const double c = std::floor((x - p.originX) / Pile::columnWidth);
    // The clamp must come before the cast, since converting a double outside int's range is
    // undefined.
    return static_cast<int>(clampFinite(c, -1, p.columnCount()));
}

} // namespace

void Simulation::updatePointer(double x, double y, bool gone, double dt)
{
    if (gone) {
        hasPointer = false;
        pointerHistoryCount = 0;
        if (toys.heldBallID)
            releaseSnowball(*this);
        if (treeState.heldTreeID)
            dropHeldTree(*this);
        return;
    }
    pointerClock += clampFinite(dt, 0.0, longestFrame);
    recordPointer(*this, x, y);
    // A held thing takes the whole sample, the tree before the ball. The position is still stored,
    // so the first free move after letting go is measured from here and not from where the grab
    // began.
    if (treeState.heldTreeID || toys.heldBallID) {
        if (treeState.heldTreeID)
            dragHeldTree(*this, x, y);
        else
            dragHeld(*this, x, y, dt);
        pointerX = x;
        pointerY = y;
        hasPointer = true;
        return;
    }

    const double dx = x - pointerX;
    const double dy = y - pointerY;
    // A first sample, a tiny or overlong dt, or a jump of more than 250 on either axis gives no
    // usable speed. The history then restarts with this one sample and the speed with zero, so a
    // leap across the screen ploughs nothing.
    if (!(hasPointer && dt > 0.0005 && dt <= longestFrame && std::max(std::fabs(dx), std::fabs(dy)) <= 250)) {
        pointerHistoryCount = 0;
        recordPointer(*this, x, y);
        pointerX = x;
        pointerY = y;
        pointerVX = 0;
        pointerVY = 0;
        hasPointer = true;
        return;
    }
    pointerX = x;
    pointerY = y;
    // Each sample counts half. From rest, a steady 10 units per 1/60 s (600 per second) reads as
    // 300, then 450, then 525.
    pointerVX = 0.5 * pointerVX + 0.5 * dx / dt;
    pointerVY = 0.5 * pointerVY + 0.5 * dy / dt;
    const double pace = std::sqrt(pointerVX * pointerVX + pointerVY * pointerVY);

    if (ground->hasSpans() && ground->isInSpans(x)) {
        if (const auto c = ground->column(x)) {
            const double h = ground->heights()[static_cast<std::size_t>(*c)];
            // Slow movement inside the ground snow ends here, so it never pushes or ploughs. The
            // ground's base is the screen height, hence height instead of baseY.
            if (h > 0.5 && height - h < y && y <= height + 1 && pace < 120) {
                trackDistance += std::sqrt(dx * dx + dy * dy);
                // The remainder carries over: 40 units of travel stamp twice and leave 4 towards
                // the next track.
                while (trackDistance >= 18) {
                    trackDistance -= 18;
                    stampTrack(*this, x, 1.5);
                }
                return;
            }
            trackDistance = 0;
        }
    }

    // Between pushMinSpeed and ploughSpeed only a mainly sideways move pushes; a slower or steeper
    // one does nothing.
    if (pace <= ploughSpeed) {
        if (pace >= pushMinSpeed && std::fabs(pointerVX) >= std::fabs(pointerVY))
            pushSnow(pointerVX > 0 ? 1 : -1, x, y, dt);
        return;
    }
    // pointerX already holds the new position, so the start of the stroke is worked back from dx
    // and dy.
    ploughThrough(x - dx, y - dy, x, y);
}

void Simulation::pointerLeft()
{
    hasPointer = false;
    pointerHistoryCount = 0;
    // The extra count breaks the run of consecutive polls, so the next syncWindows starts existing
    // piles again from zero velocity.
    pollIndex += 1;
    if (toys.heldBallID)
        releaseSnowball(*this);
}

void Simulation::pushSnow(int direction, double x, double y, double dt)
{
    // The share left behind halves every 1/60 s, which makes the push independent of frame rate:
    // 1/60 s moves 0.5 of the snow, 1/30 s moves 0.75.
    const double keep = std::pow(2.0, -60 * dt);
    const double share = 1 - keep;
    Pile* under = nullptr;
    int c = 0;
    for (const auto& visible : visiblePiles) {
        Pile& p = *visible;
        if (!(p.originX <= x && x < p.maxX()) || !p.isInSpans(x))
            continue;
        const auto column = p.column(x);
        if (!column)
            continue;
        const double h = p.heights()[static_cast<std::size_t>(*column)];
        const double base = p.baseY(x);
        if (h > 0 && base - h < y && y <= base + 1) {
            under = &p;
            c = *column;
            break;
        }
    }
    if (!under)
        return;
    Pile& p = *under;
    auto& heights = p.heights();
    const int count = p.columnCount();
    // Pushed snow may heap to one and a half times the pile's limit, but not above topInset.
    const double room = std::min(p.edgeY - topInset, 1.5 * p.heightLimit.value_or(maxPileHeight_));
    const bool onGround = &p == ground.get();
    const auto inside = [count](int j) { return j >= 0 && j < count; };

    for (const int source : { c, c + direction }) {
        if (!inside(source))
            continue;
        double& h = heights[static_cast<std::size_t>(source)];
        // Only snow above the pointer's height moves. With base 100, snow 20 deep and y at 90, 10
        // is available, and a 1/60 s step moves 5 of it.
        const double avail = h - std::max(0.0, p.baseY(p.columnX(source)) - y);
        if (!(avail > 0.01))
            continue;
        const double moved = avail * share;
        h -= moved;
        double remaining = moved;
        // Both source columns unload from two columns ahead, so neither drops snow onto the other.
        int l = c + 2 * direction;
        while (remaining > 0 && inside(l) && p.isInSpans(p.columnX(l))) {
            double& target = heights[static_cast<std::size_t>(l)];
            // A column already above room takes nothing; without the test the difference would be
            // negative and pull snow out of it.
            const double take = target >= room ? 0.0 : std::min(remaining, room - target);
            target += take;
            remaining -= take;
            l += direction;
        }
        if (!(remaining > 0))
            continue;
        // On the ground, a gap in the spans ahead means a window stands there, so the leftover
        // goes back to its source. At a pile's end, or at a gap on a window pile, it sprays off
        // instead.
        if (onGround && inside(l)) {
            h += remaining;
            continue;
        }
        // When no column could be visited, l - direction may lie outside the pile, hence the clamp
        // before indexing.
        const int last = std::clamp(l - direction, 0, count - 1);
        const double cx = p.columnX(last);
        effect->spray(layers, remaining, cx + 2 * direction,
            p.baseY(cx) - heights[static_cast<std::size_t>(last)] - 1, direction);
    }
}

void Simulation::ploughThrough(double x0, double y0, double x, double y)
{
    const double reach = ploughReach;
    const double dx = x - x0;
    const double dy = y - y0;
    const double xLo = std::min(x0, x) - reach;
    const double xHi = std::max(x0, x) + reach;
    const double yLo = std::min(y0, y);
    const double yHi = std::max(y0, y);
    for (const auto& visible : visiblePiles) {
        Pile& p = *visible;
        const double limit = p.heightLimit.value_or(maxPileHeight_);
        if (!(p.maxX() > xLo && xHi > p.originX && yHi >= p.edgeY - 1.5 * limit - 1
                && yLo <= p.edgeY + cornerRadius + 1))
            continue;
        auto& heights = p.heights();
        const int first = std::max(0, columnOf(p, xLo));
        const int last = std::min(p.columnCount() - 1, columnOf(p, xHi));
        for (int c = first; c <= last; ++c) {
            const double cx = p.columnX(c);
            if (!p.isInSpans(cx))
                continue;
            double tA = 0;
            double tB = 1;
            if (std::fabs(dx) > 0.000001) {
                // tA and tB bound the part of the stroke within reach of this column. For a stroke
                // from (0, 80) to (100, 100), reach 10 and cx 50, they are 0.4 and 0.6, so y runs
                // from 88 to 92. A near-vertical stroke skips this division and uses its whole
                // length.
                const double t1 = (cx + reach - x0) / dx;
                const double t2 = (cx - reach - x0) / dx;
                if (std::max(t1, t2) < 0 || std::min(t1, t2) > 1)
                    continue;
                tA = std::max(0.0, std::min(t1, t2));
                tB = std::min(1.0, std::max(t1, t2));
            }
            const double yA = y0 + tA * dy;
            const double yB = y0 + tB * dy;
            const double deepest = std::max(yA, yB);
            const double shallowest = std::min(yA, yB);
            const double base = p.baseY(cx);
            double& h = heights[static_cast<std::size_t>(c)];
            if (!(h > 0 && deepest > base - h && shallowest <= base + 1))
                continue;
            // y grows downwards, so the deepest point sets the cut, though never below the base.
            // With base 100, snow 20 deep and a deepest y of 92, 12 is removed and 8 stays.
            const double cut = std::min(base, deepest);
            const double removed = h - (base - cut);
            if (removed > 0.05) {
                h = base - cut;
                effect->spill(layers, removed, cx, cut, pointerVX, pointerVY);
            }
        }
    }
}

// Neighbouring columns of at least leastGrabDepth merge into one box, which a shallower column or
// the end of the span closes. The box takes the outermost top and bottom of its run: heights 10
// and 14 on a base of 100 give y from 82 to 99.
void Simulation::forEachGrabZone(const std::function<void(double, double, double, double)>& body)
{
    for (const auto& visible : visiblePiles) {
        const Pile& p = *visible;
        const auto& heights = p.heights();
        for (const Span& span : p.spans) {
            bool open = false;
            double minX = 0;
            double maxX = 0;
            double minY = 0;
            double maxY = 0;
            for (int c = std::max(0, columnOf(p, span.minX));
                 c < p.columnCount() && p.originX + Pile::columnWidth * c < span.maxX; ++c) {
                const double g = std::max(span.minX, p.originX + Pile::columnWidth * c);
                const double end = std::min(g + Pile::columnWidth, span.maxX);
                const double h = heights[static_cast<std::size_t>(c)];
                if (!(h >= leastGrabDepth)) {
                    if (open)
                        body(minX, g, minY, maxY);
                    open = false;
                    continue;
                }
                const double base = p.baseY((g + end) / 2);
                if (!open) {
                    open = true;
                    minX = g;
                    minY = base - h - 4;
                    maxY = base - 1;
                } else {
                    minY = std::min(minY, base - h - 4);
                    maxY = std::max(maxY, base - 1);
                }
                maxX = end;
            }
            if (open)
                body(minX, maxX, minY, maxY);
        }
    }
}

void Simulation::fillPiles()
{
    // Negative time is raised to zero because casting a negative double to an unsigned type is
    // undefined. The same millisecond gives the same seed.
    SplitMix64 rng(static_cast<std::uint64_t>(std::max(time, 0.0) * 1000));
    for (const auto& visible : visiblePiles) {
        Pile& p = *visible;
        const double limit = std::min(p.edgeY - topInset, p.heightLimit.value_or(maxPileHeight_));
        for (double& h : p.heights())
            h = std::max(0.0, (0.78 + 0.22 * rng.unit()) * limit);
        for (int i = 0; i < 20; ++i)
            p.relax(1.6);
    }
}

} // namespace kelvara
