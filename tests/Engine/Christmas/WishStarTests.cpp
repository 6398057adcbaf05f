/*
 * Follows a wish star from launch to its end and checks how wish texts are screened and shortened.
 * A launched star rises for two seconds, then calls for the sleigh, which sweeps it up; if another
 * flight is under way it waits and ends by itself after thirty seconds. Both endings count as a
 * caught wish. The star, the sleigh and the gold sparkles live in the shared world state, so some
 * tests set up or clear parts of it by hand to isolate one step. The text checks need no world.
 */
#include "Engine/Christmas/WishCare.hpp"

#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kelvara {
namespace {

using testing::SantaWorld;

class WishStarTest : public SantaWorld {
protected:
    // Rounds to whole steps, because a product such as 1.9 * 60 may come out just below 114 and a
    // plain cast would lose a step.
    void stepWorld(double seconds) { steps(static_cast<int>(std::round(seconds * 60))); }
};

TEST_F(WishStarTest, TheStarRisesToItsTopInTwoSeconds)
{
    auto effect900 = std::make_shared<testing::ScriptedEffect>();
    // The screen height of 900 gives a top of 0.22 * 900 = 198, which is above the lower limit of
    // 175 used in the last check.
    Simulation low(1500, 3000, effect900, nullptr, 1470, 900, 25);
    EXPECT_DOUBLE_EQ(wishStarTopY(low), 198);
    launchWishStar(low, 400, 700);
    EXPECT_EQ(low.bellState.goldSparkles.size(), 12u);
    for (int i = 0; i < 60; ++i)
        stepWishStar(low, dt);
    ASSERT_TRUE(low.santaState.wishStar);
    EXPECT_NEAR(low.santaState.wishStar->y, 700 - 502 * 0.75, 1.0)
        << "an ease-out: three quarters of the way at 1 s";
    // Together with the first 60 this makes 122 steps, two more than the rise needs, so the star
    // is at its top exactly and not just near it.
    for (int i = 0; i < 62; ++i)
        stepWishStar(low, dt);
    EXPECT_DOUBLE_EQ(low.santaState.wishStar->y, 198);
    EXPECT_NE(low.santaState.wishStar->x, 400) << "it sways";
    EXPECT_EQ(wishStarTopY(*world), std::max(175.0, 0.22 * 956));
}

TEST_F(WishStarTest, TheSleighSweepsTheStarUp)
{
    launchWishStar(*world, 500, 800);
    // Just before the two-second mark no sleigh may exist yet; the next 0.2 s carry the star past
    // it.
    stepWorld(1.9);
    EXPECT_FALSE(world->santaState.santa);
    stepWorld(0.2);
    ASSERT_TRUE(world->santaState.santa);
    EXPECT_TRUE(world->santaState.santa->catchingWish);
    ASSERT_TRUE(world->santaState.wishStar);
    EXPECT_TRUE(world->santaState.wishStar->santaSent);

    for (int i = 0; i < 60 * 5 && world->santaState.wishStar; ++i)
        world->step();
    EXPECT_FALSE(world->santaState.wishStar);
    EXPECT_EQ(world->santaState.wishesCaught, 1);
    ASSERT_TRUE(world->santaState.santa) << "the sleigh flies on";
    // The point of the sleigh that takes the star must have come to about x 500, with 20 points of
    // room because the star sways.
    EXPECT_GE(world->santaState.santa->x - SantaLayout::giftHoldX, 480);
}

TEST_F(WishStarTest, TheStarWaitsForAnotherFlightAndTimesOutAfterThirtySeconds)
{
    world->santaState.santa = SantaFlight {}; // stands still: only a real flight step moves it
    // This flight was not sent for the wish, so the star must not claim it, and its own santaSent
    // mark stays false.
    world->santaState.santa->x = 200;
    world->snowPlayMelts = true; // flights stand still, the star still runs
    launchWishStar(*world, 500, 800);
    stepWorld(29.9);
    ASSERT_TRUE(world->santaState.wishStar);
    EXPECT_FALSE(world->santaState.wishStar->santaSent);
    stepWorld(0.2);
    EXPECT_FALSE(world->santaState.wishStar);
    EXPECT_EQ(world->santaState.wishesCaught, 1) << "a star that times out still counts";
}

TEST_F(WishStarTest, ReduceMotionStopsTheSwayAndThinsTheBursts)
{
    world->reduceMotion = true;
    launchWishStar(*world, 500, 800);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 6u);
    // Cleared so that the final count shows only the burst of the catch, 10 sparkles, and not the
    // 6 from the launch.
    world->bellState.goldSparkles.clear();
    for (int i = 0; i < 60; ++i)
        stepWishStar(*world, dt);
    EXPECT_EQ(world->santaState.wishStar->x, 500);

    world->santaState.santa = SantaFlight {};
    world->santaState.santa->catchingWish = true;
    // Places the sleigh so that its holding point is exactly on the star at x 500, which lets a
    // single step complete the catch.
    world->santaState.santa->x = 500 + SantaLayout::giftHoldX;
    world->santaState.wishStar->santaSent = true;
    stepWishStar(*world, dt);
    EXPECT_FALSE(world->santaState.wishStar);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 10u);
}

TEST_F(WishStarTest, TheCornerStarAnswersThePointerOnlyWhenShown)
{
    world->bellState.bellsAnchor = Vec2 { 700, 40 };
    world->hasPointer = true;
    // The star's centre is the bells' anchor plus (76, 30). Being 15 points off on both axes still
    // counts as a hit, while 16 on x does not.
    world->pointerX = 776 + 15;
    world->pointerY = 70 - 15;
    EXPECT_FALSE(pointerOnCornerStar(*world));
    world->santaState.wishCornerStar = true;
    EXPECT_TRUE(pointerOnCornerStar(*world));
    world->pointerX = 776 + 16;
    EXPECT_FALSE(pointerOnCornerStar(*world));
    EXPECT_EQ(cornerStarCenter({ 700, 40 }), (Vec2 { 776, 70 }));
}

TEST(WishCareTest, CarePhrasesMatchAcrossCaseApostrophesAndComposition)
{
    struct Case {
        const char* wish;
        bool care;
    };
    // The misses matter as much as the hits: "can go on" differs from a care phrase only by the
    // missing 't. In the last row the space after \xFE is needed, since a hex escape would
    // otherwise swallow the b of "broken".
    const Case cases[] = {
        { "I just CAN\u2019T GO ON anymore", true },
        { "i can't go on", true },
        { "Sometimes I Want To Die", true },
        { "thinking about SELF-HARM", true },
        { "DON\u02BCT WANT TO LIVE", true },
        { "\u0916\u093C\u0941\u0926\u0915\u0941\u0936\u0940", true }, // ख़ुदकुशी, nukta combining
        { "\u0959\u0941\u0926\u0915\u0941\u0936\u0940", true }, // ख़ुदकुशी, precomposed
        { "मैं जीना नहीं चाहता", true },
        { "unsuicidesque", true }, // inside a longer word counts too
        { "A red bicycle and snow for Christmas", false },
        { "I can go on skating", false },
        { "", false },
        { "\xFF\xFE broken bytes", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WishCare::needsCare(c.wish), c.care) << c.wish;
}

TEST(WishCareTest, CleanWishTurnsLineFeedsIntoSpacesAndKeepsEightyCharacters)
{
    std::string text;
    // Every tenth character is a line feed, so index 9 is the first that has to become a space.
    for (int i = 0; i < 100; ++i)
        text += i % 10 == 9 ? '\n' : 'a';
    const std::string clean = WishCare::cleanWish(text);
    ASSERT_EQ(clean.size(), 80u);
    EXPECT_EQ(clean.find('\n'), std::string::npos);
    EXPECT_EQ(clean[9], ' ');
    EXPECT_EQ(WishCare::cleanWish("a\r\nb"), "a\r b") << "a carriage return stays";
    // The e with its accents is two code points but one character, the 80th. It must be kept
    // whole, and only the z is cut.
    EXPECT_EQ(
        WishCare::cleanWish(std::string(79, 'x') + "\u00E9\u0301z"), std::string(79, 'x') + "\u00E9\u0301")
        << "characters, not code points";
    EXPECT_EQ(WishCare::cleanWish("short"), "short");
}

} // namespace
} // namespace kelvara
