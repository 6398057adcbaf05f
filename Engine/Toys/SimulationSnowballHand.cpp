#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// Snowballs in the user's hand: the pointer history a throw is measured from, picking up, scooping,
// dragging, releasing, the cap on loose balls and handing a held ball to another screen.

namespace kelvara {

namespace {

constexpr std::size_t historySlots = 16;
constexpr double scoopArea = 36 * std::numbers::pi; // a ball of radius 6

bool liesOnSnow(const Snowball& ball)
{
    return ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting;
}

} // namespace

Snowball* Simulation::findBall(std::uint32_t id)
{
    for (Snowball& ball : balls) {
        if (ball.id == id)
            return &ball;
    }
    return nullptr;
}

const Snowball* Simulation::findBall(std::uint32_t id) const
{
    for (const Snowball& ball : balls) {
        if (ball.id == id)
            return &ball;
    }
    return nullptr;
}

std::optional<std::size_t> Simulation::ballIndex(std::uint32_t id) const
{
    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (balls[i].id == id)
            return i;
    }
    return std::nullopt;
}

Snowman* Simulation::findSnowman(std::uint32_t id)
{
    for (Snowman& snowman : snowmen) {
        if (snowman.id == id)
            return &snowman;
    }
    return nullptr;
}

void Simulation::recordPointer(double x, double y)
{
    pointerHistory[static_cast<std::size_t>(pointerHistoryNext)] = { pointerClock, x, y };
    pointerHistoryNext = (pointerHistoryNext + 1) % static_cast<int>(historySlots);
    pointerHistoryCount = std::min(static_cast<int>(historySlots), pointerHistoryCount + 1);
}

Vec2 Simulation::throwVelocity() const
{
    if (pointerHistoryCount < 2)
        return {};
    const auto slot = [this](int back) {
        return pointerHistory[static_cast<std::size_t>((pointerHistoryNext - back + 16) % 16)];
    };
    const PointerSample newest = slot(1);
    PointerSample reference = newest;
    for (int k = 2; k <= pointerHistoryCount; ++k) {
        const PointerSample older = slot(k);
        if (newest.time - older.time > SnowballRules::velocityWindow)
            break;
        reference = older;
    }
    const double dt = newest.time - reference.time;
    if (!(dt > 0.008))
        return {};
    return { (newest.x - reference.x) / dt, (newest.y - reference.y) / dt };
}

std::optional<std::size_t> Simulation::snowballAt(double x, double y) const
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const Snowball& ball = balls[i];
        if (ball.state == Snowball::State::melting || ball.hidden || !ball.contains(x, y, 4))
            continue;
        if (!found || ball.born > balls[*found].born)
            found = i;
    }
    return found;
}

bool Simulation::pickUpSnowball(double x, double y)
{
    const auto index = snowballAt(x, y);
    if (!index)
        return false;
    const std::uint32_t id = balls[*index].id;
    lastPlayTime = time;
    touchSnowman(id);

    for (const Snowman& snowman : snowmen) {
        if (!snowman.contains(id))
            continue;
        Snowball* bottom = findBall(snowman.bottomID);
        if (!bottom)
            break;
        bottom->state = Snowball::State::held;
        bottom->surfaceID.reset();
        bottom->onBallID.reset();
        bottom->hidden = false;
        heldBallID = bottom->id;
        heldSnowmanID = snowman.id;
        heldSnowmanOffset = { bottom->x - x, bottom->y - y };
        return true;
    }

    Snowball& ball = balls[*index];
    ball.state = Snowball::State::held;
    ball.surfaceID.reset();
    ball.onBallID.reset();
    ball.thrown = false;
    ball.passTreeChecked = false;
    ball.fromSlingshot = false;
    ball.hidden = false;
    heldBallID = id;
    releaseStacked(id);
    return true;
}

bool Simulation::scoopSnowball(double x, double y)
{
    if (heldBallID)
        return false;
    const auto hit = snowAt(x, y);
    if (!hit)
        return false;
    lastPlayTime = time;
    meltSurplusSnowball({});
    if (balls.size() >= maxBalls)
        return false;

    Pile& source = *hit->pile;
    auto& heights = source.heights();
    double area = 0;
    for (const int step : { 0, -1, 1, -2, 2 }) {
        const int c = hit->column + step;
        if (c < 0 || c >= source.columnCount() || !(area < scoopArea))
            continue;
        double& h = heights[static_cast<std::size_t>(c)];
        const double take = std::min({ (scoopArea - area) / 4, SnowballRules::scoopDepth, h });
        h -= take;
        area += 4 * take;
    }
    const double r = std::max(3.0, std::sqrt(area / std::numbers::pi));

    double seat = y;
    if (auto s = source.surfaceY(x)) {
        for (double o = -0.7 * r; o <= 0.7 * r; o += 2) {
            if (const auto under = source.surfaceY(x + o))
                *s = std::min(*s, *under);
        }
        seat = *s - r + SnowballRules::sinkDepth(r);
    }

    holdNewBall(x, std::min(seat, y), r, 0);
    return true;
}

void Simulation::holdNewBall(double x, double y, double radius, double spin)
{
    Snowball ball;
    ball.id = nextBallID++;
    ball.x = x;
    ball.y = y;
    ball.radius = radius;
    ball.spin = spin;
    ball.state = Snowball::State::held;
    ball.byHand = true;
    ball.born = time;
    balls.push_back(ball);
    heldBallID = ball.id;
}

std::optional<PileSurface> Simulation::pileUnderBall(double x, double y, double radius)
{
    for (const auto& visible : visiblePiles) {
        const auto s = visible->surfaceY(x);
        if (!s || !(y >= *s - radius - 2) || !(y <= visible->baseY(x) + radius))
            continue;
        return PileSurface { visible.get(), *s };
    }
    return std::nullopt;
}

std::optional<Vec2> Simulation::dockPushOut(const Snowball& ball, bool sidewaysOnly)
{
    if (!dockBox)
        return std::nullopt;
    const double r = ball.radius;
    const double e = r - SnowballRules::sinkDepth(r) - 0.5;
    if (!(e > 0))
        return std::nullopt;
    const WindowRect& dock = *dockBox;
    const double cx = std::clamp(ball.x, dock.x, dock.x + dock.width);
    const double cy = std::clamp(ball.y, dock.y, dock.y + dock.height);
    const double dx = ball.x - cx;
    const double dy = ball.y - cy;
    if (!(dx * dx + dy * dy < e * e))
        return std::nullopt;
    const double left = dock.x - r - ball.x;
    const double right = dock.x + dock.width + r - ball.x;
    const double side = std::fabs(left) < std::fabs(right) ? left : right;
    if (!sidewaysOnly) {
        const auto dockPile = piles.find(dockWindowID);
        if (dockPile != piles.end() && dockPile->second->surfaceY(ball.x)) {
            const double up = dock.y - r - ball.y;
            if (std::fabs(up) < std::fabs(side))
                return Vec2 { 0, up };
        }
    }
    return Vec2 { side, 0 };
}

bool Simulation::pushSnowballs(Snowball& ball, bool sideways, Vec2 previous, double dt)
{
    const double dtc = std::max(dt, 1.0 / 240);
    const double riseLimit = previous.y - 600 * dt;
    const double r = ball.radius;
    bool lifted = false;
    for (int pass = 0; pass < 3; ++pass) {
        bool overlapped = false;
        for (Snowball& other : balls) {
            if (other.id == ball.id || other.hidden || !liesOnSnow(other) || isInSnowman(other.id))
                continue;
            const double reach = r + other.radius;
            const double dx = ball.x - other.x;
            const double dy = ball.y - other.y;
            if (!(reach * reach - 0.01 > dx * dx + dy * dy))
                continue;
            overlapped = true;
            if (sideways && previous.y > other.y) {
                // A ball stacked on another is not pushed sideways.
                if (!other.surfaceID)
                    continue;
                const double s = other.x >= previous.x ? 1.0 : -1.0;
                const double newX = ball.x + s * std::sqrt(reach * reach - dy * dy);
                other.offset += newX - other.x;
                other.x = newX;
                other.state = Snowball::State::rolling;
                other.vx = s * std::clamp(s * (ball.x - previous.x) / dtc * 0.5, 0.0, 300.0);
                continue;
            }
            const double h = std::max(other.y - std::sqrt(reach * reach - dx * dx), riseLimit);
            if (ball.y > h) {
                ball.y = h;
                lifted = true;
            }
        }
        if (!overlapped)
            break;
    }
    return lifted;
}

void Simulation::dragHeld(double x, double y, double dt)
{
    Snowball* held = heldBallID ? findBall(*heldBallID) : nullptr;
    if (!held) {
        heldBallID.reset();
        return;
    }
    Snowball b = *held;
    const Vec2 previous { b.x, b.y };
    const double r = b.radius;
    const auto store = [this, &b] {
        if (Snowball* target = findBall(b.id))
            *target = b;
    };
    const auto pushOutOfDock = [this, &b] {
        if (const auto push = dockPushOut(b, false)) {
            b.x += push->x;
            b.y += push->y;
        }
    };

    if (heldSnowmanID && findSnowman(*heldSnowmanID)) {
        const double tx = x + heldSnowmanOffset.x;
        const double ty = y + heldSnowmanOffset.y;
        b.x = tx;
        const auto under = pileUnderBall(tx, ty, r);
        b.y = under ? std::min(ty, under->surfaceY - r + SnowballRules::sinkDepth(r)) : ty;
        pushOutOfDock();
        store();
        return;
    }

    if (const auto under = pileUnderBall(x, y, r)) {
        Pile& p = *under->pile;
        const double s = under->surfaceY;
        b.x = x;
        b.y = s - r + SnowballRules::sinkDepth(r);
        const double dx = x - previous.x;
        b.spin += dx / r;
        if (pushSnowballs(b, true, previous, dt)) {
            store();
            return;
        }
        const double g = std::min(std::fabs(dx) / 2, 1.0);
        if (g > 0 && r < SnowballRules::maxRadius) {
            const double j0Edge = (std::max(p.originX, x - 0.8 * r) - p.originX) / Pile::columnWidth;
            const double j1Edge
                = (std::min(x + 0.8 * r, p.originX + p.innerWidth - 0.001) - p.originX) / Pile::columnWidth;
            const auto j0 = floorIndex(j0Edge, p.columnCount());
            const auto j1 = floorIndex(j1Edge, p.columnCount());
            if (j0 && j1 && *j0 <= *j1) {
                const double take = std::min(6.0, 60 * dt) * SnowballRules::rollGrowth * g;
                auto& heights = p.heights();
                double area = 0;
                for (int j = *j0; j <= *j1; ++j) {
                    if (!p.isInSpans(p.columnX(j)))
                        continue;
                    double& h = heights[static_cast<std::size_t>(j)];
                    const double t = std::min(h, take);
                    h -= t;
                    area += 4 * t;
                }
                const double grown
                    = std::min(std::sqrt(area / std::numbers::pi + r * r), SnowballRules::maxRadius);
                b.radius = grown;
                b.y = s - grown + SnowballRules::sinkDepth(grown);
            }
        }
        pushOutOfDock();
        store();
        return;
    }

    // In the air it climbs onto the balls it meets, as a ball dragged over snow does.
    b.x = x;
    b.y = y;
    pushSnowballs(b, false, previous, dt);
    pushOutOfDock();
    store();
}

void Simulation::releaseSnowball()
{
    const auto index = heldBallID ? ballIndex(*heldBallID) : std::nullopt;
    heldBallID.reset();
    if (!index)
        return;
    const std::uint32_t id = balls[*index].id;
    lastPlayTime = time;
    touchSnowman(id);

    Snowman* snowman = heldSnowmanID ? findSnowman(*heldSnowmanID) : nullptr;
    if (!snowman && loadSlingshot(*index))
        return;

    const Vec2 v = throwVelocity();
    const double pace = std::sqrt(v.x * v.x + v.y * v.y);
    heldSnowmanID.reset();
    if (snowman) {
        if (pace >= 900) {
            throwSnowman(*snowman, 0.6 * v.x, 0.6 * v.y);
            return;
        }
        snowman->dizzyFor = 1.6;
        if (Snowball* ball = findBall(id)) {
            ball->vx = SnowballRules::dropSpeedFactor * v.x;
            ball->vy = SnowballRules::dropSpeedFactor * v.y;
            ball->state = Snowball::State::flying;
        }
        return;
    }

    Snowball& ball = balls[*index];
    if (pace >= SnowballRules::minThrowSpeed) {
        const double scale = std::min(SnowballRules::maxThrowSpeed / pace, 1.0);
        ball.vx = v.x * scale;
        ball.vy = v.y * scale;
        ball.thrown = true;
        ball.passTreeChecked = false;
    } else {
        ball.vx = SnowballRules::dropSpeedFactor * v.x;
        ball.vy = SnowballRules::dropSpeedFactor * v.y;
    }
    ball.state = Snowball::State::flying;
}

void Simulation::throwSnowman(Snowman snowman, double vx, double vy)
{
    std::erase_if(snowmen, [&snowman](const Snowman& s) { return s.id == snowman.id; });
    if (heldSnowmanID == snowman.id) {
        heldSnowmanID.reset();
        heldBallID.reset();
    }
    std::optional<Vec2> middle;
    for (Snowball& ball : balls) {
        double h = 0;
        if (ball.id == snowman.bottomID)
            h = -1;
        else if (ball.id == snowman.middleID)
            h = 0;
        else if (ball.id == snowman.topID)
            h = 1;
        else
            continue;
        ball.state = Snowball::State::flying;
        ball.onBallID.reset();
        ball.surfaceID.reset();
        ball.thrown = false;
        ball.vx = vx + 70 * h + effect->random(-40, 40);
        ball.vy = vy - 120 - 60 * h;
        if (ball.id == snowman.middleID)
            middle = Vec2 { ball.x, ball.y };
    }
    if (middle)
        effect->burst(16, layers, middle->x, middle->y, 0, -1);
}

void Simulation::meltSurplusSnowball(std::span<const std::uint32_t> keep)
{
    int loose = 0;
    for (const Snowball& ball : balls) {
        if (ball.state != Snowball::State::melting && !isInSnowman(ball.id))
            ++loose;
    }
    if (loose < SnowballRules::maxLooseBalls)
        return;
    Snowball* chosen = nullptr;
    for (Snowball& ball : balls) {
        if (ball.state == Snowball::State::held || ball.state == Snowball::State::melting
            || isInSnowman(ball.id) || std::find(keep.begin(), keep.end(), ball.id) != keep.end())
            continue;
        if (!chosen) {
            chosen = &ball;
            continue;
        }
        const bool resting = ball.state == Snowball::State::resting;
        const bool chosenResting = chosen->state == Snowball::State::resting;
        if (resting != chosenResting) {
            if (resting)
                chosen = &ball;
            continue;
        }
        if (ball.born < chosen->born)
            chosen = &ball;
    }
    if (!chosen)
        return;
    chosen->state = Snowball::State::melting;
    chosen->meltsIntoPile = true;
    releaseStacked(chosen->id);
}

void Simulation::touchSnowman(std::uint32_t ballID)
{
    for (Snowman& snowman : snowmen) {
        if (snowman.contains(ballID))
            snowman.lastTouched = time;
    }
}

bool Simulation::isInSnowman(std::uint32_t ballID) const
{
    return std::any_of(
        snowmen.begin(), snowmen.end(), [ballID](const Snowman& s) { return s.contains(ballID); });
}

void Simulation::releaseStacked(std::uint32_t ballID)
{
    for (Snowball& ball : balls) {
        if (ball.onBallID != ballID)
            continue;
        ball.onBallID.reset();
        if (ball.state == Snowball::State::melting)
            ball.meltsIntoPile = false;
        else
            ball.state = Snowball::State::flying;
    }
}

std::optional<HandedBall> Simulation::handOffHeldSnowball()
{
    if (heldSnowmanID || !heldBallID)
        return std::nullopt;
    const auto index = ballIndex(*heldBallID);
    if (!index)
        return std::nullopt;
    const HandedBall handed { balls[*index].radius, balls[*index].spin };
    heldBallID.reset();
    pointerHistoryCount = 0;
    balls.erase(balls.begin() + static_cast<std::ptrdiff_t>(*index));
    return handed;
}

bool Simulation::receiveHeldSnowball(double radius, double spin, double x, double y)
{
    if (heldBallID)
        return false;
    lastPlayTime = time;
    meltSurplusSnowball({});
    if (balls.size() >= maxBalls)
        return false;
    holdNewBall(x, y, radius, spin);
    pointerHistoryCount = 0;
    return true;
}

} // namespace kelvara
