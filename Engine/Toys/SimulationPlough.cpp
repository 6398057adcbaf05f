/*
 * Drives the plough through three legs: left along the ground, right along the Dock, and off the
 * right side. startPlough first deals with a fox that is present, then creates the plough;
 * stepPlough drops or drives it and lets the helpers clear columns, shove balls and spill snow.
 * What is scraped adds to collected, which dumpPloughLoad empties once the blade has passed a
 * screen edge.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

// The snow plough's trip: along the bottom of the screen to the left, over the Dock to the right and off
// the screen, scraping the snow into the heap before its blade and pushing loose balls ahead.

namespace kelvara {

namespace {

constexpr double walkOffSpeed = 190; // pt/s of a fox sent off by the plough
constexpr double bladeBack = 12; // the scrape reaches this far behind the blade's last position
constexpr double dumpShare = 0.25; // of the load thrown off at a screen edge; the rest is gone
constexpr double dumpPortion = 8;
constexpr int maxDumpPortions = 40;
constexpr double spillRate = 20; // chances a second

void walkOff(Visitor& fox, double groundY)
{
    fox.targetID.reset();
    fox.alert = false;
    fox.phase = Visitor::Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = groundY;
    fox.walkSpeed = walkOffSpeed;
    fox.direction = -1;
}

} // namespace

Pile* presentDockPile(Simulation& sim)
{
    const auto found = sim.piles.find(dockWindowID);
    if (found == sim.piles.end() || !found->second->hasSpans())
        return nullptr;
    return found->second.get();
}

bool startPlough(Simulation& sim)
{
    if (sim.toys.plough)
        return false;
    if (sim.foxState.selfBuild)
        cancelSelfBuild(sim);
    if (sim.foxState.visitor) {
        Visitor& fox = *sim.foxState.visitor;
        using Phase = Visitor::Phase;
        if (fox.resident) {
            fox.leaving = true;
            // A fox in the middle of a jump or a celebration keeps its phase and only carries the
            // leaving flag.
            if (fox.phase != Phase::jumping && fox.phase != Phase::celebrating)
                walkOff(fox, sim.height);
        } else {
            switch (fox.phase) {
            case Phase::walkingIn:
            case Phase::sniffing:
            case Phase::flicking:
            case Phase::catching:
                sendVisitorAway(sim, fox, false);
                break;
            case Phase::wandering:
            case Phase::sitting:
            case Phase::napping:
                fox.leaving = true;
                walkOff(fox, sim.height);
                break;
            default:
                break;
            }
        }
    }
    Plough p;
    p.x = sim.width + Plough::startOffset;
    p.y = sim.height;
    sim.toys.plough = p;
    return true;
}

void stepPlough(Simulation& sim, double dt)
{
    if (!sim.toys.plough)
        return;
    // Worked on as a copy and stored back on the last line; the two paths that end the trip reset
    // the stored plough and return, so the copy cannot bring it back.
    Plough p = *sim.toys.plough;
    Pile* dock = presentDockPile(sim);
    p.age += dt;

    bool drives = true;
    if (p.airborne) {
        p.vy += Plough::gravity * dt;
        p.y += p.vy * dt;
        if (p.leg == Plough::Leg::dock) {
            // Without a Dock the line is the screen's bottom; the switch below then moves the
            // plough to the exit leg in the same step.
            const double line = dock ? dock->edgeY : sim.height;
            if (p.y >= line) {
                p.y = line;
                p.vy = 0;
                p.airborne = false;
                // It comes down on the Dock's left part: everything up to the blade is cleared at once.
                if (dock) {
                    ploughScrape(*dock, p, dock->originX, p.bladeX());
                    ploughPushBalls(sim, *dock, p, true);
                }
            } else {
                // It drops straight down onto the Dock, whereas on the exit leg it keeps driving
                // as it falls.
                drives = false;
            }
        } else if (p.y >= sim.height) {
            p.y = sim.height;
            p.vy = 0;
            p.airborne = false;
        }
    }

    if (drives) {
        const double oldBlade = p.bladeX();
        p.x += p.speed * p.direction * dt;
        if (!p.airborne) {
            Pile* under = p.leg == Plough::Leg::dock ? dock : sim.ground.get();
            if (under) {
                // The span begins behind the old blade position so that successive steps overlap:
                // going left from 500 to 497, it covers 512 to 497.
                ploughScrape(*under, p, oldBlade - bladeBack * p.direction, p.bladeX());
                ploughPushBalls(sim, *under, p, false);
            }
        }
        ploughSpill(sim, p, dt);
    }

    switch (p.leg) {
    case Plough::Leg::bottom:
        // The dump empties the load, so the test fails afterwards unless more snow is scraped up.
        if (p.bladeX() < 0 && p.collected > 0)
            dumpPloughLoad(sim, p, 4 * p.direction);
        if (p.x < -Plough::edgeMargin) {
            if (!dock) {
                sim.toys.plough.reset();
                return;
            }
            p.leg = Plough::Leg::dock;
            p.direction = 1;
            p.x = dock->originX + Plough::edgeMargin;
            p.y = dock->edgeY - 60;
            p.vy = 0;
            p.airborne = true;
        }
        break;
    case Plough::Leg::dock:
        if (!dock) {
            p.leg = Plough::Leg::exit;
            p.airborne = true;
        } else if (p.bladeX() > dock->originX + dock->innerWidth) {
            p.leg = Plough::Leg::exit;
            p.airborne = true;
            p.vy = 0;
        }
        break;
    case Plough::Leg::exit:
        if (p.bladeX() > sim.width && p.collected > 0)
            dumpPloughLoad(sim, p, sim.width + 4 * p.direction);
        if (p.x > sim.width + Plough::edgeMargin) {
            sim.toys.plough.reset();
            return;
        }
        break;
    }
    sim.toys.plough = p;
}

void dumpPloughLoad(Simulation& sim, Plough& p, double x0)
{
    // A load of 1000 throws off 250: 31 portions of 8 and one of 2. Forty portions cap it at 320,
    // so loads above 1280 throw no more.
    double remaining = dumpShare * p.collected;
    const double size = p.loadSize();
    for (int i = 0; i < maxDumpPortions && remaining > 0.05; ++i) {
        const double portion = std::min(dumpPortion, remaining);
        const double u = sim.effect->random(0.2, 0.9);
        sim.effect->spray(sim.layers, portion, x0, sim.height - u * size, p.direction);
        remaining -= portion;
    }
    p.collected = 0;
}

void ploughScrape(Pile& pile, Plough& p, double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!(pile.originX < hi && pile.originX + pile.innerWidth > lo) || pile.columnCount() == 0)
        return;
    // The columns whose centres lie in [lo, hi]; the overlap test keeps both ends finite.
    const double first = std::ceil((lo - pile.originX) / Pile::columnWidth - 0.5);
    // With columns 4 wide and hi 30 past the origin, 30 / 4 - 0.5 is 7, the column centred exactly
    // there.
    const double last = std::floor((hi - pile.originX) / Pile::columnWidth - 0.5);
    // When no centre lies in the range, begin ends up above end and the loop does nothing.
    const int begin = static_cast<int>(std::max(first, 0.0));
    const int end = static_cast<int>(std::min(last, static_cast<double>(pile.columnCount() - 1)));
    auto& heights = pile.heights();
    for (int c = begin; c <= end; ++c) {
        double& h = heights[static_cast<std::size_t>(c)];
        if (h > 0) {
            p.collected += Pile::columnWidth * h;
            h = 0;
        }
    }
}

void ploughPushBalls(Simulation& sim, Pile& pile, const Plough& p, bool all)
{
    const double d = p.direction;
    const double front = p.bladeX() + 0.7 * p.loadSize() * d;
    for (Snowball& ball : sim.toys.balls) {
        const bool loose = ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting;
        if (!loose || ball.surfaceID != pile.windowID)
            continue;
        const bool ahead = all || (ball.x - p.x) * d > 0;
        // Multiplying by d makes one test serve both directions. Going left with front 300, a ball
        // of radius 10 at 295 has its near edge at 305, so it is reached and moved to 291.
        const bool reached = (front - (ball.x - ball.radius * d)) * d > 0;
        if (!ahead || !reached)
            continue;
        ball.x = front + 0.9 * ball.radius * d;
        ball.offset = ball.x - pile.originX;
        // A snowman's ball is moved along but keeps its state and speed, so it does not start
        // rolling.
        if (isInSnowman(sim, ball.id))
            continue;
        ball.state = Snowball::State::rolling;
        ball.vx = p.speed * d;
    }
}

void ploughSpill(Simulation& sim, const Plough& p, double dt)
{
    const double size = p.loadSize();
    // Spilling needs a load above about 11.1, since 1.2 times its root must pass 4.
    if (p.airborne || !(1.2 * std::sqrt(p.collected) > 4))
        return;
    // At 60 steps a second the chance is one in three for each step.
    if (sim.effect->random(0, 1) < spillRate * dt)
        sim.effect->spill(sim.layers, 1.2, p.bladeX() + 0.5 * size * p.direction, p.y - size,
            p.direction * p.speed * 3, -40);
}

} // namespace kelvara
