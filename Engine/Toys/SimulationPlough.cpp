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

Pile* Simulation::presentDockPile()
{
    const auto found = piles.find(dockWindowID);
    if (found == piles.end() || !found->second->hasSpans())
        return nullptr;
    return found->second.get();
}

bool Simulation::startPlough()
{
    if (plough)
        return false;
    if (selfBuild)
        cancelSelfBuild();
    if (visitor) {
        Visitor& fox = *visitor;
        using Phase = Visitor::Phase;
        if (fox.resident) {
            fox.leaving = true;
            if (fox.phase != Phase::jumping && fox.phase != Phase::celebrating)
                walkOff(fox, height);
        } else {
            switch (fox.phase) {
            case Phase::walkingIn:
            case Phase::sniffing:
            case Phase::flicking:
            case Phase::catching:
                sendVisitorAway(fox, false);
                break;
            case Phase::wandering:
            case Phase::sitting:
            case Phase::napping:
                fox.leaving = true;
                walkOff(fox, height);
                break;
            default:
                break;
            }
        }
    }
    Plough p;
    p.x = width + Plough::startOffset;
    p.y = height;
    plough = p;
    return true;
}

void Simulation::stepPlough(double dt)
{
    if (!plough)
        return;
    Plough p = *plough;
    Pile* dock = presentDockPile();
    p.age += dt;

    bool drives = true;
    if (p.airborne) {
        p.vy += Plough::gravity * dt;
        p.y += p.vy * dt;
        if (p.leg == Plough::Leg::dock) {
            const double line = dock ? dock->edgeY : height;
            if (p.y >= line) {
                p.y = line;
                p.vy = 0;
                p.airborne = false;
                // It comes down on the Dock's left part: everything up to the blade is cleared at once.
                if (dock) {
                    ploughScrape(*dock, p, dock->originX, p.bladeX());
                    ploughPushBalls(*dock, p, true);
                }
            } else {
                drives = false;
            }
        } else if (p.y >= height) {
            p.y = height;
            p.vy = 0;
            p.airborne = false;
        }
    }

    if (drives) {
        const double oldBlade = p.bladeX();
        p.x += p.speed * p.direction * dt;
        if (!p.airborne) {
            Pile* under = p.leg == Plough::Leg::dock ? dock : ground.get();
            if (under) {
                ploughScrape(*under, p, oldBlade - bladeBack * p.direction, p.bladeX());
                ploughPushBalls(*under, p, false);
            }
        }
        ploughSpill(p, dt);
    }

    switch (p.leg) {
    case Plough::Leg::bottom:
        if (p.bladeX() < 0 && p.collected > 0)
            dumpPloughLoad(p, 4 * p.direction);
        if (p.x < -Plough::edgeMargin) {
            if (!dock) {
                plough.reset();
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
        if (p.bladeX() > width && p.collected > 0)
            dumpPloughLoad(p, width + 4 * p.direction);
        if (p.x > width + Plough::edgeMargin) {
            plough.reset();
            return;
        }
        break;
    }
    plough = p;
}

void Simulation::dumpPloughLoad(Plough& p, double x0)
{
    double remaining = dumpShare * p.collected;
    const double size = p.loadSize();
    for (int i = 0; i < maxDumpPortions && remaining > 0.05; ++i) {
        const double portion = std::min(dumpPortion, remaining);
        const double u = effect->random(0.2, 0.9);
        effect->spray(layers, portion, x0, height - u * size, p.direction);
        remaining -= portion;
    }
    p.collected = 0;
}

void Simulation::ploughScrape(Pile& pile, Plough& p, double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!(pile.originX < hi && pile.originX + pile.innerWidth > lo) || pile.columnCount() == 0)
        return;
    // The columns whose centres lie in [lo, hi]; the overlap test keeps both ends finite.
    const double first = std::ceil((lo - pile.originX) / Pile::columnWidth - 0.5);
    const double last = std::floor((hi - pile.originX) / Pile::columnWidth - 0.5);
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

void Simulation::ploughPushBalls(Pile& pile, const Plough& p, bool all)
{
    const double d = p.direction;
    const double front = p.bladeX() + 0.7 * p.loadSize() * d;
    for (Snowball& ball : balls) {
        const bool loose = ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting;
        if (!loose || ball.surfaceID != pile.windowID)
            continue;
        const bool ahead = all || (ball.x - p.x) * d > 0;
        const bool reached = (front - (ball.x - ball.radius * d)) * d > 0;
        if (!ahead || !reached)
            continue;
        ball.x = front + 0.9 * ball.radius * d;
        ball.offset = ball.x - pile.originX;
        if (isInSnowman(ball.id))
            continue;
        ball.state = Snowball::State::rolling;
        ball.vx = p.speed * d;
    }
}

void Simulation::ploughSpill(const Plough& p, double dt)
{
    const double size = p.loadSize();
    if (p.airborne || !(1.2 * std::sqrt(p.collected) > 4))
        return;
    if (effect->random(0, 1) < spillRate * dt)
        effect->spill(
            layers, 1.2, p.bladeX() + 0.5 * size * p.direction, p.y - size, p.direction * p.speed * 3, -40);
}

} // namespace kelvara
