/*
 * Follows a standing snowman through its life: it ends when a ball is knocked off or melts, it
 * hops, shows moods, waves, gets a hat and reacts when its window is moved. The snowman is an
 * entry with timers that refers to its three balls by id, so changing a ball by hand and stepping
 * is enough to end it. Where only one part is of interest, stepSnowmen, tickSnowmanTimers or
 * shakeSnowmen is called directly instead of the whole step. Cases with chance use a fixed seed,
 * so they repeat exactly.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include "Engine/Weathers/SnowEffect.hpp"

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

class Snowmen : public ToyWorld {
protected:
    // The id of the snowman that SetUp stands at x 400.
    std::uint32_t id = 0;
    // Takes the first entry without a check, so it must not be called once the snowman has ended.
    Snowman& snowman() { return world->toys.snowmen[0]; }
    Snowball& ball(std::uint32_t ballID) { return *findBall(*world, ballID); }

    void SetUp() override
    {
        // The base set-up runs first because standSnowman works on the world.
        ToyWorld::SetUp();
        id = standSnowman(400);
    }
};

} // namespace

TEST_F(Snowmen, AKnockedOffMiddleBallEndsTheSnowmanAtTheNextStep)
{
    // A copy, as the ball ids are needed while the entry itself changes and then goes.
    const Snowman made = snowman();
    world->step();
    const double age = snowman().age;
    EXPECT_GT(age, 0);
    ball(made.middleID).onBallID.reset();
    ball(made.middleID).state = Snowball::State::flying;
    world->step();
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_EQ(world->toys.balls.size(), 3u); // its balls are left as they are
}

TEST_F(Snowmen, AMeltingBallEndsTheHeldSnowmanInTheSameStep)
{
    const Snowman made = snowman();
    ASSERT_TRUE(pickUpSnowball(*world, 400, ball(made.bottomID).y));
    ball(made.topID).state = Snowball::State::melting;
    // Only the snowmen's part of the step runs. Held or not, a snowman with a melting ball ends,
    // and the hand must let go of its id too.
    stepSnowmen(*world, 1.0 / 60);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_FALSE(world->toys.heldSnowmanID.has_value());
}

TEST_F(Snowmen, AHopLiftsHalfASineOfNinePointsAndCannotBeRestartedMidway)
{
    hopSnowman(*world, id);
    // A hopTime of 0 means a hop has just begun, and −1 means there is none.
    EXPECT_EQ(snowman().hopTime, 0);
    EXPECT_DOUBLE_EQ(snowman().surprisedFor, 1.5);
    steps(10);
    // After ten steps the hop is 0.167 s into its 0.32 s, a little past the top, which gives about
    // 8.98 of the 9 points.
    EXPECT_NEAR(snowman().hopOffset(), std::sin(10.0 / 60 / 0.32 * std::numbers::pi) * 9, 1e-9);
    const double surprised = snowman().surprisedFor;
    // A second call during the hop changes neither the hop's clock nor the surprise, which has
    // already run down a little.
    hopSnowman(*world, id);
    EXPECT_NEAR(snowman().hopTime, 10.0 / 60, 1e-12);
    EXPECT_EQ(snowman().surprisedFor, surprised);
    // The bottom ball rides the hop, placed by the balls' step before the hop's clock moved on.
    const double restingY = groundTop() - 20 + SnowballRules::sinkDepth(20);
    const double lift = std::sin(9.0 / 60 / 0.32 * std::numbers::pi) * 9;
    // The ball is one step behind the clock, so nine steps count: a lift of about 8.96.
    EXPECT_NEAR(ball(snowman().bottomID).y, restingY - lift, 1e-9);
    steps(10);
    // Twenty steps are 0.333 s, just over the hop's length.
    EXPECT_EQ(snowman().hopTime, -1);
    EXPECT_EQ(snowman().hopOffset(), 0);
}

TEST_F(Snowmen, MoodsInOrderOfPrecedence)
{
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::happy);
    startleSnowmen(*world, ball(snowman().topID).x + 70, ball(snowman().topID).y);
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::surprised);
    // A fox after this snowman scares it at any distance.
    Visitor fox;
    // The fox is about 1000 points away, so only its target can be the reason for the fear.
    fox.x = 1400;
    fox.y = world->height;
    fox.phase = Visitor::Phase::napping;
    fox.targetID = id;
    world->foxState.visitor = fox;
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::scared);
    EXPECT_EQ(snowmanArms(*world, snowman()), (Vec2 { 38, 38 }));
    // A napping fox close by, after another snowman, does not.
    world->foxState.visitor->x = ball(snowman().bottomID).x + 10;
    world->foxState.visitor->targetID = id + 1;
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::surprised);
    world->foxState.visitor->phase = Visitor::Phase::wandering;
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::scared);
    // Dizzy wins over fear, and a dizzy snowman does not raise both arms.
    snowman().dizzyFor = 1;
    EXPECT_EQ(snowmanMood(*world, snowman()), Snowman::Mood::dizzy);
    EXPECT_EQ(snowmanArms(*world, snowman()), (Vec2 {}));
    // A wave counts down from 1.4, so 0.9 left means that 0.5 s have passed. The arm is then at 32
    // + 10 × sin(2.4π), about 41.5.
    snowman().waveFor = 1.4 - 0.5;
    const Vec2 arms = snowmanArms(*world, snowman());
    EXPECT_EQ(arms.x, 0); // it faces right: the second arm waves
    EXPECT_NEAR(arms.y, 32 + 10 * std::sin(0.5 * 2 * std::numbers::pi * 2.4), 1e-9);
}

TEST_F(Snowmen, WavesComeAboutOncePerFortySecondsAndNeverWithReducedMotion)
{
    auto real = std::make_shared<SnowEffect>(7);
    world->effect = real;
    snowman().age = 4;
    int waves = 0;
    // These are 400 seconds, so about ten waves are expected, and the bounds leave wide room for
    // chance.
    for (int i = 0; i < 60 * 400; ++i) {
        tickSnowmanTimers(*world, 1.0 / 60);
        // The timer holds exactly 1.4 only on the tick that starts a wave, so each wave is counted
        // once.
        if (snowman().waveFor == 1.4)
            ++waves;
    }
    EXPECT_GE(waves, 4);
    EXPECT_LE(waves, 20);

    world->reduceMotion = true;
    // Copies of the generator are compared by their next number, which leaves the real one
    // untouched. Ten seconds of ticks also outlast a wave that was still running.
    const auto draws = real->rng;
    for (int i = 0; i < 600; ++i)
        tickSnowmanTimers(*world, 1.0 / 60);
    EXPECT_EQ(snowman().waveFor, 0);
    auto after = real->rng;
    auto before = draws;
    EXPECT_EQ(after.next(), before.next()); // nothing was drawn
}

TEST_F(Snowmen, HatsAreFortyPercentBeaniesAndThirtyPercentTopHats)
{
    world->effect = std::make_shared<SnowEffect>(11);
    int beanies = 0;
    int topHats = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto made = addSnowman(*world, 1, 2, 3, false, false, 100);
        const Snowman& s = world->toys.snowmen.back();
        ASSERT_EQ(s.id, made);
        beanies += s.hat == Snowman::Hat::beanie;
        topHats += s.hat == Snowman::Hat::topHat;
    }
    // With 3000 draws the share varies by about 0.009 either way, so 0.03 is more than three times
    // the usual spread.
    EXPECT_NEAR(beanies / 3000.0, 0.4, 0.03);
    EXPECT_NEAR(topHats / 3000.0, 0.3, 0.03);
    EXPECT_EQ(world->toys.snowmenCompleted, 1); // only the counted one
    // Ids start at 1: the first snowman took 1 and the 3000 others took 2 to 3001.
    EXPECT_EQ(world->toys.nextSnowmanID, 3002u);
}

TEST_F(Snowmen, AShakenWindowMakesItsSnowmenHopAtEachReversalAndThrowsThemPastNinetyPoints)
{
    world->toys.snowmen.clear();
    world->toys.balls.clear();
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    const auto bottom
        = addBall(600, 300 - 20 + SnowballRules::sinkDepth(20), 20, Snowball::State::resting).id;
    ball(bottom).surfaceID = 7;
    ball(bottom).offset = 600 - window->originX;
    const auto middle = restOn(bottom, 18);
    const auto top = restOn(middle, 16);
    const auto shaken = addSnowman(*world, bottom, middle, top, false, true, 600);

    // The first move only sets a direction; the hop comes when the next one goes the other way.
    window->lastMove = { 40, 0 };
    shakeSnowmen(*world, *window);
    EXPECT_EQ(findSnowman(*world, shaken)->hopTime, -1);
    window->lastMove = { -40, 0 };
    shakeSnowmen(*world, *window);
    EXPECT_EQ(findSnowman(*world, shaken)->hopTime, 0);
    window->lastMove = { -40, 0 };
    shakeSnowmen(*world, *window);
    // Travel is counted since the last reversal, so the first 40 to the right is dropped. At 80
    // points the snowman still stands, and the next 40 make 120, past the limit of 90.
    EXPECT_EQ(window->fastTravel, (Vec2 { -80, 0 }));
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    window->vx = -1000;
    window->lastMove = { -40, 0 };
    shakeSnowmen(*world, *window);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_EQ(ball(bottom).state, Snowball::State::flying);
    // The bottom ball gets 0.9 × −1000 from the window and a further −70 from the spread between
    // the three balls.
    EXPECT_DOUBLE_EQ(ball(bottom).vx, -900 - 70);
}

TEST_F(Snowmen, AFastWindowFlingsLooseBallsButNotSnowmen)
{
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    Snowball& loose = addBall(500, 294, 6, Snowball::State::resting);
    // The id is taken before restOn adds another ball, and the reference is not used after that.
    const auto looseID = loose.id;
    loose.surfaceID = 7;
    const auto onLoose = restOn(looseID, 5);
    ball(snowman().bottomID).surfaceID = 7; // pretend the snowman stands there too
    window->vx = 500;
    window->vy = -100;
    flingSnowballs(*world, *window);
    EXPECT_EQ(ball(looseID).state, Snowball::State::flying);
    EXPECT_DOUBLE_EQ(ball(looseID).vx, 450);
    EXPECT_DOUBLE_EQ(ball(looseID).vy, -240);
    // This ball lies on the loose one and not on the window, but it is flung along with its
    // support.
    EXPECT_EQ(ball(onLoose).state, Snowball::State::flying);
    EXPECT_EQ(ball(snowman().bottomID).state, Snowball::State::resting);
}

TEST_F(Snowmen, SpreadingWeighsOnlyExistingVisibleColumnsAndOverflowsHalfAtATime)
{
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    auto& h = window->heights();
    // Centred on the first column: only columns that exist take snow.
    spreadSnow(*world, *window, 40, window->originX + 2, 8);
    // Heights are summed per column, and a column is four points wide, so the sum times 4 is the
    // area that was put in.
    EXPECT_NEAR(window->totalSnow() * 4, 40, 1e-9);
    EXPECT_GT(h[0], h[1]);
    // The spread reaches 8 points from the centre of column 0, and column 3 is 12 points away.
    EXPECT_EQ(h[3], 0);
    // A column at its room passes its share to the columns just outside the spread.
    std::fill(h.begin(), h.end(), 0.0);
    const double room = 1.5 * 18;
    h[50] = room;
    // An area of 4 is one point of height in a column, and a reach of 1 covers column 50 alone,
    // which is full at 27. All of it must therefore go to the neighbours, and the tolerance below
    // allows for the last hundredth that is let go.
    spreadSnow(*world, *window, 4, window->columnX(50), 1);
    EXPECT_EQ(h[50], room);
    EXPECT_NEAR(h[49], 0.5 + 0.001, 1e-12);
    EXPECT_GT(h[51], 0.25);
    EXPECT_NEAR(window->totalSnow() - room, 1, 0.011);
    // Hidden columns take nothing.
    std::fill(h.begin(), h.end(), 0.0);
    window->spans.clear();
    // Without visible spans no column can take the snow, so it is dropped and not piled up out of
    // sight.
    spreadSnow(*world, *window, 400, window->columnX(50), 20);
    EXPECT_EQ(window->totalSnow(), 0);
}
