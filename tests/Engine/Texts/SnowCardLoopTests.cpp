/*
 * Tests the six-second snow animation and the placement of a picture on a card. The tests treat
 * flakes, twinkle, light and glint as functions of time, so they sample chosen moments directly
 * without stepping through frames. To find the moment at which a given flake is at a given point
 * of its fall, the helpers repeat the loop's hash and solve it for time. The fit tests compare
 * exact rectangles and points for pictures of various shapes, including ones with no size.
 */
#include "Engine/Texts/SnowCardLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

// The loop's own hash, to find the time at which a flake is at a given place in its fall.
double fract(double x)
{
    // Subtracting the floor keeps the result from 0 up to 1 for negative input too: -0.25 gives
    // 0.75, where std::fmod would return -0.25.
    return x - std::floor(x);
}
double flakeOffset(int index)
{
    // These constants must match the loop's own, or the times computed from them miss the intended
    // point of the fall. Adding 1 keeps flake 0 from getting sin(0) and so an offset of 0.
    return fract(std::sin((index + 1) * 4.133) * 43758.5453);
}
double timeAtFall(int index, double place)
{
    // Solves place = fract(t / 6 + offset) for t. With offset 0.8 and place 0.1, fract(-0.7) is
    // 0.3 and t is 1.8; going back, 0.3 + 0.8 = 1.1 wraps to 0.1.
    return 6 * fract(place - flakeOffset(index));
}

std::vector<SnowCardFlake> flakesAt(double t, double width = 1080, double height = 1920)
{
    std::vector<SnowCardFlake> flakes;
    SnowCardLoop::fillFlakes(flakes, t, width, height);
    return flakes;
}

TEST(SnowCardLoop, AlwaysOneHundredTwentyFlakesInThreeTiers)
{
    for (double t : { 0.0, 1.7, 5.99, -3.0 }) {
        const std::vector<SnowCardFlake> flakes = flakesAt(t);
        ASSERT_EQ(flakes.size(), 120u);
        for (std::size_t i = 0; i < flakes.size(); ++i) {
            // The tiers are 64 small, 38 middle and 18 large flakes, stored in that order, and
            // only the large ones are soft. The radius bounds below apply at the default width of
            // 1080.
            EXPECT_EQ(flakes[i].soft, i >= 102) << i;
            const double radius = flakes[i].radius;
            if (i < 64) {
                EXPECT_GE(radius, 2.6);
                EXPECT_LT(radius, 4.2);
            } else if (i < 102) {
                EXPECT_GE(radius, 4.4);
                EXPECT_LT(radius, 6.8);
            } else {
                EXPECT_GE(radius, 8.5);
                EXPECT_LT(radius, 13.5);
            }
            EXPECT_GE(flakes[i].alpha, 0);
        }
    }
}

TEST(SnowCardLoop, WrapsEverySixSeconds)
{
    // Both times have phase exactly 0, so exact equality holds. The other pair of times rounds
    // differently on division and needs a tolerance.
    EXPECT_EQ(flakesAt(0), flakesAt(6));
    const std::vector<SnowCardFlake> early = flakesAt(2.35);
    const std::vector<SnowCardFlake> later = flakesAt(8.35);
    for (std::size_t i = 0; i < early.size(); ++i) {
        EXPECT_NEAR(early[i].x, later[i].x, 1e-6);
        EXPECT_NEAR(early[i].y, later[i].y, 1e-6);
        EXPECT_NEAR(early[i].alpha, later[i].alpha, 1e-6);
    }
    // 7.5 / 6 is 1.25, which wraps to 0.25, and -1.5 / 6 is -0.25, which wraps to 0.75.
    EXPECT_DOUBLE_EQ(SnowCardLoop::phase(7.5), 0.25);
    EXPECT_DOUBLE_EQ(SnowCardLoop::phase(-1.5), 0.75);
}

TEST(SnowCardLoop, FlakesFadeInAndOutOverTheirFall)
{
    const int small = 5;
    const int large = 110;
    EXPECT_NEAR(flakesAt(timeAtFall(small, 0))[small].alpha, 0, 1e-9);
    // 0.31 is half of the small tier's full 0.62, reached equally far from the start and the end
    // of the fall.
    EXPECT_NEAR(flakesAt(timeAtFall(small, 0.07))[small].alpha, 0.31, 1e-9);
    EXPECT_NEAR(flakesAt(timeAtFall(small, 0.93))[small].alpha, 0.31, 1e-9);
    EXPECT_NEAR(flakesAt(timeAtFall(small, 0.5))[small].alpha, 0.62, 1e-12);
    EXPECT_NEAR(flakesAt(timeAtFall(large, 0.2))[large].alpha, 0.92, 1e-12);
}

TEST(SnowCardLoop, FlakesFallTheirTiersShareOfTheHeight)
{
    const int middle = 70;
    const double top = flakesAt(timeAtFall(middle, 0.25), 1080, 1000)[middle].y;
    const double lower = flakesAt(timeAtFall(middle, 0.75), 1080, 1000)[middle].y;
    // Taking the difference cancels the starting height, which leaves half the fall times the
    // middle tier's share: 0.5 * 0.32 * 1000 = 160.
    EXPECT_NEAR(lower - top, 0.5 * 0.32 * 1000, 1e-6);
}

TEST(SnowCardLoop, HalfAsWideHalvesRadiusAndSway)
{
    const double t = 1.3;
    const std::vector<SnowCardFlake> wide = flakesAt(t, 1080, 1920);
    const std::vector<SnowCardFlake> narrow = flakesAt(t, 540, 1920);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        EXPECT_NEAR(narrow[i].radius, wide[i].radius / 2, 1e-9);
        EXPECT_NEAR(narrow[i].x, wide[i].x / 2, 1e-9) << "the drift across and the sway both halve";
        EXPECT_NEAR(narrow[i].y, wide[i].y, 1e-9) << "the fall follows the height";
    }
}

TEST(SnowCardLoop, FillingReusesTheCallersStorage)
{
    std::vector<SnowCardFlake> flakes;
    SnowCardLoop::fillFlakes(flakes, 0.5, 1080, 1080);
    // An unchanged pointer after the second fill shows that the vector kept its buffer, so drawing
    // frame after frame need not allocate.
    const SnowCardFlake* storage = flakes.data();
    SnowCardLoop::fillFlakes(flakes, 0.6, 1080, 1080);
    EXPECT_EQ(flakes.data(), storage);
    EXPECT_EQ(flakes.size(), 120u);
}

TEST(SnowCardLoop, StarsTwinkleWithoutGoingNegative)
{
    ASSERT_EQ(SnowCardLoop::stars().size(), 15u);
    EXPECT_EQ(SnowCardLoop::stars()[0], (SnowCardStar { 0.232, 0.104, 0.075 }));
    EXPECT_EQ(SnowCardLoop::stars()[14], (SnowCardStar { 0.829, 0.202, 0.02 }));
    for (int star = 0; star < 15; ++star) {
        int dark = 0;
        for (int frame = 0; frame < SnowCardLoop::frameCount; ++frame) {
            const double value = SnowCardLoop::twinkle(star, frame / double(SnowCardLoop::fps));
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 1);
            // Only a value of exactly 0 counts as dark. Each star has to be dark for about half
            // the loop, give or take 4 frames.
            dark += value == 0;
        }
        EXPECT_NEAR(dark, SnowCardLoop::frameCount / 2, 4) << star;
    }
}

TEST(SnowCardLoop, LightStaysInRangeAndLoops)
{
    for (int step = 0; step < 600; ++step) {
        // 600 steps of 0.01 cover one whole loop, from 0 to 5.99 seconds.
        const double t = step * 0.01;
        EXPECT_GE(SnowCardLoop::light(t), 0);
        EXPECT_LE(SnowCardLoop::light(t), 1);
        EXPECT_NEAR(SnowCardLoop::light(t), SnowCardLoop::light(t + 6), 1e-9);
    }
}

TEST(SnowCardLoop, GlintSweepsOncePerLoop)
{
    // The sweep runs from 1.2 to 2.6 seconds, both ends included. 7.9 wraps to 1.9, and (1.9 -
    // 1.2) / 1.4 is 0.5. A missing glint turns into -1 and fails the check.
    EXPECT_NEAR(SnowCardLoop::glint(1.2).value_or(-1), 0, 1e-12);
    EXPECT_NEAR(SnowCardLoop::glint(2.6).value_or(-1), 1, 1e-9);
    EXPECT_NEAR(SnowCardLoop::glint(7.9).value_or(-1), 0.5, 1e-9);
    EXPECT_FALSE(SnowCardLoop::glint(3).has_value());
    EXPECT_FALSE(SnowCardLoop::glint(0).has_value());
}

TEST(SnowCardLoop, WarmLight)
{
    EXPECT_EQ(SnowCardLoop::warmLight(1, 1, 1), 0);
    EXPECT_EQ(SnowCardLoop::warmLight(1, 0.8, 0.2), 1);
    EXPECT_EQ(SnowCardLoop::warmLight(0.7, 1, 0), 0);
    // 0.7 is the mean of red and green, so the expected value is 0.12 / 0.3 = 0.4, between the two
    // limits checked above.
    EXPECT_NEAR(SnowCardLoop::warmLight(0.8, 0.6, 0.3), (0.7 - 0.3 - 0.28) / 0.3, 1e-12);
}

TEST(SnowCardFit, AspectFillCoversTheTarget)
{
    // The larger of 1080 / 1000 and 1920 / 500 wins, so the scale is 3.84 and the picture 3840
    // wide. Centring it gives x = (1080 - 3840) / 2 = -1380.
    EXPECT_EQ(SnowCardFit::aspectFill(SnowCardAlign::center, 1000, 500, 1080, 1920),
        (SnowCardRect { -1380, 0, 3840, 1920 }));
    // A picture without width or height has no usable scale, so the result is the card's own
    // rectangle.
    EXPECT_EQ(SnowCardFit::aspectFill(SnowCardAlign::center, 0, 500, 1080, 1920),
        (SnowCardRect { 0, 0, 1080, 1920 }));
    EXPECT_EQ(SnowCardFit::aspectFill(SnowCardAlign::center, 500, 0, 1080, 1080),
        (SnowCardRect { 0, 0, 1080, 1080 }));
    // A picture taller than the card.
    EXPECT_EQ(SnowCardFit::aspectFill(SnowCardAlign::center, 500, 1000, 1080, 1080),
        (SnowCardRect { 0, -540, 1080, 2160 }));
    // The scale is 2.16 as in the centred case, but the extra 1080 of height is all cut from the
    // bottom instead of half from each end.
    EXPECT_EQ(SnowCardFit::aspectFill(SnowCardAlign::top, 500, 1000, 1080, 1080),
        (SnowCardRect { 0, 0, 1080, 2160 }));
}

TEST(SnowCardFit, PointFollowsThePicture)
{
    for (auto [w, h] :
        { std::pair { 1000.0, 500.0 }, std::pair { 300.0, 900.0 }, std::pair { 1080.0, 1080.0 } })
        EXPECT_EQ(SnowCardFit::point(SnowCardAlign::center, 0.5, 0.5, w, h, 1080, 1920), (Vec2 { 540, 960 }));
    // The point is a fraction of the scaled picture and not of the card: half of 2160 is 1080, the
    // card's bottom edge.
    EXPECT_EQ(SnowCardFit::point(SnowCardAlign::top, 0.25, 0.5, 500, 1000, 1080, 1080), (Vec2 { 270, 1080 }));
    // With no picture size the fractions apply to the card itself, giving 0.25 * 1080 = 270 and
    // 0.5 * 1080 = 540.
    EXPECT_EQ(SnowCardFit::point(SnowCardAlign::center, 0.25, 0.5, 0, 0, 1080, 1080), (Vec2 { 270, 540 }));
}

} // namespace
} // namespace kelvara
