/*
 * Checks what breaks off when snowballs hit something: chunks of snow that burst from a ball, and
 * hats and carrots knocked off snowmen. Chunks and props live in capped lists in world->toys,
 * where new entries push out the oldest, and stepping the world moves them, ages them and removes
 * them. Some tests call the burst, knock or step functions directly to pin exact numbers; others
 * throw a real ball and run world->step() to see that the parts work together. The Props fixture
 * needs its snowman in place before a throw, because the aiming points are derived from the
 * snowman's top ball.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = 1.0 / 60;

class Chunks : public ToyWorld {
protected:
    // The burst position is passed separately, so a ball with nothing but a radius is enough and
    // need not exist in the world.
    static Snowball ballOf(double radius)
    {
        Snowball b;
        b.radius = radius;
        return b;
    }
};

struct BurstCase {
    double radius;
    bool reduceMotion;
    int flakes;
    std::size_t chunks;
};

class ChunkBursts : public Chunks, public ::testing::WithParamInterface<BurstCase> { };

} // namespace

TEST_P(ChunkBursts, FlakesAndChunksGrowWithTheBall)
{
    const BurstCase c = GetParam();
    world->reduceMotion = c.reduceMotion;
    burstSnowChunks(*world, ballOf(c.radius), 300, 400, 0.5, -0.7);
    EXPECT_EQ(effect->bursts, 1);
    EXPECT_EQ(effect->burstFlakes, c.flakes);
    ASSERT_EQ(world->toys.snowChunks.size(), c.chunks);
    for (std::size_t i = 0; i < c.chunks; ++i) {
        const SnowChunk& chunk = world->toys.snowChunks[i];
        // The first chunk of a burst is the big one; a later test uses this to find where a new
        // burst begins in the list.
        EXPECT_EQ(chunk.big, i == 0);
        EXPECT_EQ(chunk.spin == 0, c.reduceMotion);
        EXPECT_GE(chunk.size, 0.5 * c.radius);
        EXPECT_LE(chunk.size, 0.95 * c.radius);
        EXPECT_LT(chunk.vy, 0); // thrown upwards
    }
}

// Radii 42 and 60 give the same result, so both counts stop growing: flakes at 26 and chunks at 7.
// Reduced motion cuts the chunks to 2 but leaves the flakes as they are.
INSTANTIATE_TEST_SUITE_P(Radii, ChunkBursts,
    ::testing::Values(BurstCase { 15, false, 20, 6 }, BurstCase { 6, false, 18, 5 },
        BurstCase { 3, false, 17, 4 }, BurstCase { 18, false, 20, 7 }, BurstCase { 42, false, 26, 7 },
        BurstCase { 60, false, 26, 7 }, BurstCase { 15, true, 20, 2 }, BurstCase { 42, true, 26, 2 }));

TEST_F(Chunks, ChunksAlternateTheirSideAndFollowThePush)
{
    burstSnowChunks(*world, ballOf(15), 300, 400, 0, -0.7);
    ASSERT_EQ(world->toys.snowChunks.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const double side = i % 2 == 0 ? 1 : -1;
        EXPECT_DOUBLE_EQ(world->toys.snowChunks[i].vx, side * 105); // no sideways push: the spread alone
        EXPECT_EQ(world->toys.snowChunks[i].spin > 0, side > 0);
    }
    world->toys.snowChunks.clear();
    burstSnowChunks(*world, ballOf(15), 300, 400, 1, 0.4);
    // The push adds 140 times its sideways part to the spread. Chunk 1 goes left, so it gets 140 -
    // 105 = 35. Upwards, chunk 0 starts at 40 * 0.4 - 255 = -239.
    EXPECT_DOUBLE_EQ(world->toys.snowChunks[1].vx, 140 - 105);
    EXPECT_DOUBLE_EQ(world->toys.snowChunks[0].vy, 40 * 0.4 - 255);
}

TEST_F(Chunks, AFullListLosesItsOldestChunkPerNewOne)
{
    // The x values serve as labels. Six new chunks push out 0 to 5, so 6 moves to the front, 47 to
    // index 41, and the new burst starts at index 42.
    for (int i = 0; i < 48; ++i)
        world->toys.snowChunks.push_back({ .x = static_cast<double>(i), .life = 1 });
    burstSnowChunks(*world, ballOf(15), 300, 400, 0, -0.7);
    ASSERT_EQ(world->toys.snowChunks.size(), 48u);
    EXPECT_EQ(world->toys.snowChunks[0].x, 6);
    EXPECT_EQ(world->toys.snowChunks[41].x, 47);
    EXPECT_TRUE(world->toys.snowChunks[42].big);
}

TEST_F(Chunks, AChunkFadesInItsSecondHalfAndGoesWhenItsLifeIsUp)
{
    SnowChunk chunk { .x = 100, .y = 100, .vx = 60, .vy = -100, .life = 0.6 };
    EXPECT_EQ(chunk.opacity(), 1);
    chunk.age = 0.3;
    EXPECT_DOUBLE_EQ(chunk.opacity(), 1);
    // Half of the life of 0.6 s is 0.3 s, and the fade runs over the rest: at 0.45 s the remaining
    // 0.15 of 0.3 gives 0.5.
    chunk.age = 0.45;
    EXPECT_NEAR(chunk.opacity(), 0.5, 1e-12);

    // After 36 steps the age is 0.6 s, still below 0.61, and the 37th would bring it to about
    // 0.617. A life of exactly 0.6 s would leave the result to rounding.
    world->toys.snowChunks.push_back({ .x = 100, .y = 100, .vx = 60, .vy = -100, .life = 0.61 });
    int stepsAlive = 0;
    while (!world->toys.snowChunks.empty() && stepsAlive < 100) {
        // The chunk is copied because the step may remove it from the list.
        const SnowChunk before = world->toys.snowChunks[0];
        world->step();
        if (world->toys.snowChunks.empty()) {
            EXPECT_GE(before.age + dt, 0.61);
            break;
        }
        ++stepsAlive;
        const SnowChunk& now = world->toys.snowChunks[0];
        EXPECT_LT(now.vx, before.vx); // slowed by the air
        EXPECT_GT(now.vy, before.vy); // pulled down
    }
    EXPECT_EQ(stepsAlive, 36); // gone in the step in which its age would reach 0.61 s
}

namespace {

// A grown snowman with a beanie at x 400 (top ball of radius 16), and a thrown ball of radius 5.
class Props : public ToyWorld {
protected:
    std::uint32_t id = 0;

    void SetUp() override
    {
        // The base class builds the world, so it has to run before a snowman can be added. Age 1
        // makes the snowman grown enough to wear its hat, and facing 1 puts the carrot on the
        // right.
        ToyWorld::SetUp();
        id = standSnowman(400);
        snowman().age = 1;
        snowman().hat = Snowman::Hat::beanie;
        snowman().facing = 1;
    }
    Snowman& snowman() { return *findSnowman(*world, id); }
    const Snowball& top() { return *findBall(*world, snowman().topID); }
    // With a top ball of radius 16 the hat is aimed at 16.8 points above its centre, and the
    // carrot at 12 to the right and 1.6 above.
    Vec2 hatPoint() { return { top().x, top().y - 1.05 * top().radius }; }
    Vec2 carrotPoint() { return { top().x + 0.75 * top().radius, top().y - 0.1 * top().radius }; }

    // A ball that moved from `from` to `to` in this step.
    static Snowball thrownBall(Vec2 from, Vec2 to)
    {
        Snowball b;
        b.x = to.x;
        b.y = to.y;
        // The path is covered in one step of 1/60 s, so the speed per second is 60 times the
        // distance.
        b.vx = 60 * (to.x - from.x);
        b.vy = 60 * (to.y - from.y);
        b.radius = 5;
        b.thrown = true;
        b.state = Snowball::State::flying;
        return b;
    }
    // The ball carries the end of its path and the start is passed separately, so a fast ball can
    // hit something it passes between two steps.
    bool throwThrough(Vec2 from, Vec2 to) { return knockSnowmanProp(*world, thrownBall(from, to), from); }
    bool throwAcross(Vec2 point)
    {
        return throwThrough({ point.x - 40, point.y }, { point.x + 40, point.y });
    }
};

} // namespace

TEST_F(Props, AHitKnocksTheHatBeforeTheCarrotAndTheNextBallTakesTheCarrot)
{
    // A path through both points.
    const Vec2 h = hatPoint();
    const Vec2 c = carrotPoint();
    // The path runs through the carrot halfway and reaches the hat at three quarters. The hat
    // still goes first, so the order is fixed and does not follow which one the ball meets
    // earlier.
    const Vec2 from { c.x + 2 * (c.x - h.x), c.y + 2 * (c.y - h.y) };
    const Vec2 to { h.x - (c.x - h.x), h.y - (c.y - h.y) };
    ASSERT_TRUE(throwThrough(from, to));
    ASSERT_EQ(world->toys.snowmanProps.size(), 1u);
    const SnowmanProp hat = world->toys.snowmanProps[0];
    EXPECT_EQ(hat.kind, SnowmanProp::Kind::hatOf(Snowman::Hat::beanie, false));
    EXPECT_EQ(hat.x, h.x);
    EXPECT_EQ(hat.y, h.y);
    EXPECT_EQ(hat.headRadius, 16);
    EXPECT_EQ(hat.facing, 1);
    EXPECT_FALSE(hat.resting);
    EXPECT_EQ(snowman().hatOffFor, 10);
    EXPECT_EQ(snowman().carrotOffFor, 0);
    EXPECT_GE(snowman().surprisedFor, 1.5);
    EXPECT_EQ(effect->burstFlakes, 8);

    ASSERT_TRUE(throwThrough(from, to));
    ASSERT_EQ(world->toys.snowmanProps.size(), 2u);
    EXPECT_EQ(world->toys.snowmanProps[1].kind, SnowmanProp::Kind::theCarrot());
    // The carrot starts to fall from 0.6 of the radius, 9.6 points from the centre, not from the
    // 0.75 used for aiming.
    EXPECT_DOUBLE_EQ(world->toys.snowmanProps[1].x, top().x + 0.6 * 16);
    EXPECT_EQ(snowman().carrotOffFor, 10);
    EXPECT_FALSE(throwThrough(from, to)); // nothing left to knock off
}

TEST_F(Props, SomeSnowmenHaveNothingToLose)
{
    // Each case takes away one condition: a snowman too young, one without a hat, and one whose
    // top ball is hidden, which protects the carrot as well.
    snowman().age = 0.35;
    EXPECT_FALSE(throwAcross(hatPoint()));
    snowman().age = 1;
    snowman().hat = Snowman::Hat::noHat;
    EXPECT_FALSE(throwAcross(hatPoint()));
    findBall(*world, snowman().topID)->hidden = true;
    EXPECT_FALSE(throwAcross(carrotPoint()));
    EXPECT_TRUE(world->toys.snowmanProps.empty());
}

TEST_F(Props, WithSantaHatsEvenABareHeadLosesASantaHat)
{
    snowman().hat = Snowman::Hat::noHat;
    world->toys.santaHats = true;
    ASSERT_TRUE(throwAcross(hatPoint()));
    EXPECT_EQ(world->toys.snowmanProps[0].kind, SnowmanProp::Kind::hatOf(Snowman::Hat::noHat, true));
    EXPECT_NE(world->toys.snowmanProps[0].kind, SnowmanProp::Kind::hatOf(Snowman::Hat::noHat, false));
}

TEST_F(Props, TheSeventhPropPushesOutTheOldest)
{
    // Again x is a label: 0 drops out, 1 to 5 move up, and the new hat takes the last place.
    for (int i = 0; i < 6; ++i)
        world->toys.snowmanProps.push_back({ .x = static_cast<double>(i), .y = 100 });
    ASSERT_TRUE(throwAcross(hatPoint()));
    ASSERT_EQ(world->toys.snowmanProps.size(), 6u);
    EXPECT_EQ(world->toys.snowmanProps[0].x, 1);
    EXPECT_EQ(world->toys.snowmanProps[4].x, 5);
    EXPECT_EQ(world->toys.snowmanProps[5].kind, SnowmanProp::Kind::hatOf(Snowman::Hat::beanie, false));
}

TEST_F(Props, TheHatComesBackAfterTenSeconds)
{
    ASSERT_TRUE(throwAcross(hatPoint()));
    // Ten seconds are 600 steps. One step earlier the hat must still be off; the check after 601
    // leaves room for rounding.
    steps(599);
    EXPECT_GT(snowman().hatOffFor, 0);
    steps(2);
    EXPECT_EQ(snowman().hatOffFor, 0);
    EXPECT_TRUE(throwAcross(hatPoint()));
}

struct LandingCase {
    const char* name;
    double startY;
    double angle;
    double restY; // relative to the screen's bottom
    double restAngle;
};

class PropLandings : public Props, public ::testing::WithParamInterface<LandingCase> { };

TEST_P(PropLandings, LandsOnTheSnowBelowOrTheBottomAndTurnsFlat)
{
    const LandingCase c = GetParam();
    world->toys.snowmanProps.push_back({ .x = 700, .y = world->height + c.startY, .angle = c.angle });
    for (int i = 0; i < 120 && !world->toys.snowmanProps[0].resting; ++i)
        stepSnowmanProps(*world, dt);
    const SnowmanProp& prop = world->toys.snowmanProps[0];
    ASSERT_TRUE(prop.resting);
    EXPECT_DOUBLE_EQ(prop.y, world->height + c.restY);
    EXPECT_NEAR(prop.angle, c.restAngle, 1e-9);
}

// The ground snow's top lies 10 points above the bottom.
INSTANTIATE_TEST_SUITE_P(Cases, PropLandings,
    ::testing::Values(LandingCase { "fromAbove", -300, 350, -10, 70 },
        LandingCase { "turnedBack", -300, -350, -10, -70 },
        LandingCase { "fromInsideTheSnow", -8.5, 0, -2, 0 }),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Props, APropLandsOnAWindowsSnowAndStaysThereWhileItFades)
{
    const auto window = addVisiblePile(*world, { 5, 500, 400, 400, 300 });
    for (double& h : window->heights())
        h = 6;
    const double surface = *window->surfaceY(700);
    world->toys.snowmanProps.push_back({ .x = 700, .y = 300 });
    for (int i = 0; i < 120 && !world->toys.snowmanProps[0].resting; ++i)
        stepSnowmanProps(*world, dt);
    ASSERT_TRUE(world->toys.snowmanProps[0].resting);
    EXPECT_DOUBLE_EQ(world->toys.snowmanProps[0].y, surface);

    // The resting height is stored at landing, so moving the pile afterwards must not drag the
    // prop along.
    window->edgeY -= 50; // the window moves; the prop stays
    // Setting the rest age skips the wait: at 3.5 s the prop is half faded, and a step at 4 s
    // removes it.
    world->toys.snowmanProps[0].restAge = 3.5;
    EXPECT_DOUBLE_EQ(world->toys.snowmanProps[0].opacity(), 0.5);
    stepSnowmanProps(*world, dt);
    EXPECT_DOUBLE_EQ(world->toys.snowmanProps[0].y, surface);
    world->toys.snowmanProps[0].restAge = 4;
    stepSnowmanProps(*world, dt);
    EXPECT_TRUE(world->toys.snowmanProps.empty());
}

TEST_F(Props, APropFlyingOffTheSideIsRemovedAtOnce)
{
    // The first prop moves almost 2 points to about 61 outside and is removed; the second moves
    // half a point to about 59.5 and stays. Its sideways speed halves per second, hence the factor
    // exp2(-dt).
    world->toys.snowmanProps.push_back({ .x = world->width + 59, .y = 100, .vx = 120 });
    world->toys.snowmanProps.push_back({ .x = -59, .y = 100, .vx = -30 });
    stepSnowmanProps(*world, dt);
    ASSERT_EQ(world->toys.snowmanProps.size(), 1u);
    EXPECT_LT(world->toys.snowmanProps[0].x, -59);
    EXPECT_DOUBLE_EQ(world->toys.snowmanProps[0].vx, -30 * std::exp2(-dt));
}

TEST_F(Props, AThrownBallThroughTheHatKnocksItOffAndGoes)
{
    const Vec2 h = hatPoint();
    Snowball& b = addBall(h.x - 30, h.y, 6, Snowball::State::flying);
    b.thrown = true;
    // One step moves the ball 20 points, so its centre stops 10 short of the hat point. The hit
    // depends on the sizes of ball and hat, not on the centre crossing the point.
    b.vx = 1200;
    // The step removes the ball, so its id is saved while the reference is still valid.
    const std::uint32_t thrownID = b.id;
    world->step();
    EXPECT_EQ(findBall(*world, thrownID), nullptr);
    ASSERT_EQ(world->toys.snowmanProps.size(), 1u);
    EXPECT_EQ(world->toys.snowmanProps[0].kind, SnowmanProp::Kind::hatOf(Snowman::Hat::beanie, false));
    EXPECT_EQ(world->toys.snowmen.size(), 1u); // the snowman itself stands
}

TEST_F(Chunks, ABallCrashingOntoTheSnowBurstsIntoChunks)
{
    // The ball's lower edge starts 3 points above the snow and it falls 15 points per step, so the
    // crash happens within the single step.
    Snowball& b = addBall(600, groundTop() - 15, 12, Snowball::State::flying);
    b.vy = 900;
    const std::uint32_t crashedID = b.id;
    world->step();
    EXPECT_EQ(findBall(*world, crashedID), nullptr);
    EXPECT_EQ(world->toys.snowChunks.size(), 6u);
    EXPECT_EQ(effect->burstFlakes, 13 + 6);
    steps(60);
    EXPECT_TRUE(world->toys.snowChunks.empty());
}
