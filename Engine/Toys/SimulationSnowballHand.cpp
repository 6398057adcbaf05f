/*
 * Turns pointer movement into held, dragged and thrown snowballs. A ball enters the hand through
 * pickUpSnowball, scoopSnowball or receiveHeldSnowball, is moved by dragHeld, and normally leaves
 * through releaseSnowball or handOffHeldSnowball. heldBallID names it in between; for a snowman it
 * names the bottom ball, and heldSnowmanID is set as well. recordPointer has to store samples
 * during the drag, since throwVelocity measures the speed of release from them. Lookups return
 * pointers or indexes into one vector, which hold only until a ball is added or erased.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// Snowballs in the user's hand: the pointer history a throw is measured from, picking up, scooping,
// dragging, releasing, the cap on loose balls and handing a held ball to another screen.

namespace kelvara {

namespace {

// throwVelocity wraps with the plain number 16, so the two have to change together.
constexpr std::size_t historySlots = 16;
constexpr double scoopArea = 36 * std::numbers::pi; // a ball of radius 6

bool liesOnSnow(const Snowball& ball)
{
    return ball.state == Snowball::State::rolling || ball.state == Snowball::State::resting;
}

} // namespace

Snowball* findBall(Simulation& sim, std::uint32_t id)
{
    for (Snowball& ball : sim.toys.balls) {
        if (ball.id == id)
            return &ball;
    }
    return nullptr;
}

const Snowball* findBall(const Simulation& sim, std::uint32_t id)
{
    for (const Snowball& ball : sim.toys.balls) {
        if (ball.id == id)
            return &ball;
    }
    return nullptr;
}

std::optional<std::size_t> ballIndex(const Simulation& sim, std::uint32_t id)
{
    for (std::size_t i = 0; i < sim.toys.balls.size(); ++i) {
        if (sim.toys.balls[i].id == id)
            return i;
    }
    return std::nullopt;
}

Snowman* findSnowman(Simulation& sim, std::uint32_t id)
{
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.id == id)
            return &snowman;
    }
    return nullptr;
}

// Writes into a ring: once 16 samples are stored, the newest replaces the oldest.
void recordPointer(Simulation& sim, double x, double y)
{
    sim.pointerHistory[static_cast<std::size_t>(sim.pointerHistoryNext)] = { sim.pointerClock, x, y };
    sim.pointerHistoryNext = (sim.pointerHistoryNext + 1) % static_cast<int>(historySlots);
    sim.pointerHistoryCount = std::min(static_cast<int>(historySlots), sim.pointerHistoryCount + 1);
}

// Average speed between the newest sample and the oldest one still within velocityWindow of it.
// Moving 30 pt in 0.02 s gives 1500 pt/s. A span of 8 ms or less gives zero, since dividing by it
// would blow up small jitters.
Vec2 throwVelocity(const Simulation& sim)
{
    if (sim.pointerHistoryCount < 2)
        return {};
    // slot(1) is the newest sample. Adding 16 keeps the index from going negative: next 2 and back
    // 3 give 15.
    const auto slot = [&sim](int back) {
        return sim.pointerHistory[static_cast<std::size_t>((sim.pointerHistoryNext - back + 16) % 16)];
    };
    const PointerSample newest = slot(1);
    PointerSample reference = newest;
    for (int k = 2; k <= sim.pointerHistoryCount; ++k) {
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

std::optional<std::size_t> snowballAt(const Simulation& sim, double x, double y)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < sim.toys.balls.size(); ++i) {
        const Snowball& ball = sim.toys.balls[i];
        if (ball.state == Snowball::State::melting || ball.hidden || !ball.contains(x, y, 4))
            continue;
        // Where balls overlap, the one born last wins.
        if (!found || ball.born > sim.toys.balls[*found].born)
            found = i;
    }
    return found;
}

bool pickUpSnowball(Simulation& sim, double x, double y)
{
    const auto index = snowballAt(sim, x, y);
    if (!index)
        return false;
    const std::uint32_t id = sim.toys.balls[*index].id;
    sim.foxState.lastPlayTime = sim.time;
    touchSnowman(sim, id);

    // Whichever ball of a snowman is pressed, the bottom one goes into the hand; the upper ones
    // keep their links and are carried by followBallBelow. If the bottom ball is gone, the pressed
    // ball is picked up alone.
    for (const Snowman& snowman : sim.toys.snowmen) {
        if (!snowman.contains(id))
            continue;
        Snowball* bottom = findBall(sim, snowman.bottomID);
        if (!bottom)
            break;
        bottom->state = Snowball::State::held;
        bottom->surfaceID.reset();
        bottom->onBallID.reset();
        bottom->hidden = false;
        sim.toys.heldBallID = bottom->id;
        sim.toys.heldSnowmanID = snowman.id;
        // Keeps the distance from pointer to bottom ball, so the figure does not jump to the
        // pointer.
        sim.toys.heldSnowmanOffset = { bottom->x - x, bottom->y - y };
        return true;
    }

    Snowball& ball = sim.toys.balls[*index];
    ball.state = Snowball::State::held;
    ball.surfaceID.reset();
    ball.onBallID.reset();
    ball.thrown = false;
    ball.passTreeChecked = false;
    ball.fromSlingshot = false;
    ball.hidden = false;
    sim.toys.heldBallID = id;
    releaseStacked(sim, id);
    return true;
}

// Takes snow out of the pile and makes a held ball of it. Fails if the hand is full, no snow is
// hit or the list of balls is full.
bool scoopSnowball(Simulation& sim, double x, double y)
{
    if (sim.toys.heldBallID)
        return false;
    const auto hit = sim.snowAt(x, y);
    if (!hit)
        return false;
    sim.foxState.lastPlayTime = sim.time;
    // This marks one ball as melting but does not erase it, so the size check still has to follow.
    meltSurplusSnowball(sim, {});
    if (sim.toys.balls.size() >= Simulation::maxBalls)
        return false;

    Pile& source = *hit->pile;
    auto& heights = source.heights();
    double area = 0;
    // Starts at the column that was hit and works outward to two on either side, each 4 pt wide.
    // The full area of about 113 would need 28 pt of depth from one column; scoopDepth and the
    // snow present limit the share.
    for (const int step : { 0, -1, 1, -2, 2 }) {
        const int c = hit->column + step;
        if (c < 0 || c >= source.columnCount() || !(area < scoopArea))
            continue;
        double& h = heights[static_cast<std::size_t>(c)];
        const double take = std::min({ (scoopArea - area) / 4, SnowballRules::scoopDepth, h });
        h -= take;
        area += 4 * take;
    }
    // The full area gives a radius of 6; thin snow still gives at least 3.
    const double r = std::max(3.0, std::sqrt(area / std::numbers::pi));

    // Worked out after the snow was removed, so the ball sits in its hollow. The smaller y is used
    // below, which keeps it from starting under the pointer.
    double seat = y;
    if (auto s = source.surfaceY(x)) {
        for (double o = -0.7 * r; o <= 0.7 * r; o += 2) {
            if (const auto under = source.surfaceY(x + o))
                *s = std::min(*s, *under);
        }
        seat = *s - r + SnowballRules::sinkDepth(r);
    }

    holdNewBall(sim, x, std::min(seat, y), r, 0);
    return true;
}

// Ids must keep rising and new balls must go to the end, because stepSnowballs walks the list by
// id. The append may move the storage and invalidate pointers to balls.
void holdNewBall(Simulation& sim, double x, double y, double radius, double spin)
{
    Snowball ball;
    ball.id = sim.toys.nextBallID++;
    ball.x = x;
    ball.y = y;
    ball.radius = radius;
    ball.spin = spin;
    ball.state = Snowball::State::held;
    ball.byHand = true;
    ball.born = sim.time;
    sim.toys.balls.push_back(ball);
    sim.toys.heldBallID = ball.id;
}

// The first visible pile in reach wins. With snow at 500, base at 510 and a radius of 10, y may be
// from 488 to 520.
std::optional<PileSurface> pileUnderBall(Simulation& sim, double x, double y, double radius)
{
    for (const auto& visible : sim.visiblePiles) {
        const auto s = visible->surfaceY(x);
        if (!s || !(y >= *s - radius - 2) || !(y <= visible->baseY(x) + radius))
            continue;
        return PileSurface { visible.get(), *s };
    }
    return std::nullopt;
}

std::optional<Vec2> dockPushOut(Simulation& sim, const Snowball& ball, bool sidewaysOnly)
{
    if (!sim.dockBox)
        return std::nullopt;
    const double r = ball.radius;
    // Smaller than the radius by the sink depth and half a point, so slight contact is no overlap.
    // The push below leads a full radius away, beyond this reach, and so does not trigger again at
    // once.
    const double e = r - SnowballRules::sinkDepth(r) - 0.5;
    if (!(e > 0))
        return std::nullopt;
    const WindowRect& dock = *sim.dockBox;
    const double cx = std::clamp(ball.x, dock.x, dock.x + dock.width);
    const double cy = std::clamp(ball.y, dock.y, dock.y + dock.height);
    const double dx = ball.x - cx;
    const double dy = ball.y - cy;
    if (!(dx * dx + dy * dy < e * e))
        return std::nullopt;
    // The shorter way out wins: a Dock from 300 to 700 and a ball of radius 10 at 310 give -20 and
    // 400, so it moves left to 290.
    const double left = dock.x - r - ball.x;
    const double right = dock.x + dock.width + r - ball.x;
    const double side = std::fabs(left) < std::fabs(right) ? left : right;
    if (!sidewaysOnly) {
        // Going up is offered only where the Dock's pile has a surface at this x to receive the
        // ball.
        const auto dockPile = sim.piles.find(dockWindowID);
        if (dockPile != sim.piles.end() && dockPile->second->surfaceY(ball.x)) {
            const double up = dock.y - r - ball.y;
            if (std::fabs(up) < std::fabs(side))
                return Vec2 { 0, up };
        }
    }
    return Vec2 { side, 0 };
}

// Moves the lying balls that the held ball meets, or lifts the held ball over them, and returns
// whether it was lifted. Balls of a snowman are left alone. Up to three passes run, since a lift
// off one ball may lead into another.
bool pushSnowballs(Simulation& sim, Snowball& ball, bool sideways, Vec2 previous, double dt)
{
    const double dtc = std::max(dt, 1.0 / 240);
    // The ball climbs at 600 pt/s at most, 10 pt in a step of 1/60 s, so it does not leap onto a
    // large ball.
    const double riseLimit = previous.y - 600 * dt;
    const double r = ball.radius;
    bool lifted = false;
    for (int pass = 0; pass < 3; ++pass) {
        bool overlapped = false;
        for (Snowball& other : sim.toys.balls) {
            if (other.id == ball.id || other.hidden || !liesOnSnow(other) || isInSnowman(sim, other.id))
                continue;
            const double reach = r + other.radius;
            const double dx = ball.x - other.x;
            const double dy = ball.y - other.y;
            if (!(reach * reach - 0.01 > dx * dx + dy * dy))
                continue;
            overlapped = true;
            // Pushing needs the held ball's centre to have been lower than the other's; from
            // higher up it climbs instead.
            if (sideways && previous.y > other.y) {
                // A ball stacked on another is not pushed sideways.
                if (!other.surfaceID)
                    continue;
                const double s = other.x >= previous.x ? 1.0 : -1.0;
                const double newX = ball.x + s * std::sqrt(reach * reach - dy * dy);
                // offset has to move along with x, as settleSnowball derives the position from it.
                other.offset += newX - other.x;
                other.x = newX;
                other.state = Snowball::State::rolling;
                // The pushed ball gets half the hand's speed, up to 300 pt/s: 5 pt in 1/60 s gives
                // 150.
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

// Works on a copy that store writes back by id, so each way out of the function has to call it
// once the copy is made. Over a pile the ball rolls on the snow and grows; elsewhere it follows
// the pointer.
void dragHeld(Simulation& sim, double x, double y, double dt)
{
    Snowball* held = sim.toys.heldBallID ? findBall(sim, *sim.toys.heldBallID) : nullptr;
    if (!held) {
        sim.toys.heldBallID.reset();
        return;
    }
    Snowball b = *held;
    const Vec2 previous { b.x, b.y };
    const double r = b.radius;
    const auto store = [&sim, &b] {
        if (Snowball* target = findBall(sim, b.id))
            *target = b;
    };
    const auto pushOutOfDock = [&sim, &b] {
        if (const auto push = dockPushOut(sim, b, false)) {
            b.x += push->x;
            b.y += push->y;
        }
    };

    if (sim.toys.heldSnowmanID && findSnowman(sim, *sim.toys.heldSnowmanID)) {
        const double tx = x + sim.toys.heldSnowmanOffset.x;
        const double ty = y + sim.toys.heldSnowmanOffset.y;
        b.x = tx;
        const auto under = pileUnderBall(sim, tx, ty, r);
        b.y = under ? std::min(ty, under->surfaceY - r + SnowballRules::sinkDepth(r)) : ty;
        pushOutOfDock();
        store();
        return;
    }

    if (const auto under = pileUnderBall(sim, x, y, r)) {
        Pile& p = *under->pile;
        const double s = under->surfaceY;
        b.x = x;
        b.y = s - r + SnowballRules::sinkDepth(r);
        const double dx = x - previous.x;
        b.spin += dx / r;
        // A ball lifted onto others has left the snow, so it gathers none.
        if (pushSnowballs(sim, b, true, previous, dt)) {
            store();
            return;
        }
        // Growth follows the distance moved: nothing when still, full from 2 pt a step.
        const double g = std::min(std::fabs(dx) / 2, 1.0);
        if (g > 0 && r < SnowballRules::maxRadius) {
            const double j0Edge = (std::max(p.originX, x - 0.8 * r) - p.originX) / Pile::columnWidth;
            const double j1Edge
                = (std::min(x + 0.8 * r, p.originX + p.innerWidth - 0.001) - p.originX) / Pile::columnWidth;
            const auto j0 = floorIndex(j0Edge, p.columnCount());
            const auto j1 = floorIndex(j1Edge, p.columnCount());
            if (j0 && j1 && *j0 <= *j1) {
                // Scaled to steps of 1/60 s and capped at six of them, so one long step cannot dig
                // a deep trench.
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
                // The gathered area is added to the disc: radius 10 and area 44 give about 10.7.
                // The centre then rises so that the larger ball sinks as its new radius asks.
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
    pushSnowballs(sim, b, false, previous, dt);
    pushOutOfDock();
    store();
}

// Ends the hold in one of three ways: the ball goes into the slingshot, a snowman is thrown or set
// down, or a single ball flies off. Only a fast single ball is marked thrown, which is what lets
// it strike snowmen and trees.
void releaseSnowball(Simulation& sim)
{
    const auto index = sim.toys.heldBallID ? ballIndex(sim, *sim.toys.heldBallID) : std::nullopt;
    sim.toys.heldBallID.reset();
    if (!index)
        return;
    const std::uint32_t id = sim.toys.balls[*index].id;
    sim.foxState.lastPlayTime = sim.time;
    touchSnowman(sim, id);

    Snowman* snowman = sim.toys.heldSnowmanID ? findSnowman(sim, *sim.toys.heldSnowmanID) : nullptr;
    if (!snowman && loadSlingshot(sim, *index))
        return;

    const Vec2 v = throwVelocity(sim);
    const double pace = std::sqrt(v.x * v.x + v.y * v.y);
    sim.toys.heldSnowmanID.reset();
    if (snowman) {
        // A fast snowman comes apart. A slower one stays whole: its bottom ball alone gets a
        // speed, and the others follow it.
        if (pace >= 900) {
            throwSnowman(sim, *snowman, 0.6 * v.x, 0.6 * v.y);
            return;
        }
        snowman->dizzyFor = 1.6;
        if (Snowball* ball = findBall(sim, id)) {
            ball->vx = SnowballRules::dropSpeedFactor * v.x;
            ball->vy = SnowballRules::dropSpeedFactor * v.y;
            ball->state = Snowball::State::flying;
        }
        return;
    }

    Snowball& ball = sim.toys.balls[*index];
    if (pace >= SnowballRules::minThrowSpeed) {
        // Scaling both parts by one factor caps the speed without turning the throw.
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

// Takes the snowman by value because its entry in the list is erased first, while its ball ids are
// still needed.
void throwSnowman(Simulation& sim, Snowman snowman, double vx, double vy)
{
    std::erase_if(sim.toys.snowmen, [&snowman](const Snowman& s) { return s.id == snowman.id; });
    if (sim.toys.heldSnowmanID == snowman.id) {
        sim.toys.heldSnowmanID.reset();
        sim.toys.heldBallID.reset();
    }
    std::optional<Vec2> middle;
    for (Snowball& ball : sim.toys.balls) {
        // h spreads the pieces: bottom, middle and top gain upward speeds of 60, 120 and 180, and
        // sideways -70, 0 and 70 before the random part.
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
        ball.vx = vx + 70 * h + sim.effect->random(-40, 40);
        ball.vy = vy - 120 - 60 * h;
        if (ball.id == snowman.middleID)
            middle = Vec2 { ball.x, ball.y };
    }
    if (middle)
        sim.effect->burst(16, sim.layers, middle->x, middle->y, 0, -1);
}

// At maxLooseBalls or more, one loose ball starts melting. Held balls, those of snowmen and those
// in keep are spared, so it may find none to melt.
void meltSurplusSnowball(Simulation& sim, std::span<const std::uint32_t> keep)
{
    int loose = 0;
    for (const Snowball& ball : sim.toys.balls) {
        if (ball.state != Snowball::State::melting && !isInSnowman(sim, ball.id))
            ++loose;
    }
    if (loose < SnowballRules::maxLooseBalls)
        return;
    Snowball* chosen = nullptr;
    for (Snowball& ball : sim.toys.balls) {
        if (ball.state == Snowball::State::held || ball.state == Snowball::State::melting
            || isInSnowman(sim, ball.id) || std::find(keep.begin(), keep.end(), ball.id) != keep.end())
            continue;
        if (!chosen) {
            chosen = &ball;
            continue;
        }
        const bool resting = ball.state == Snowball::State::resting;
        const bool chosenResting = chosen->state == Snowball::State::resting;
        // Resting comes before age: a resting ball born at 9 s is chosen over a flying one born at
        // 2 s. Among equals the oldest goes.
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
    releaseStacked(sim, chosen->id);
}

void touchSnowman(Simulation& sim, std::uint32_t ballID)
{
    for (Snowman& snowman : sim.toys.snowmen) {
        if (snowman.contains(ballID))
            snowman.lastTouched = sim.time;
    }
}

bool isInSnowman(const Simulation& sim, std::uint32_t ballID)
{
    return std::any_of(sim.toys.snowmen.begin(), sim.toys.snowmen.end(),
        [ballID](const Snowman& s) { return s.contains(ballID); });
}

// Frees the balls lying directly on this one. Balls higher up keep their links until
// followBallBelow looks at them. A ball already melting goes on melting but no longer feeds a
// pile, having lost its support.
void releaseStacked(Simulation& sim, std::uint32_t ballID)
{
    for (Snowball& ball : sim.toys.balls) {
        if (ball.onBallID != ballID)
            continue;
        ball.onBallID.reset();
        if (ball.state == Snowball::State::melting)
            ball.meltsIntoPile = false;
        else
            ball.state = Snowball::State::flying;
    }
}

// Takes the held ball out of this simulation and returns its radius and spin, which
// receiveHeldSnowball needs to rebuild it. A held snowman is not handed over.
std::optional<HandedBall> handOffHeldSnowball(Simulation& sim)
{
    if (sim.toys.heldSnowmanID || !sim.toys.heldBallID)
        return std::nullopt;
    const auto index = ballIndex(sim, *sim.toys.heldBallID);
    if (!index)
        return std::nullopt;
    const HandedBall handed { sim.toys.balls[*index].radius, sim.toys.balls[*index].spin };
    sim.toys.heldBallID.reset();
    // The old samples must not count toward a later throw.
    sim.pointerHistoryCount = 0;
    sim.toys.balls.erase(sim.toys.balls.begin() + static_cast<std::ptrdiff_t>(*index));
    return handed;
}

// The ball gets a new id and birth time here. On false nothing was taken over, so the caller still
// has the ball to deal with.
bool receiveHeldSnowball(Simulation& sim, double radius, double spin, double x, double y)
{
    if (sim.toys.heldBallID)
        return false;
    sim.foxState.lastPlayTime = sim.time;
    meltSurplusSnowball(sim, {});
    if (sim.toys.balls.size() >= Simulation::maxBalls)
        return false;
    holdNewBall(sim, x, y, radius, spin);
    sim.pointerHistoryCount = 0;
    return true;
}

} // namespace kelvara
