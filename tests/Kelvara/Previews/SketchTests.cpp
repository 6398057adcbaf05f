/*
 * Draws effect sketches onto a RecordingCanvas at a fixed size and a chosen time, then checks the
 * marks they leave: counts, geometry, colours and drawing order. record uses a fresh canvas per
 * call, so comparing two recordings rests on drawSketch depending on time and settings alone. only
 * filters one kind of mark but keeps the drawing order, which lets index i stand for the same
 * flake or petal in two recordings. Settings a test does not touch stay at their defaults, and
 * many expected counts depend on those.
 */
#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PreviewHash.hpp"
#include "tests/Kelvara/Previews/RecordingCanvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kelvara::app::testing {

namespace {

// Expected counts and positions below are worked for this size: 220 aurora strips, for instance,
// are 660 / 3.
constexpr double W = 660;
constexpr double H = 190;

std::vector<Mark> record(WeatherEffect effect, double t, const SketchSettings& settings = {})
{
    RecordingCanvas canvas;
    drawSketch(canvas, effect, W, H, t, settings);
    return canvas.marks;
}

std::vector<Mark> only(const std::vector<Mark>& marks, MarkKind kind)
{
    std::vector<Mark> found;
    for (const Mark& mark : marks)
        if (mark.kind == kind)
            found.push_back(mark);
    return found;
}

} // namespace

TEST(Sketches, TheSameMomentDrawsTheSamePicture)
{
    for (WeatherEffect effect : allWeatherEffects) {
        const std::vector<Mark> first = record(effect, 1234.5);
        EXPECT_TRUE(sameMarks(first, record(effect, 1234.5))) << rawValue(effect);
        EXPECT_FALSE(first.empty()) << rawValue(effect);
        // 2.25 s later. One differing mark, or another number of marks, is enough to count as
        // movement.
        EXPECT_FALSE(sameMarks(first, record(effect, 1236.75))) << rawValue(effect) << " should move";
    }
}

TEST(SnowSketch, FlakeCountFollowsAmountAndHeavySnow)
{
    struct Case {
        double amount;
        bool heavy;
        std::size_t flakes;
    };
    // Heavy snow draws half as many flakes again: 180 becomes 270, and 45 becomes 67.5, cut to 67.
    // The count does not shrink in proportion to the amount, since a tenth still leaves 45 flakes,
    // not 18.
    for (const Case& c :
        { Case { 1, false, 180 }, Case { 1, true, 270 }, Case { 0.1, false, 45 }, Case { 0.1, true, 67 } }) {
        SketchSettings settings;
        settings.amount = c.amount;
        settings.heavySnow = c.heavy;
        EXPECT_EQ(only(record(WeatherEffect::snow, 50, settings), MarkKind::ellipse).size(), c.flakes)
            << c.amount << (c.heavy ? " heavy" : "");
    }
}

TEST(SnowSketch, HeavySnowMakesEveryFlakeBigger)
{
    SketchSettings heavy;
    heavy.heavySnow = true;
    const auto light = only(record(WeatherEffect::snow, 3), MarkKind::ellipse);
    const auto big = only(record(WeatherEffect::snow, 3, heavy), MarkKind::ellipse);
    // Heavy snow can add flakes, so the loop runs over the light recording. Flake i has the same
    // hash in both, which leaves 1.3 as the only difference in width.
    for (std::size_t i = 0; i < light.size(); ++i)
        ASSERT_NEAR(big[i].rect.width(), 1.3 * light[i].rect.width(), 1e-9) << i;
    // A flake's size and opacity come from its own hash: flake 0 is a near, bright one.
    const double u = previewHash(0, 0);
    // previewHash(0, 0) is 0.978079, so the radius is 2.4 × 0.978079 + 0.8 = 3.147, the width
    // 6.295 and the opacity 0.937.
    EXPECT_NEAR(light[0].rect.width(), 2 * (2.4 * u + 0.8), 1e-9);
    EXPECT_NEAR(light[0].colour.alphaF(), 0.6 * u + 0.35, 0.01);
    // rgb() sets the top byte to 0xff whatever the alpha, so the mask leaves just the colour to
    // compare with white.
    EXPECT_EQ(light[0].colour.rgb() & 0xffffff, 0xffffffu);
}

TEST(SnowSketch, WindDecidesTheDrift)
{
    // Over a tenth of a second the sway moves a flake less than the weakest drift of a full wind.
    struct Case {
        double wind;
        int sign;
    };
    for (const Case& c : { Case { 1, 1 }, Case { -1, -1 }, Case { 0, 0 } }) {
        SketchSettings settings;
        settings.wind = c.wind;
        const auto before = only(record(WeatherEffect::snow, 40, settings), MarkKind::ellipse);
        const auto after = only(record(WeatherEffect::snow, 40.1, settings), MarkKind::ellipse);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const double dx = after[i].rect.center().x() - before[i].rect.center().x();
            // A flake that leaves one side returns at the other, a jump of nearly 660 px. Half the
            // width separates such jumps from real drift, which would otherwise seem to go the
            // wrong way.
            if (std::abs(dx) > W / 2)
                continue; // wrapped around the edge
            // Multiplying by the sign lets one check serve both directions: with wind -1 a flake
            // moving by -1.4 px gives 1.4. Without wind only the sway is left.
            if (c.sign == 0)
                ASSERT_LT(std::abs(dx), 1.5) << i;
            else
                ASSERT_GT(dx * c.sign, 1.0) << i << " wind " << c.wind;
        }
    }
}

TEST(SnowSketch, SampleWindowCarriesThePileOnlyWhenPiling)
{
    // piling is left alone here, so the first half of the test also needs it to be on by default.
    SketchSettings settings;
    settings.showsWindow = true;
    const auto piled = record(WeatherEffect::snow, 8, settings);
    ASSERT_EQ(only(piled, MarkKind::roundedRect).size(), 1u);
    // In numbers: left 369.6, top 57, width 198, height 64.6.
    EXPECT_EQ(only(piled, MarkKind::roundedRect)[0].rect, QRectF(0.56 * W, 0.3 * H, 0.3 * W, 0.34 * H));
    ASSERT_EQ(only(piled, MarkKind::polygon).size(), 1u);
    // The ground band: only its top 5.4 px lie on the canvas.
    const auto bands = only(piled, MarkKind::rect);
    ASSERT_EQ(bands.size(), 2u); // title bar and ground
    // That is 184.6. The 5.4 is the ground size pileSizes gives for a height of 30 or more.
    EXPECT_NEAR(bands[1].rect.top(), H - 5.4, 1e-9);
    // The window is drawn first, so the flakes fall in front of it.
    EXPECT_EQ(piled.front().kind, MarkKind::roundedRect);
    // A plain title bar as window managers here draw it: grey strokes for the title and the three window
    // buttons at its right end, no coloured dots.
    const QRectF titleBar = bands[0].rect;
    // White flakes may fall across the title bar, so an ellipse there is an error only when its
    // colour is clearly saturated.
    for (const Mark& mark : only(piled, MarkKind::ellipse))
        EXPECT_FALSE(titleBar.intersects(mark.rect) && mark.colour.hslSaturationF() > 0.3F)
            << "a coloured dot in the title bar at " << mark.rect.x() << "," << mark.rect.y();
    int buttonStrokes = 0;
    // Strokes are told apart by where they start: those for the title begin in the left half of
    // the bar, the buttons in the right half.
    for (const Mark& mark : piled)
        if (mark.kind == MarkKind::line && titleBar.contains(mark.from)
            && mark.from.x() > titleBar.center().x())
            ++buttonStrokes;
    EXPECT_EQ(buttonStrokes, 2 + 4 + 1) << "close (two strokes), maximise (four), minimise (one)";

    settings.piling = false;
    const auto bare = record(WeatherEffect::snow, 8, settings);
    EXPECT_TRUE(only(bare, MarkKind::polygon).empty());
    EXPECT_EQ(only(bare, MarkKind::rect).size(), 1u) << "title bar only, no ground";
}

TEST(SnowSketch, PileSizesFollowTheHeightUpToThirty)
{
    struct Case {
        double height;
        double cap;
        double ground;
    };
    // The cap is 0.45 and the ground 0.18 of the height, which counts up to 30: 20 gives 9 and
    // 3.6, while 60 gives the same as 30. A height of 6 would give 2.7 and 1.08, so the lower
    // limits 3 and 2 apply.
    for (const Case& c :
        { Case { 60, 13.5, 5.4 }, Case { 30, 13.5, 5.4 }, Case { 20, 9, 3.6 }, Case { 6, 3, 2 } }) {
        const PileSizes sizes = pileSizes(c.height);
        EXPECT_NEAR(sizes.cap, c.cap, 1e-9) << c.height;
        EXPECT_NEAR(sizes.ground, c.ground, 1e-9) << c.height;
    }
}

TEST(SnowSketch, PlayAddsSnowmanAndSixPawPrints)
{
    SketchSettings settings;
    settings.showsPlay = true;
    const auto marks = record(WeatherEffect::snow, 2, settings);
    const auto paws = only(marks, MarkKind::symbol);
    ASSERT_EQ(paws.size(), 6u);
    EXPECT_EQ(paws[0].symbol, QStringLiteral("pawprint.fill"));
    // x = 396 + 16 = 412 and y = 190 - 19 = 171.
    EXPECT_EQ(paws[1].rect, QRectF(0.6 * W + 16, H - 19, 9, 9));
    // The count holds only while the sample window is off, because its title bar is drawn with
    // lines too.
    EXPECT_EQ(only(marks, MarkKind::line).size(), 2u) << "two arms";
    EXPECT_EQ(marks.back().kind, MarkKind::symbol) << "play is drawn over the snow";
}

TEST(FireworksSketch, NothingWithTheShowOff)
{
    SketchSettings settings;
    settings.fireworksShow = false;
    // Full amount, so the empty picture can come only from the show being off.
    settings.fireworksAmount = 1;
    EXPECT_TRUE(record(WeatherEffect::fireworks, 100, settings).empty());
}

TEST(FireworksSketch, BurstsAreWholeAndAtMostFourWithAFlashWhenNew)
{
    for (double amount : { 0.1, 0.6, 1.0 }) {
        SketchSettings settings;
        settings.fireworksAmount = amount;
        // Seconds from one burst to the next, shorter as the amount grows: 1.6 / 0.6 = 2.67 at 0.1
        // and 1.6 / 1.5 = 1.07 at 1.0. Multiples of p are therefore moments when a burst begins.
        const double p = 1.6 / (amount + 0.5);
        for (double t : { 0.0, 0.5, 3.0, 50 * p + 0.01, 50 * p + 0.3, 99999.0 }) {
            const auto marks = record(WeatherEffect::fireworks, t, settings);
            // A burst is 72 ellipses: 36 sparks, each with its glow. A remainder would mean a
            // burst drawn in part.
            const std::size_t dots = only(marks, MarkKind::ellipse).size();
            EXPECT_EQ(dots % 72, 0u) << t;
            EXPECT_LE(dots / 72, 4u) << t;
            EXPECT_GE(dots / 72, 1u) << t;
        }
        // Just past a period the newest burst shows its flash; 0.3 s later it is gone.
        const auto fresh = only(record(WeatherEffect::fireworks, 50 * p + 0.01, settings), MarkKind::radial);
        // One flash exactly, so older bursts still in the air must have lost theirs. At an age of
        // 0.01 s the alpha at its centre is 0.7 × 0.96 = 0.672.
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_NEAR(fresh[0].rect.width(), 52, 1e-9);
        EXPECT_NEAR(fresh[0].stops.front().colour.alphaF(), 0.7 * (1 - 0.04), 0.01);
        EXPECT_TRUE(only(record(WeatherEffect::fireworks, 50 * p + 0.3, settings), MarkKind::radial).empty());
    }
}

TEST(FireworksSketch, SparksTakeTheirBurstsTwoColours)
{
    const auto dots = only(record(WeatherEffect::fireworks, 0.5), MarkKind::ellipse);
    ASSERT_GE(dots.size(), 72u);
    // Burst 0: small spark then its glow, even sparks one colour, odd the other.
    EXPECT_EQ(dots[0].colour.rgb(), dots[4].colour.rgb());
    // Two marks per spark make dots[0], dots[2] and dots[4] sparks 0, 1 and 2. rgb() leaves alpha
    // out, so fading does not affect these comparisons.
    EXPECT_NE(dots[0].colour.rgb(), dots[2].colour.rgb());
    EXPECT_NEAR(dots[1].colour.alphaF(), 0.25 * dots[0].colour.alphaF(), 0.01);
}

TEST(RainSketch, LightningFlashesForFourteenHundredthsEverySevenSeconds)
{
    struct Case {
        double t;
        bool lightning;
        bool flash;
    };
    // The flash depends on t modulo 7 being under 0.14: 7.139 leaves 0.139 and flashes, 7.141
    // leaves 0.141 and does not. 0.05 shows that the first period starts with a flash as well.
    for (const Case& c : { Case { 7.0, true, true }, Case { 7.139, true, true }, Case { 7.141, true, false },
             Case { 6.99, true, false }, Case { 7.0, false, false }, Case { 0.05, true, true } }) {
        SketchSettings settings;
        settings.lightning = c.lightning;
        // Drops are lines, so a rect in this sketch can only be the flash.
        const auto rects = only(record(WeatherEffect::rain, c.t, settings), MarkKind::rect);
        EXPECT_EQ(rects.size(), c.flash ? 1u : 0u) << c.t;
        if (c.flash) {
            EXPECT_EQ(rects[0].rect, QRectF(0, 0, W, H));
        }
    }
}

TEST(RainSketch, DropsSlantWithTheWind)
{
    SketchSettings settings;
    settings.wind = 0;
    const auto still = only(record(WeatherEffect::rain, 3, settings), MarkKind::line);
    EXPECT_EQ(still.size(), 194u);
    for (const Mark& drop : still)
        ASSERT_EQ(drop.from.x(), drop.to.x());
    // Wind -1 blows to the left. from is the drop's head and to its tail, so the tail must lie
    // further right.
    settings.wind = -1;
    for (const Mark& drop : only(record(WeatherEffect::rain, 3, settings), MarkKind::line))
        ASSERT_GT(drop.to.x(), drop.from.x()) << "the tail trails up-wind";
}

TEST(PetalAndLeafSketches, CountsColoursAndTurning)
{
    const auto petals = only(record(WeatherEffect::sakura, 10), MarkKind::ellipse);
    ASSERT_EQ(petals.size(), 64u);
    EXPECT_TRUE(petals[0].placed);
    EXPECT_EQ(petals[2].colour.rgb() & 0xffffff, 0xffffffu) << "every third petal is white";
    // Width / 2 is the petal's radius r, and its full height is 1.2 r. Turning may squash that to
    // a fifth but no further: a petal 10 px wide stays at least 0.2 × 1.2 × 5 = 1.2 px high, so it
    // never vanishes edge-on.
    for (const Mark& petal : petals)
        ASSERT_GE(petal.rect.height(), 0.2 * 1.2 * petal.rect.width() / 2 - 1e-9)
            << "never flatter than a fifth";

    const auto leaves = only(record(WeatherEffect::leaves, 10), MarkKind::leaf);
    ASSERT_EQ(leaves.size(), 41u);
    EXPECT_GT(leaves[0].angle, 0);
    EXPECT_LT(leaves[1].angle, 0) << "odd leaves spin the other way";
    // A leaf's size is carried by the placement's scale, here 6 × 0.978079 + 4 = 9.868.
    EXPECT_NEAR(leaves[0].scale, 6 * previewHash(0, 0) + 4, 1e-9);
}

TEST(FirefliesSketch, OnlyGlowingFirefliesInTheirBand)
{
    std::size_t seen = 0;
    for (double t = 0; t < 30; t += 0.37) {
        const auto glows = record(WeatherEffect::fireflies, t);
        // A firefly too faint to see leaves no mark, so the count varies with time and 36 is only
        // the upper limit.
        ASSERT_LE(glows.size(), 36u);
        for (const Mark& glow : glows) {
            ASSERT_EQ(glow.kind, MarkKind::radial);
            ASSERT_GE(glow.rect.width(), 18 - 1e-9);
            ASSERT_LE(glow.rect.width(), 30 + 1e-9);
            // from is the glow's centre, which must stay within 33 to 627 across and 38 to 171
            // down; the disc itself may reach beyond.
            ASSERT_GE(glow.from.x(), 0.05 * W - 1e-9);
            ASSERT_LE(glow.from.x(), 0.95 * W + 1e-9);
            ASSERT_GE(glow.from.y(), 0.2 * H - 1e-9);
            ASSERT_LE(glow.from.y(), 0.9 * H + 1e-9);
            ASSERT_GT(glow.stops.front().colour.alphaF(), 0.02f);
        }
        seen += glows.size();
    }
    // Without a single glow the checks in the loop would pass without having run.
    EXPECT_GT(seen, 0u);
}

TEST(StarfallSketch, AtMostTwoMeteorsAndStarsOnlyWhenWanted)
{
    for (double t = 0; t < 20; t += 0.13) {
        const auto marks = record(WeatherEffect::starfall, t);
        ASSERT_LE(only(marks, MarkKind::linearLine).size(), 2u) << t;
        // The number of stars is the same at each moment, unlike that of the meteors.
        ASSERT_EQ(only(marks, MarkKind::ellipse).size(), 70u);
        for (const Mark& star : only(marks, MarkKind::ellipse))
            ASSERT_LE(star.rect.top(), 0.75 * H);
    }
    SketchSettings dark;
    dark.starfallStars = false;
    for (const Mark& mark : record(WeatherEffect::starfall, 5, dark))
        EXPECT_NE(mark.kind, MarkKind::ellipse);
    // A meteor shoots down and to the left.
    const double p = 1.4 / (0.7 + 0.3);
    const auto early = only(record(WeatherEffect::starfall, 10 * p + 0.1), MarkKind::linearLine);
    const auto late = only(record(WeatherEffect::starfall, 10 * p + 0.2), MarkKind::linearLine);
    ASSERT_FALSE(early.empty());
    EXPECT_LT(late.back().to.x(), early.back().to.x());
    // y grows downwards, so a larger value is lower in the picture.
    EXPECT_GT(late.back().to.y(), early.back().to.y());
}

TEST(AuroraSketch, RibbonsOverAnOptionalNightSkyWithSnowInFront)
{
    const auto marks = record(WeatherEffect::aurora, 20);
    const auto fills = only(marks, MarkKind::linear);
    ASSERT_EQ(fills.size(), 1 + 3 * 220u) << "night sky and three ribbons of 3 px strips";
    EXPECT_EQ(fills[0].rect, QRectF(0, 0, W, H));
    // The sky's gradient ends at 133, above the bottom of the rect it fills.
    EXPECT_NEAR(fills[0].to.y(), 0.7 * H, 1e-9);
    EXPECT_EQ(only(marks, MarkKind::ellipse).size(), 40u);
    // Each strip is brightest just above its lower edge, as strong as its ribbon and the brightness allow.
    EXPECT_EQ(fills[1].stops.size(), 4u);
    EXPECT_GT(fills[1].stops[2].colour.alphaF(), fills[1].stops[1].colour.alphaF());
    EXPECT_NEAR(fills[1].to.y(), fills[1].rect.bottom(), 1e-9);
    for (std::size_t i = 1; i < fills.size(); ++i) {
        // A strip that is drawn must be visible, and 0.72 is the ceiling for all three ribbons.
        ASSERT_GT(fills[i].opacity, 0.0);
        ASSERT_LE(fills[i].opacity, 0.9 * 0.8 + 1e-9) << "the first ribbon's strength times the brightness";
    }

    SketchSettings plain;
    plain.auroraNightSky = false;
    plain.auroraSnow = false;
    const auto bare = record(WeatherEffect::aurora, 20, plain);
    // Counts marks of all kinds: 660 strips and nothing else, so neither sky nor flakes remain.
    EXPECT_EQ(bare.size(), 3 * 220u);
    EXPECT_NE(bare.front().rect, QRectF(0, 0, W, H));
}

} // namespace kelvara::app::testing
