#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>

// The fox's visits as the world starts them: the snow-play dispatcher and its 5-second checks, the choice of
// a target, the send-fox command, the resident fox, sending the fox away, and its tracks in the ground snow.

namespace kelvara {

namespace {

// A fox walking in from beyond a screen side with the values every new fox starts from.
Visitor newFox(double x, double height)
{
    Visitor fox;
    fox.x = x;
    fox.y = height;
    fox.walkSpeed = Visitor::walkInSpeed;
    fox.lookTimer = 2;
    fox.petSide = 1;
    fox.fleeDirection = 1;
    fox.snowSpot = { 0, -30 };
    fox.jumpHeight = 45;
    return fox;
}

double toward(double goal, double x)
{
    return goal >= x ? 1 : -1;
}

} // namespace

void Simulation::stampTrack(double x, double depth)
{
    if (!ground->hasSpans() || !ground->isInSpans(x))
        return;
    const auto c = ground->column(x);
    if (!c)
        return;
    auto& h = ground->heights();
    const auto press = [&](int i, double d) {
        if (i < 0 || i >= ground->columnCount())
            return;
        double& v = h[static_cast<std::size_t>(i)];
        v = std::max(v - d, 0.0);
    };
    press(*c, depth);
    press(*c - 1, depth / 2);
    press(*c + 1, depth / 2);
}

void Simulation::snowPlay(double dt)
{
    if (selfBuild) {
        if (selfBuildSnowmen)
            stepSelfBuild(dt);
        else
            cancelSelfBuild();
    }
    if (visitor)
        stepVisitor(dt);
    if (!foxHearts.empty())
        stepFoxHearts(dt);
    if (time >= nextSnowPlayCheck) {
        nextSnowPlayCheck = time + 5;
        if (!selfBuild)
            maybeStartSelfBuild();
        checkVisitor();
        foxTreeVisit();
        keepResidentFox();
    }
}

std::optional<VisitorTarget> Simulation::pickVisitorTarget(bool force)
{
    double delay = 0;
    if (!force) {
        if (!visitorDelaySeconds)
            return std::nullopt;
        delay = *visitorDelaySeconds;
    }
    std::optional<VisitorTarget> best;
    for (const Snowman& snowman : snowmen) {
        if (time - snowman.lastTouched < delay || heldSnowmanID == snowman.id)
            continue;
        if (best && !(snowman.lastTouched < best->snowman.lastTouched))
            continue;
        const Snowball* ball = findBall(snowman.bottomID);
        if (!ball || ball->state != Snowball::State::resting || ball->hidden || !ball->surfaceID)
            continue;
        const bool arriving = std::any_of(arrivals.begin(), arrivals.end(),
            [&snowman](const SnowmanArrival& a) { return a.snowmanID == snowman.id; });
        if (arriving)
            continue;
        double standX = ball->x;
        if (*ball->surfaceID != groundWindowID && *ball->surfaceID != dockWindowID) {
            const auto spot = groundSpotBeside(*ball);
            if (!spot)
                continue;
            standX = *spot;
        }
        best = VisitorTarget { snowman, *ball, standX };
    }
    return best;
}

std::optional<double> Simulation::groundSpotBeside(const Snowball& ball) const
{
    constexpr double half = 31.25;
    const auto good = [&](double x) {
        return x - half > 8 && x + half < width - 8 && ground->isInSpans(x - half) && ground->isInSpans(x)
            && ground->isInSpans(x + half);
    };
    const double first = ball.x < width / 2 ? 1 : -1;
    for (int i = 0; i < 33; ++i) {
        const double d = 40 + 8 * i;
        if (good(ball.x + first * d))
            return ball.x + first * d;
        if (good(ball.x - first * d))
            return ball.x - first * d;
    }
    return std::nullopt;
}

bool Simulation::groundRoomAt(double side, double x, double reach) const
{
    const double p = x + side * reach;
    return p - 30 > 0 && p + 30 < width && ground->isInSpans(p);
}

// The side the fox comes from, unless only the other side has room.
static double chooseStandSide(const Simulation& world, double u, double x, double reach)
{
    if (world.groundRoomAt(u, x, reach))
        return u;
    if (world.groundRoomAt(-u, x, reach))
        return -u;
    return u;
}

void Simulation::checkVisitor()
{
    if (!visitorDelaySeconds || plough)
        return;
    if (visitor) {
        const Visitor& fox = *visitor;
        const bool busy = fox.phase == Visitor::Phase::celebrating || fox.phase == Visitor::Phase::catching
            || fox.phase == Visitor::Phase::petted;
        if (!fox.resident || fox.leaving || fox.targetID || fox.treeID || fox.carryingStar || busy)
            return;
    }
    if (const auto target = pickVisitorTarget(false)) {
        startVisitor(target->snowman, target->ball, false, target->standX);
        return;
    }
    if (const auto tree = treeForFox(false))
        startTreeErrand(*tree, Visitor::TreeErrand::star, false, false);
}

void Simulation::startVisitor(const Snowman& snowman, const Snowball& ball, bool sent, double standX)
{
    if (!visitor) {
        visitor = newFox(standX < width / 2 ? -30 : width + 30, height);
        visitor->resident = residentFox_;
    }
    Visitor& fox = *visitor;
    fox.direction = toward(standX, fox.x);
    fox.phase = Visitor::Phase::walkingIn;
    fox.phaseTime = 0;
    fox.targetID = snowman.id;
    fox.goalX = standX;
    fox.alert = false;
    fox.chosenAt = time;
    fox.sent = sent;
    fox.stayUntil.reset();
    fox.flickFromX = ball.x;
    const double u = ball.x > fox.x ? -1 : 1;
    fox.standSide = chooseStandSide(*this, u, ball.x, ball.radius + 18);
}

void Simulation::startTreeErrand(
    const ChristmasTree& tree, Visitor::TreeErrand errand, bool sent, bool ownRounds)
{
    if (!visitor) {
        visitor = newFox(tree.x < width / 2 ? -30 : width + 30, height);
        visitor->resident = residentFox_;
    }
    Visitor& fox = *visitor;
    fox.direction = toward(tree.x, fox.x);
    fox.phase = Visitor::Phase::walkingIn;
    fox.phaseTime = 0;
    fox.alert = false;
    fox.chosenAt = time;
    fox.sent = sent;
    fox.stayUntil.reset();
    fox.treeID = tree.id;
    fox.treeErrand = errand;
    fox.ownRounds = ownRounds;
    const double u = tree.x > fox.x ? -1 : 1;
    fox.standSide = chooseStandSide(*this, u, tree.x, TreeShape(tree.height).potHalfWidth + 18);
}

bool Simulation::sendFox()
{
    if (plough || !ground->hasSpans())
        return false;
    if (visitor) {
        const Visitor& fox = *visitor;
        using P = Visitor::Phase;
        const bool busy = fox.phase == P::jumping || fox.phase == P::celebrating || fox.phase == P::hitBySnow
            || fox.phase == P::catching || fox.phase == P::petted;
        if (!fox.resident || fox.leaving || fox.targetID || fox.treeID || fox.carryingStar || busy)
            return false;
    }
    if (const auto target = pickVisitorTarget(true)) {
        startVisitor(target->snowman, target->ball, true, target->standX);
        return true;
    }
    if (const auto tree = treeForFox(true)) {
        startTreeErrand(*tree, Visitor::TreeErrand::star, true, false);
        return true;
    }
    if (visitor)
        return false;
    const auto goal = visitorNextGoal();
    if (!goal)
        return false;
    const bool fromLeft = *goal < width / 2;
    Visitor fox = newFox(fromLeft ? -30 : width + 30, height);
    fox.direction = fromLeft ? 1 : -1;
    fox.phase = Visitor::Phase::wandering;
    fox.goalX = *goal;
    fox.standSide = -1;
    fox.sent = true;
    fox.resident = false;
    fox.stayUntil = time + effect->random(15, 25);
    visitor = fox;
    return true;
}

std::optional<double> Simulation::visitorNextGoal()
{
    constexpr double room = 62.5;
    double total = 0;
    for (const Span& span : ground->spans) {
        if (span.maxX - span.minX >= room)
            total += span.maxX - span.minX - room + 1;
    }
    if (!(total > 0))
        return std::nullopt;
    double r = effect->random(0, total);
    const Span* chosen = nullptr;
    for (const Span& span : ground->spans) {
        if (span.maxX - span.minX < room)
            continue;
        const double w = span.maxX - span.minX - room + 1;
        chosen = &span;
        if (w >= r)
            break;
        r -= w;
    }
    const double w = chosen->maxX - chosen->minX - room + 1;
    const double goal = chosen->minX + room / 2 + std::clamp(r, 0.0, w - 1);
    return std::clamp(goal, room / 2, std::max(room / 2, width - room / 2));
}

void Simulation::keepResidentFox()
{
    if (!residentFox_ || plough)
        return;
    if (!visitor) {
        const auto goal = visitorNextGoal();
        if (!goal)
            return;
        const bool fromLeft = *goal < width / 2;
        Visitor fox = newFox(fromLeft ? -30 : width + 30, height);
        fox.direction = fromLeft ? 1 : -1;
        fox.phase = Visitor::Phase::wandering;
        fox.goalX = *goal;
        fox.walkSpeed = 67.5;
        fox.resident = true;
        fox.standSide = -1;
        visitor = fox;
        return;
    }
    Visitor& fox = *visitor;
    const bool idle = fox.phase == Visitor::Phase::sitting || fox.phase == Visitor::Phase::napping;
    if (!fox.resident || fox.leaving || fox.targetID || !idle || ground->isInSpans(fox.x))
        return;
    if (const auto goal = visitorNextGoal()) {
        fox.phase = Visitor::Phase::wandering;
        fox.goalX = *goal;
        fox.walkSpeed = Visitor::wanderSpeed;
        fox.direction = toward(*goal, fox.x);
    } else {
        fox.phase = Visitor::Phase::walkingOut;
        fox.walkSpeed = Visitor::walkOutSpeed;
        fox.leaving = true;
        fox.targetID.reset();
        fox.direction = fox.x < width / 2 ? -1 : 1;
    }
    fox.phaseTime = 0;
    fox.y = height;
}

void Simulation::residentFoxChanged()
{
    if (!visitor) {
        if (residentFox_)
            nextSnowPlayCheck = std::min(nextSnowPlayCheck, time + 1);
        return;
    }
    Visitor& fox = *visitor;
    if (residentFox_) {
        fox.resident = true;
        fox.leaving = false;
        if (fox.phase != Visitor::Phase::walkingOut)
            return;
        if (const auto goal = visitorNextGoal()) {
            fox.phase = Visitor::Phase::wandering;
            fox.phaseTime = 0;
            fox.goalX = *goal;
            fox.walkSpeed = Visitor::wanderSpeed;
            fox.direction = toward(*goal, fox.x);
            fox.y = height;
            fox.alert = false;
        }
        return;
    }
    if (!fox.resident)
        return;
    const bool idle = fox.phase == Visitor::Phase::wandering || fox.phase == Visitor::Phase::sitting
        || fox.phase == Visitor::Phase::napping;
    fox.leaving = true;
    if (!idle || fox.targetID)
        return;
    fox.phase = Visitor::Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = height;
    fox.walkSpeed = Visitor::walkOutSpeed;
    fox.direction = fox.x < width / 2 ? -1 : 1;
    fox.targetID.reset();
    fox.alert = false;
}

void Simulation::sendVisitorAway(Visitor& fox, bool keepDirection)
{
    fox.targetID.reset();
    fox.treeID.reset();
    fox.sent = false;
    fox.knockOnLanding = false;
    if (fox.resident && !fox.leaving && residentFox_) {
        fox.phase = Visitor::Phase::sitting;
        fox.phaseTime = 0;
        fox.timer = effect->random(3, 6);
        fox.lookTimer = effect->random(1.5, 4);
        fox.y = height;
        return;
    }
    fox.phase = Visitor::Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = height;
    fox.walkSpeed = fox.leaving ? std::max(Visitor::walkOutSpeed, fox.walkSpeed) : Visitor::walkOutSpeed;
    if (fox.x <= 0)
        return;
    if (keepDirection) {
        // Keeps going while the ground snow goes on ahead, as far as the screen side.
        bool snowAhead = true;
        for (double d = fox.x; d < width; d += 20 * fox.direction) {
            if (d <= 0)
                break;
            if (!ground->isInSpans(d)) {
                snowAhead = false;
                break;
            }
        }
        if (snowAhead)
            return;
    }
    fox.direction = fox.x < width / 2 ? -1 : 1;
}

} // namespace kelvara
