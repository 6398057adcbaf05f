#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Snowmen: making one from three stacked balls, its life step by step (falling apart, hops, moods, waves),
// smashing it, the hooks of shaken and fast windows, and spreading snow back over a pile.

namespace kelvara {

namespace {

constexpr double pi = std::numbers::pi;

// How much snow a pile may hold in a column when snow is put back on it.
double roomOn(const Pile& pile, double topInset, double maxPileHeight)
{
    const double cap = 1.5 * pile.heightLimit.value_or(maxPileHeight);
    return std::min(pile.edgeY - topInset, cap);
}

bool foxIsCalm(Visitor::Phase phase)
{
    return phase == Visitor::Phase::sitting || phase == Visitor::Phase::napping
        || phase == Visitor::Phase::hitBySnow || phase == Visitor::Phase::petted;
}

} // namespace

std::uint32_t Simulation::addSnowman(std::uint32_t bottomID, std::uint32_t middleID, std::uint32_t topID,
    bool selfBuilt, bool counted, double x)
{
    if (snowmen.size() >= 5) {
        const auto oldest = std::min_element(snowmen.begin(), snowmen.end(),
            [](const Snowman& a, const Snowman& b) { return a.born < b.born; });
        const Snowman gone = *oldest;
        snowmen.erase(oldest);
        if (heldSnowmanID == gone.id) {
            heldSnowmanID.reset();
            heldBallID.reset();
        }
        for (Snowball& ball : balls) {
            if (gone.contains(ball.id)) {
                ball.state = Snowball::State::melting;
                ball.meltsIntoPile = true;
            }
        }
    }
    Snowman snowman;
    snowman.id = nextSnowmanID;
    snowman.bottomID = bottomID;
    snowman.middleID = middleID;
    snowman.topID = topID;
    snowman.facing = x < width / 2 ? 1 : -1;
    const double u = effect->random(0, 1);
    snowman.hat = u < 0.4 ? Snowman::Hat::beanie : u < 0.7 ? Snowman::Hat::topHat : Snowman::Hat::noHat;
    snowman.born = time;
    snowman.lastTouched = time;
    snowman.selfBuilt = selfBuilt;
    snowmen.push_back(snowman);
    nextSnowmanID += 1;
    if (counted)
        snowmenCompleted += 1;
    return snowman.id;
}

void Simulation::smashSnowman(Snowman snowman, double dx, double snow)
{
    std::erase_if(snowmen, [&snowman](const Snowman& s) { return s.id == snowman.id; });
    if (heldSnowmanID == snowman.id) {
        heldSnowmanID.reset();
        heldBallID.reset();
    }
    double x0 = 0;
    double r0 = 1;
    Pile* target = nullptr;
    if (const Snowball* bottom = findBall(snowman.bottomID)) {
        x0 = bottom->x;
        r0 = bottom->radius;
        if (const auto surface = stackSurfaceID(*bottom))
            target = pile(*surface);
    }
    for (std::size_t i = balls.size(); i-- > 0;) {
        const Snowball& ball = balls[i];
        if (!snowman.contains(ball.id))
            continue;
        snow += pi * ball.radius * ball.radius;
        effect->burst(SnowballRules::flakeCount(ball.radius), layers, ball.x, ball.y, dx, -0.5);
        balls.erase(balls.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!target)
        return;
    const double room = roomOn(*target, topInset, maxPileHeight_);
    const double spread = std::max(1.6 * r0, std::min(snow / std::max(room, 1.0), 6 * r0));
    spreadSnow(*target, snow, x0, spread);
}

void Simulation::spreadSnow(Pile& p, double snow, double x, double radius)
{
    if (!(snow > 0) || !(radius > 0))
        return;
    const int count = p.columnCount();
    const auto j0 = floorIndex((std::max(p.originX, x - radius) - p.originX) / Pile::columnWidth, count);
    const auto j1 = floorIndex(
        (std::min(x + radius, p.originX + p.innerWidth - 0.001) - p.originX) / Pile::columnWidth, count);
    if (!j0 || !j1 || *j0 > *j1)
        return;
    const double room = roomOn(p, topInset, maxPileHeight_);
    if (!(room > 0))
        return;
    const auto weight = [&](int j) {
        const double c = std::cos(std::min(std::fabs(p.columnX(j) - x) / radius, 1.0) * pi / 2);
        return std::max(c * c, 0.05);
    };
    double total = 0;
    for (int j = *j0; j <= *j1; ++j) {
        if (p.isInSpans(p.columnX(j)))
            total += weight(j);
    }
    if (!(total > 0))
        return;

    auto& heights = p.heights();
    const double a = snow / Pile::columnWidth;
    double leftover = 0;
    for (int j = *j0; j <= *j1; ++j) {
        if (!p.isInSpans(p.columnX(j)))
            continue;
        double& h = heights[static_cast<std::size_t>(j)];
        const double share = weight(j) * a / total;
        const double add = h >= room ? 0.0 : std::min(share, room - h);
        h += add;
        leftover += share - add;
    }
    // What found no room goes to the columns just outside the spread, half of what is left at a time.
    for (int k = 1; leftover > 0.01; ++k) {
        bool used = false;
        for (const int j : { *j0 - k, *j1 + k }) {
            if (j < 0 || j >= count || !p.isInSpans(p.columnX(j)))
                continue;
            double& h = heights[static_cast<std::size_t>(j)];
            if (!(room - h > 0))
                continue;
            const double put = std::min(leftover / 2 + 0.001, room - h);
            h += put;
            leftover -= put;
            used = true;
        }
        if (!used)
            break;
    }
}

void Simulation::stepSnowmen(double dt)
{
    std::size_t i = 0;
    while (i < snowmen.size()) {
        Snowman& snowman = snowmen[i];
        const Snowball* top = findBall(snowman.topID);
        const Snowball* middle = findBall(snowman.middleID);
        const Snowball* bottom = findBall(snowman.bottomID);
        const bool whole = top && middle && bottom && top->onBallID == snowman.middleID
            && middle->onBallID == snowman.bottomID && top->state != Snowball::State::melting
            && middle->state != Snowball::State::melting && bottom->state != Snowball::State::melting;
        if (whole) {
            snowman.age += dt;
            ++i;
            continue;
        }
        if (heldSnowmanID == snowman.id)
            heldSnowmanID.reset();
        snowmen.erase(snowmen.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Simulation::stepSnowmanLife(double dt)
{
    if (!arrivals.empty())
        stepArrivals(dt);
    tickSnowmanTimers(dt);
    for (Snowman& snowman : snowmen) {
        if (snowman.hopTime < 0)
            continue;
        snowman.hopTime += dt;
        if (snowman.hopTime >= Snowman::hopDuration)
            snowman.hopTime = -1;
    }
    stepFight(dt);
    stepFightBalls(dt);
}

void Simulation::tickSnowmanTimers(double dt)
{
    for (Snowman& snowman : snowmen) {
        if (snowman.surprisedFor > 0)
            snowman.surprisedFor = std::max(snowman.surprisedFor - dt, 0.0);
        if (snowman.dizzyFor > 0)
            snowman.dizzyFor = std::max(snowman.dizzyFor - dt, 0.0);
        if (snowman.waveFor > 0) {
            snowman.waveFor = std::max(snowman.waveFor - dt, 0.0);
            continue;
        }
        if (reduceMotion || !(snowman.age > 3))
            continue;
        const double u = effect->random(0, 1);
        if (!(dt / 40 > u))
            continue;
        if (snowman.dizzyFor <= 0 && snowmanMood(snowman) != Snowman::Mood::scared
            && snowman.surprisedFor <= 0 && heldSnowmanID != snowman.id)
            snowman.waveFor = Snowman::waveDuration;
    }
}

void Simulation::hopSnowman(std::uint32_t snowmanID)
{
    Snowman* snowman = findSnowman(snowmanID);
    if (!snowman || snowman->hopTime >= 0)
        return;
    snowman->hopTime = 0;
    snowman->surprisedFor = std::max(1.5, snowman->surprisedFor);
}

void Simulation::startleSnowmen(double x, double y)
{
    for (Snowman& snowman : snowmen) {
        const Snowball* top = findBall(snowman.topID);
        if (!top)
            continue;
        const double reach = top->radius + 60;
        if ((x - top->x) * (x - top->x) + (y - top->y) * (y - top->y) < reach * reach)
            snowman.surprisedFor = std::max(1.2, snowman.surprisedFor);
    }
}

Snowman::Mood Simulation::snowmanMood(const Snowman& snowman) const
{
    if (snowman.dizzyFor > 0)
        return Snowman::Mood::dizzy;
    if (visitor) {
        if (const Snowball* bottom = findBall(snowman.bottomID)) {
            const bool targeted = visitor->targetID == snowman.id;
            const bool near = !foxIsCalm(visitor->phase) && std::fabs(visitor->x - bottom->x) < 140
                && std::fabs(visitor->y - bottom->y) < 120;
            if (targeted || near)
                return Snowman::Mood::scared;
        }
    }
    if (snowman.surprisedFor > 0 || heldSnowmanID == snowman.id)
        return Snowman::Mood::surprised;
    return Snowman::Mood::happy;
}

Vec2 Simulation::snowmanArms(const Snowman& snowman) const
{
    if (snowman.dizzyFor <= 0 && snowmanMood(snowman) == Snowman::Mood::scared)
        return { 38, 38 };
    if (snowman.waveFor > 0) {
        const double e = Snowman::waveDuration - snowman.waveFor;
        const double raise
            = std::sin(std::min(4 * e, 1.0) * pi / 2) * 32 * std::min(4 * snowman.waveFor, 1.0);
        const double value = raise + 10 * std::sin(e * 2 * pi * 2.4);
        return snowman.facing < 0 ? Vec2 { value, 0 } : Vec2 { 0, value };
    }
    return {};
}

void Simulation::shakeSnowmen(Pile& p)
{
    const double turn = p.lastMove.x * p.fastTravel.x + p.lastMove.y * p.fastTravel.y;
    if (turn >= 0)
        p.fastTravel = { p.fastTravel.x + p.lastMove.x, p.fastTravel.y + p.lastMove.y };
    else
        p.fastTravel = p.lastMove;
    if (snowmen.empty())
        return;
    const double travel = std::sqrt(p.fastTravel.x * p.fastTravel.x + p.fastTravel.y * p.fastTravel.y);
    // Throwing removes snowmen; the ones standing now are each looked at once.
    std::array<std::uint32_t, 16> ids {};
    const std::size_t count = std::min(snowmen.size(), ids.size());
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = snowmen[i].id;
    for (std::size_t i = 0; i < count; ++i) {
        const Snowman* snowman = findSnowman(ids[i]);
        if (!snowman)
            continue;
        const Snowball* bottom = findBall(snowman->bottomID);
        if (!bottom || bottom->surfaceID != p.windowID)
            continue;
        if (travel > 90)
            throwSnowman(*snowman, 0.9 * p.vx, 0.9 * p.vy - 150);
        else if (turn < 0)
            hopSnowman(snowman->id);
    }
}

void Simulation::flingSnowballs(Pile& p)
{
    for (Snowball& ball : balls) {
        if (ball.surfaceID != p.windowID || isInSnowman(ball.id)
            || !(ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting))
            continue;
        ball.state = Snowball::State::flying;
        ball.surfaceID.reset();
        ball.vx = 0.9 * p.vx;
        ball.vy = 0.9 * p.vy - 150;
        releaseStacked(ball.id);
    }
}

} // namespace kelvara
