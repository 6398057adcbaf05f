/*
 * Decides when the fox comes, what it goes for and when it leaves; the moving itself is left to
 * stepVisitor. snowPlay is the entry for each step and, every 5 seconds, looks for something new:
 * a self-building snowman, a snowman or tree for the fox to visit, then the resident fox. There is
 * at most one fox, in sim.foxState.visitor, and startVisitor and startTreeErrand either create it
 * or give the present one a new errand. checkVisitor and sendFox therefore test first that a
 * present fox is free.
 */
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

// Presses the snow down by depth in the column at x and by half of that in both neighbours, never
// below zero; a depth of 2 takes 2, 1 and 1.
void stampTrack(Simulation& sim, double x, double depth)
{
    if (!sim.ground->hasSpans() || !sim.ground->isInSpans(x))
        return;
    const auto c = sim.ground->column(x);
    if (!c)
        return;
    auto& h = sim.ground->heights();
    const auto press = [&](int i, double d) {
        if (i < 0 || i >= sim.ground->columnCount())
            return;
        double& v = h[static_cast<std::size_t>(i)];
        v = std::max(v - d, 0.0);
    };
    press(*c, depth);
    press(*c - 1, depth / 2);
    press(*c + 1, depth / 2);
}

void snowPlay(Simulation& sim, double dt)
{
    if (sim.foxState.selfBuild) {
        if (sim.foxState.selfBuildSnowmen)
            stepSelfBuild(sim, dt);
        else
            cancelSelfBuild(sim);
    }
    if (sim.foxState.visitor)
        stepVisitor(sim, dt);
    if (!sim.foxState.foxHearts.empty())
        stepFoxHearts(sim, dt);
    if (sim.time >= sim.foxState.nextSnowPlayCheck) {
        // Counted from now, so a long pause leads to one check and not to several in a row.
        sim.foxState.nextSnowPlayCheck = sim.time + 5;
        if (!sim.foxState.selfBuild)
            maybeStartSelfBuild(sim);
        // checkVisitor goes first, so that a waiting snowman gets the fox before keepResidentFox
        // brings one in just to wander.
        checkVisitor(sim);
        foxTreeVisit(sim);
        keepResidentFox(sim);
    }
}

// Chooses the snowman left alone the longest, or none. force skips the waiting time; without
// force, an unset visitorDelaySeconds means no target.
std::optional<VisitorTarget> pickVisitorTarget(Simulation& sim, bool force)
{
    double delay = 0;
    if (!force) {
        if (!sim.foxState.visitorDelaySeconds)
            return std::nullopt;
        delay = *sim.foxState.visitorDelaySeconds;
    }
    std::optional<VisitorTarget> best;
    for (const Snowman& snowman : sim.toys.snowmen) {
        if (sim.time - snowman.lastTouched < delay || sim.toys.heldSnowmanID == snowman.id)
            continue;
        if (best && !(snowman.lastTouched < best->snowman.lastTouched))
            continue;
        const Snowball* ball = findBall(sim, snowman.bottomID);
        // The bottom ball has to rest visibly on a surface; while its snowman is still walking in
        // it is held, and so no target.
        if (!ball || ball->state != Snowball::State::resting || ball->hidden || !ball->surfaceID)
            continue;
        const bool arriving = std::any_of(sim.toys.arrivals.begin(), sim.toys.arrivals.end(),
            [&snowman](const SnowmanArrival& a) { return a.snowmanID == snowman.id; });
        if (arriving)
            continue;
        double standX = ball->x;
        // On the ground or the dock the fox heads for the ball itself; on any other surface it
        // needs a place on the ground near it.
        if (*ball->surfaceID != groundWindowID && *ball->surfaceID != dockWindowID) {
            const auto spot = groundSpotBeside(sim, *ball);
            if (!spot)
                continue;
            standX = *spot;
        }
        best = VisitorTarget { snowman, *ball, standX };
    }
    return best;
}

// Tries 40 to 296 from the ball in steps of 8, at each distance first on the side towards the
// screen's middle.
std::optional<double> groundSpotBeside(const Simulation& sim, const Snowball& ball)
{
    constexpr double half = 31.25;
    const auto good = [&](double x) {
        return x - half > 8 && x + half < sim.width - 8 && sim.ground->isInSpans(x - half)
            && sim.ground->isInSpans(x) && sim.ground->isInSpans(x + half);
    };
    const double first = ball.x < sim.width / 2 ? 1 : -1;
    for (int i = 0; i < 33; ++i) {
        const double d = 40 + 8 * i;
        if (good(ball.x + first * d))
            return ball.x + first * d;
        if (good(ball.x - first * d))
            return ball.x - first * d;
    }
    return std::nullopt;
}

bool groundRoomAt(const Simulation& sim, double side, double x, double reach)
{
    const double p = x + side * reach;
    return p - 30 > 0 && p + 30 < sim.width && sim.ground->isInSpans(p);
}

// The side the fox comes from, unless only the other side has room.
static double chooseStandSide(const Simulation& world, double u, double x, double reach)
{
    if (groundRoomAt(world, u, x, reach))
        return u;
    if (groundRoomAt(world, -u, x, reach))
        return -u;
    return u;
}

void checkVisitor(Simulation& sim)
{
    if (!sim.foxState.visitorDelaySeconds || sim.toys.plough)
        return;
    if (sim.foxState.visitor) {
        const Visitor& fox = *sim.foxState.visitor;
        const bool busy = fox.phase == Visitor::Phase::celebrating || fox.phase == Visitor::Phase::catching
            || fox.phase == Visitor::Phase::petted;
        // Only a resident fox with nothing to do gets a new target; any other fox is left alone.
        if (!fox.resident || fox.leaving || fox.targetID || fox.treeID || fox.carryingStar || busy)
            return;
    }
    if (const auto target = pickVisitorTarget(sim, false)) {
        startVisitor(sim, target->snowman, target->ball, false, target->standX);
        return;
    }
    if (const auto tree = treeForFox(sim, false))
        startTreeErrand(sim, *tree, Visitor::TreeErrand::star, false, false);
}

// Creates the fox beyond the screen side nearer to standX, or redirects the present one from where
// it is.
void startVisitor(Simulation& sim, const Snowman& snowman, const Snowball& ball, bool sent, double standX)
{
    if (!sim.foxState.visitor) {
        sim.foxState.visitor = newFox(standX < sim.width / 2 ? -30 : sim.width + 30, sim.height);
        sim.foxState.visitor->resident = sim.residentFox();
    }
    Visitor& fox = *sim.foxState.visitor;
    fox.direction = toward(standX, fox.x);
    fox.phase = Visitor::Phase::walkingIn;
    fox.phaseTime = 0;
    fox.targetID = snowman.id;
    fox.goalX = standX;
    fox.alert = false;
    fox.chosenAt = sim.time;
    fox.sent = sent;
    fox.stayUntil.reset();
    fox.flickFromX = ball.x;
    // The fox stops on the near side of the ball: coming from the left it stands at side -1, with
    // a reach of the ball's radius plus 18.
    const double u = ball.x > fox.x ? -1 : 1;
    fox.standSide = chooseStandSide(sim, u, ball.x, ball.radius + 18);
}

// Does for a tree what startVisitor does for a snowman: treeID and the errand take the place of
// targetID, and the pot's half width that of the ball's radius.
void startTreeErrand(
    Simulation& sim, const ChristmasTree& tree, Visitor::TreeErrand errand, bool sent, bool ownRounds)
{
    if (!sim.foxState.visitor) {
        sim.foxState.visitor = newFox(tree.x < sim.width / 2 ? -30 : sim.width + 30, sim.height);
        sim.foxState.visitor->resident = sim.residentFox();
    }
    Visitor& fox = *sim.foxState.visitor;
    fox.direction = toward(tree.x, fox.x);
    fox.phase = Visitor::Phase::walkingIn;
    fox.phaseTime = 0;
    fox.alert = false;
    fox.chosenAt = sim.time;
    fox.sent = sent;
    fox.stayUntil.reset();
    fox.treeID = tree.id;
    fox.treeErrand = errand;
    fox.ownRounds = ownRounds;
    const double u = tree.x > fox.x ? -1 : 1;
    fox.standSide = chooseStandSide(sim, u, tree.x, TreeShape(tree.height).potHalfWidth + 18);
}

// Tries a snowman without the waiting time, then a tree, then a plain walk for a new fox; returns
// false when no fox was sent.
bool sendFox(Simulation& sim)
{
    if (sim.toys.plough || !sim.ground->hasSpans())
        return false;
    if (sim.foxState.visitor) {
        const Visitor& fox = *sim.foxState.visitor;
        using P = Visitor::Phase;
        const bool busy = fox.phase == P::jumping || fox.phase == P::celebrating || fox.phase == P::hitBySnow
            || fox.phase == P::catching || fox.phase == P::petted;
        if (!fox.resident || fox.leaving || fox.targetID || fox.treeID || fox.carryingStar || busy)
            return false;
    }
    if (const auto target = pickVisitorTarget(sim, true)) {
        startVisitor(sim, target->snowman, target->ball, true, target->standX);
        return true;
    }
    if (const auto tree = treeForFox(sim, true)) {
        startTreeErrand(sim, *tree, Visitor::TreeErrand::star, true, false);
        return true;
    }
    if (sim.foxState.visitor)
        return false;
    const auto goal = visitorNextGoal(sim);
    if (!goal)
        return false;
    const bool fromLeft = *goal < sim.width / 2;
    Visitor fox = newFox(fromLeft ? -30 : sim.width + 30, sim.height);
    fox.direction = fromLeft ? 1 : -1;
    fox.phase = Visitor::Phase::wandering;
    fox.goalX = *goal;
    fox.standSide = -1;
    fox.sent = true;
    fox.resident = false;
    // With no target to finish, the stay gets a time limit of 15 to 25 seconds.
    fox.stayUntil = sim.time + sim.effect->random(15, 25);
    sim.foxState.visitor = fox;
    return true;
}

// Picks a random place to walk to, with longer spans likelier in proportion to the room they
// offer; none when no span is at least 62.5 wide.
std::optional<double> visitorNextGoal(Simulation& sim)
{
    constexpr double room = 62.5;
    double total = 0;
    for (const Span& span : sim.ground->spans) {
        // The + 1 gives a span of exactly 62.5 a small weight, so that it can still be chosen.
        if (span.maxX - span.minX >= room)
            total += span.maxX - span.minX - room + 1;
    }
    if (!(total > 0))
        return std::nullopt;
    double r = sim.effect->random(0, total);
    const Span* chosen = nullptr;
    for (const Span& span : sim.ground->spans) {
        if (span.maxX - span.minX < room)
            continue;
        const double w = span.maxX - span.minX - room + 1;
        chosen = &span;
        if (w >= r)
            break;
        // Spans 162.5 and 262.5 wide weigh 101 and 201. A draw of 150 passes the first, leaves 49
        // and gives the second span's minX + 31.25 + 49.
        r -= w;
    }
    const double w = chosen->maxX - chosen->minX - room + 1;
    // The clamp keeps the goal at least 31.25 from both ends of the span. chosen is set by now,
    // because a positive total means that some span was wide enough.
    const double goal = chosen->minX + room / 2 + std::clamp(r, 0.0, w - 1);
    return std::clamp(goal, room / 2, std::max(room / 2, sim.width - room / 2));
}

// Brings a resident fox in when there is no fox, and moves an idle one whose snow has gone from
// under it.
void keepResidentFox(Simulation& sim)
{
    if (!sim.residentFox() || sim.toys.plough)
        return;
    if (!sim.foxState.visitor) {
        const auto goal = visitorNextGoal(sim);
        if (!goal)
            return;
        const bool fromLeft = *goal < sim.width / 2;
        Visitor fox = newFox(fromLeft ? -30 : sim.width + 30, sim.height);
        fox.direction = fromLeft ? 1 : -1;
        fox.phase = Visitor::Phase::wandering;
        fox.goalX = *goal;
        fox.walkSpeed = 67.5;
        fox.resident = true;
        fox.standSide = -1;
        sim.foxState.visitor = fox;
        return;
    }
    Visitor& fox = *sim.foxState.visitor;
    const bool idle = fox.phase == Visitor::Phase::sitting || fox.phase == Visitor::Phase::napping;
    if (!fox.resident || fox.leaving || fox.targetID || !idle || sim.ground->isInSpans(fox.x))
        return;
    if (const auto goal = visitorNextGoal(sim)) {
        fox.phase = Visitor::Phase::wandering;
        fox.goalX = *goal;
        fox.walkSpeed = Visitor::wanderSpeed;
        fox.direction = toward(*goal, fox.x);
    } else {
        fox.phase = Visitor::Phase::walkingOut;
        fox.walkSpeed = Visitor::walkOutSpeed;
        fox.leaving = true;
        fox.targetID.reset();
        fox.direction = fox.x < sim.width / 2 ? -1 : 1;
    }
    fox.phaseTime = 0;
    fox.y = sim.height;
}

// Brings a present fox into line with the current value of sim.residentFox(): it is adopted as
// resident, or a resident one is told to leave.
void residentFoxChanged(Simulation& sim)
{
    if (!sim.foxState.visitor) {
        // Moves the next check to at most 1 second away, where keepResidentFox can bring the fox
        // in; min leaves a check that is due sooner alone.
        if (sim.residentFox())
            sim.foxState.nextSnowPlayCheck = std::min(sim.foxState.nextSnowPlayCheck, sim.time + 1);
        return;
    }
    Visitor& fox = *sim.foxState.visitor;
    if (sim.residentFox()) {
        fox.resident = true;
        fox.leaving = false;
        if (fox.phase != Visitor::Phase::walkingOut)
            return;
        if (const auto goal = visitorNextGoal(sim)) {
            fox.phase = Visitor::Phase::wandering;
            fox.phaseTime = 0;
            fox.goalX = *goal;
            fox.walkSpeed = Visitor::wanderSpeed;
            fox.direction = toward(*goal, fox.x);
            fox.y = sim.height;
            fox.alert = false;
        }
        return;
    }
    if (!fox.resident)
        return;
    const bool idle = fox.phase == Visitor::Phase::wandering || fox.phase == Visitor::Phase::sitting
        || fox.phase == Visitor::Phase::napping;
    // Set even for a busy fox, which goes on with what it is doing; sendVisitorAway reads it later
    // and sends the fox out instead of letting it sit.
    fox.leaving = true;
    if (!idle || fox.targetID)
        return;
    fox.phase = Visitor::Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = sim.height;
    fox.walkSpeed = Visitor::walkOutSpeed;
    fox.direction = fox.x < sim.width / 2 ? -1 : 1;
    fox.targetID.reset();
    fox.alert = false;
}

// Ends the current errand. A resident fox that may stay sits down for a while; otherwise the fox
// walks out.
void sendVisitorAway(Simulation& sim, Visitor& fox, bool keepDirection)
{
    fox.targetID.reset();
    fox.treeID.reset();
    fox.sent = false;
    fox.knockOnLanding = false;
    if (fox.resident && !fox.leaving && sim.residentFox()) {
        fox.phase = Visitor::Phase::sitting;
        fox.phaseTime = 0;
        fox.timer = sim.effect->random(3, 6);
        fox.lookTimer = sim.effect->random(1.5, 4);
        fox.y = sim.height;
        return;
    }
    fox.phase = Visitor::Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = sim.height;
    fox.walkSpeed = fox.leaving ? std::max(Visitor::walkOutSpeed, fox.walkSpeed) : Visitor::walkOutSpeed;
    // Already at or past the left side, so the direction is left as it is.
    if (fox.x <= 0)
        return;
    if (keepDirection) {
        // Keeps going while the ground snow goes on ahead, as far as the screen side.
        bool snowAhead = true;
        // Probes the snow every 20 up to the screen side, as at 100, 80, 60 for a fox at 100
        // heading left. direction must not be 0, or d would stand still.
        for (double d = fox.x; d < sim.width; d += 20 * fox.direction) {
            if (d <= 0)
                break;
            if (!sim.ground->isInSpans(d)) {
                snowAhead = false;
                break;
            }
        }
        if (snowAhead)
            return;
    }
    fox.direction = fox.x < sim.width / 2 ? -1 : 1;
}

} // namespace kelvara
