/*
 * Checks how SnowEffect exchanges snow between piles and flying flakes. Landing flakes raise a
 * pile's columns; tendPiles relaxes, sheds, blows off and glints that snow over time;
 * releaseFromPile throws it off when a window closes or moves fast. The showers spill, spray,
 * drift and burst add flakes without a pile. The fixture holds one hand-made pile, the layers that
 * take the flakes and the context with wind and limits. Snow leaves a pile only when flakes can
 * take its place, and many checks count random draws, because the sequence must not depend on how
 * full the store is.
 */
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Pile.hpp"

#include "tests/Engine/World/DrawCount.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace kelvara;
using kelvara::testing::drawsSince;

namespace {

constexpr double dt = 1.0 / 60;

// A 400-point window at (100, 300): 96 columns from x 108, visible over its whole top edge.
class SnowOnPiles : public ::testing::Test {
protected:
    SnowEffect effect { 21 };
    // The first number is the cap that tending a pile heeds, the second the room in the store,
    // which showers may fill regardless of the cap.
    ParticleLayers layers { 3000, 3000 };
    std::shared_ptr<Pile> pile = std::make_shared<Pile>(7, std::make_shared<PileSnow>());
    EffectContext context;

    void SetUp() override
    {
        pile->relayout(WindowRect::make(7, 100, 300, 400, 300, true, true), false, 8, 18);
        // The visible part is set by hand, as tests narrow it to cover an end or the middle of the
        // pile.
        pile->spans.push_back({ pile->originX, pile->maxX() });
        pile->heightLimit = 30;
        context.width = 1470;
        context.height = 956;
        context.topInset = 25;
    }

    std::vector<double>& h() { return pile->heights(); }
    void fill(double height) { std::fill(h().begin(), h().end(), height); }
    void tend(int steps = 1)
    {
        // tendPiles takes a list of piles, so the single one is wrapped in an array. It does not
        // move flakes, which lets tests check where they were made.
        const std::shared_ptr<Pile> piles[] = { pile };
        for (int i = 0; i < steps; ++i)
            effect.tendPiles(piles, context, layers, dt);
    }
    const std::vector<Particle>& middle() const { return layers[Depth::middle].particles; }
};

Particle flake(double radius, bool thrown, bool fromSky)
{
    // x 150 lies in column 10 of a pile that starts at 108 with columns 4 points wide.
    Particle p = Particle::make(150, 299, radius, 1, 60, 0, 0.3, 0);
    p.thrown = thrown;
    p.fromSky = fromSky;
    return p;
}

} // namespace

TEST_F(SnowOnPiles, ALandingFlakeAddsItsSnowAndShowsForAMoment)
{
    struct Case {
        bool thrown;
        bool fromSky;
        double growth;
        double centre; // what column 10 gains
    };
    // A flake of radius 2 brings 1.6 points, or 2.4 if thrown; a growth of 2 doubles the 1.6 of a
    // sky flake to 3.2. The column hit takes 0.6 of that and each neighbour 0.2, so no snow is
    // lost: 1.6 becomes 0.96 and twice 0.32.
    const Case cases[] = {
        { false, false, 2, 0.6 * 1.6 }, // growth counts only for sky flakes
        { true, false, 1, 0.6 * 2.4 },
        { false, true, 2, 0.6 * 3.2 },
    };
    for (const Case& c : cases) {
        fill(0);
        pile->settled.clear();
        pile->growth = c.growth;
        effect.landOnPile(flake(2, c.thrown, c.fromSky), *pile, 10, context);
        EXPECT_DOUBLE_EQ(h()[10], c.centre);
        EXPECT_DOUBLE_EQ(h()[9], c.centre / 3);
        EXPECT_DOUBLE_EQ(h()[11], c.centre / 3);
        ASSERT_EQ(pile->settled.size(), 1u);
        EXPECT_DOUBLE_EQ(pile->settled[0].offset, 150 - pile->originX);
        EXPECT_GE(pile->settled[0].life, 1.4);
        EXPECT_LT(pile->settled[0].life, 3.2);
    }
}

TEST_F(SnowOnPiles, LandingStopsAtThePileLimitTheWorldLimitOrTheTopInset)
{
    struct Case {
        std::optional<double> heightLimit;
        double edgeY;
        double top;
    };
    // The smallest limit wins. A pile without one of its own uses the world's 18, and near the top
    // of the screen the room up to the inset counts: 30 - 25 = 5.
    const Case cases[] = {
        { 30, 300, 30 }, { std::nullopt, 300, 18 }, // the world's maxPileHeight
        { 30, 30, 5 }, // the edge lies 5 points below the top inset
    };
    context.maxPileHeight = 18;
    for (const Case& c : cases) {
        fill(0);
        pile->heightLimit = c.heightLimit;
        pile->edgeY = c.edgeY;
        // Far more snow than the column can hold, so it must stop exactly at the limit and not
        // overshoot with the last flake.
        for (int i = 0; i < 400; ++i)
            effect.landOnPile(flake(2.5, true, true), *pile, 40, context);
        EXPECT_DOUBLE_EQ(*std::max_element(h().begin(), h().end()), c.top);
    }
}

TEST_F(SnowOnPiles, OnlyTheSettlingWorldRelaxesAPile)
{
    // Without losses at the ends the total must stay 10, which shows that relaxing only moves snow
    // between columns.
    pile->dropsOffEnds = false;
    h()[40] = 10;
    pile->settlesHere = false;
    tend();
    EXPECT_EQ(h()[40], 10);
    EXPECT_EQ(h()[41], 0);
    pile->settlesHere = true;
    tend();
    EXPECT_LT(h()[40], 10);
    EXPECT_GT(h()[41], 0);
    EXPECT_NEAR(pile->totalSnow(), 10, 1e-9);
}

TEST_F(SnowOnPiles, SettledFlakesAgeAway)
{
    pile->addSettledFlake(150, 2, 0.5);
    pile->addSettledFlake(160, 2, 2);
    // 31 steps are 0.517 seconds, just past the life of 0.5, while the flake with 2 seconds stays.
    tend(31);
    EXPECT_EQ(pile->settled.size(), 1u);
}

TEST_F(SnowOnPiles, SnowFallsOffTheVisibleEnds)
{
    fill(10);
    pile->spans.assign(1, { pile->originX + 50, pile->maxX() }); // the left end is covered
    tend(600);
    int left = 0;
    int right = 0;
    for (const Particle& p : middle()) {
        EXPECT_TRUE(p.thrown && p.lands);
        EXPECT_EQ(p.alpha, 1);
        (p.vx < 0 ? left : right) += 1;
        if (p.vx > 0) {
            EXPECT_TRUE(p.x == pile->maxX() + 2 || p.x == pile->maxX() + 3);
        }
    }
    // A covered end sheds nothing and keeps its full height, even while the visible end empties.
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 5);
    EXPECT_EQ(h()[0], 10);
    EXPECT_LT(h().back(), 10);
    EXPECT_GE(h().back(), 0);

    // A pile that keeps its snow never sheds.
    layers.removeAll();
    fill(10);
    pile->dropsOffEnds = false;
    tend(600);
    EXPECT_EQ(layers.count(), 0);
}

TEST_F(SnowOnPiles, ShedSnowStaysWhenTheLayersAreFull)
{
    fill(10);
    // With no room for flakes the shedding has to be given up before any height is taken, or snow
    // would vanish from the pile without appearing in the air.
    layers.cap = 0;
    tend(600);
    EXPECT_EQ(layers.count(), 0);
    EXPECT_EQ(h()[0], 10);
    EXPECT_EQ(h().back(), 10);
}

TEST_F(SnowOnPiles, StrongWindBlowsPowderOffPeaks)
{
    pile->dropsOffEnds = false;
    // Relaxing would level the peaks and fill the valleys, so it is turned off to keep the pattern
    // and make the exact check on the odd columns possible.
    pile->settlesHere = false;
    for (std::size_t i = 0; i < h().size(); ++i)
        h()[i] = i % 2 == 0 ? 8 : 4; // every even column a peak
    const double before = pile->totalSnow();
    context.wind = 60; // too weak: no draw at all
    tend(60);
    EXPECT_EQ(layers.count(), 0);
    EXPECT_EQ(pile->totalSnow(), before);

    context.wind = 200;
    tend(600);
    // Powder goes to the far layer, unlike shed snow, which goes to the middle one.
    ASSERT_GT(layers[Depth::far].count(), 0);
    EXPECT_EQ(layers[Depth::middle].count(), 0);
    for (const Particle& p : layers[Depth::far].particles) {
        // A flake gets 0.9 to 1.4 times the wind, here 180 to 280.
        EXPECT_GE(p.vx, 200 * 0.9);
        EXPECT_LT(p.vx, 200 * 1.4);
        EXPECT_GE(p.radius, 0.4);
        EXPECT_LT(p.radius, 0.9);
        EXPECT_LT(p.y, 300 - 4);
    }
    for (std::size_t i = 1; i < h().size(); i += 2)
        EXPECT_EQ(h()[i], 4) << i; // valleys keep their snow
    const double lifted = before - pile->totalSnow();
    EXPECT_GT(lifted, 0);
    // Each lift takes 0.12 points. The tiny addition keeps a sum that rounding left just under a
    // multiple from giving a remainder near 0.12 instead of 0.
    EXPECT_NEAR(std::fmod(lifted + 1e-9, 0.12), 0, 1e-6);
}

TEST_F(SnowOnPiles, DeepSnowGlintsAtMostFourAtATime)
{
    pile->dropsOffEnds = false;
    // Twenty columns of 3 points hold 60, above the 40 that a pile needs for glints, and each is
    // deeper than the 2 points a glinting column needs.
    fill(0);
    for (int c = 20; c < 40; ++c)
        h()[static_cast<std::size_t>(c)] = 3;
    bool seen = false;
    for (int i = 0; i < 600; ++i) {
        tend();
        ASSERT_LE(pile->glints.size(), Pile::maxGlints);
        for (const PileGlint& g : pile->glints) {
            ASSERT_GT(h()[static_cast<std::size_t>(g.column)], 2);
            ASSERT_LT(g.age, g.life);
            ASSERT_GE(g.life, 0.3);
            ASSERT_LT(g.life, 0.7);
        }
        seen = seen || !pile->glints.empty();
    }
    EXPECT_TRUE(seen);

    // A thin pile (40 points of snow or less) never glints.
    pile->glints.clear();
    fill(0);
    // Thirteen columns make 39 points. They are deep enough one by one, so the total alone keeps
    // them dark.
    for (int c = 20; c < 33; ++c)
        h()[static_cast<std::size_t>(c)] = 3;
    tend(600);
    EXPECT_TRUE(pile->glints.empty());
}

TEST_F(SnowOnPiles, AClosedWindowReleasesEveryVisiblePairThatHoldsSnow)
{
    fill(0);
    h()[0] = 2;
    h()[1] = 2; // a full pair: 4 points, two flakes
    h()[2] = 0.1;
    h()[3] = 0.1; // too thin: stays
    h()[10] = 5; // hidden below
    h()[95] = 1; // the last pair: 1 point in its second column, one flake
    // Two visible stretches with a covered middle. Snow is released in pairs of columns, and a
    // pair under the covered part keeps its snow even when the window closes.
    pile->spans.assign(1, { pile->originX, pile->columnX(8) });
    pile->spans.push_back({ pile->columnX(90), pile->maxX() });
    pile->addSettledFlake(150, 2, 1);
    effect.releaseFromPile(*pile, true, layers, 1, 0, 0);
    EXPECT_EQ(h()[0], 0);
    EXPECT_EQ(h()[1], 0);
    EXPECT_EQ(h()[2], 0.1);
    EXPECT_EQ(h()[10], 5);
    EXPECT_EQ(h()[95], 0);
    EXPECT_TRUE(pile->settled.empty());
    // About one flake for 2 points, but at least one for a pair that releases: two from the first
    // pair and one from the last.
    ASSERT_EQ(middle().size(), 3u);
    for (const Particle& p : middle()) {
        EXPECT_TRUE(p.thrown && p.lands);
        EXPECT_GE(p.vx, -30);
        EXPECT_LT(p.vx, 30);
        EXPECT_GE(p.vy, 0);
        EXPECT_LT(p.vy, 60);
        EXPECT_GE(p.radius, 1.6);
        EXPECT_LT(p.radius, 3.0);
        EXPECT_LT(p.y, 300);
    }
}

TEST_F(SnowOnPiles, AFastWindowThrowsAShareOfItsSnowWithIt)
{
    fill(4);
    pile->addSettledFlake(150, 2, 1);
    // A quarter of 4 points leaves 3 in each column, so a pair gives up 2 points. The flakes take
    // on part of the window's speed of 500 across and 100 down.
    effect.releaseFromPile(*pile, false, layers, 0.25, 500, 100);
    for (const double v : h())
        EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_EQ(pile->settled.size(), 1u); // a small share leaves the settled flakes
    EXPECT_EQ(middle().size(), 48u); // 48 pairs of 2 points: one flake each
    for (const Particle& p : middle()) {
        // Between 0.55 and 0.95 of the window's speed with a scatter of 40, so 235 to 515.
        EXPECT_GE(p.vx, 500 * 0.55 - 40);
        EXPECT_LT(p.vx, 500 * 0.95 + 40);
        EXPECT_GT(p.vy, 100 * 0.3 - 130);
        EXPECT_LE(p.vy, 100 * 0.7 - 24);
    }
    // A share of zero or NaN must be refused before anything is drawn or removed. NaN fails every
    // ordered comparison, so a test written as "share <= 0" would let it through.
    const std::uint64_t before = effect.rng.state;
    effect.releaseFromPile(*pile, false, layers, 0, 500, 100);
    effect.releaseFromPile(*pile, false, layers, std::nan(""), 500, 100);
    EXPECT_EQ(drawsSince(before, effect), 0);
    EXPECT_DOUBLE_EQ(h()[0], 3);
}

TEST(SnowShowers, DrawsPerShowerAreFixed)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*shower)(SnowEffect&, ParticleLayers&);
        int draws;
        int flakes;
    };
    const Case cases[] = {
        { "spill 5", [](SnowEffect& e, ParticleLayers& l) { e.spill(l, 5, 100, 100, 10, 10); }, 26, 2 },
        { "spill 20", [](SnowEffect& e, ParticleLayers& l) { e.spill(l, 20, 100, 100, 10, 10); }, 39, 3 },
        { "spray 5", [](SnowEffect& e, ParticleLayers& l) { e.spray(l, 5, 100, 100, 1); }, 25, 2 },
        { "spray 3", [](SnowEffect& e, ParticleLayers& l) { e.spray(l, 3, 100, 100, 1); }, 12, 1 },
        { "spray 0.05", [](SnowEffect& e, ParticleLayers& l) { e.spray(l, 0.05, 100, 100, 1); }, 0, 0 },
        { "drift 12", [](SnowEffect& e, ParticleLayers& l) { e.drift(l, 12, 100, 100, 1); }, 40, 3 },
        { "drift 0.05", [](SnowEffect& e, ParticleLayers& l) { e.drift(l, 0.05, 100, 100, 1); }, 0, 0 },
        { "burst 3", [](SnowEffect& e, ParticleLayers& l) { e.burst(3, l, 100, 100, 0, 0); }, 39, 3 },
        { "burst 0", [](SnowEffect& e, ParticleLayers& l) { e.burst(0, l, 100, 100, 0, 0); }, 0, 0 },
    };
    for (const Case& c : cases) {
        // Each shower runs once with an empty store and once with a full one. The draws must be
        // the same in both, so that a full store does not shift all later random values.
        for (const int room : { 100, 0 }) {
            SnowEffect effect(4);
            ParticleLayers layers(0, 100); // showers do not heed the cap
            layers.store(Depth::middle).particles.resize(static_cast<std::size_t>(100 - room));
            effect.spray(layers, 0, 0, 0, 1); // nothing, not even a draw
            // Moves the generator away from its seed before the count starts, so the draws are not
            // measured from a fresh effect only. The flakes it adds are cut off again by the
            // second resize.
            effect.spill(layers, 5, 0, 0, 0, 0);
            layers.store(Depth::middle).particles.resize(static_cast<std::size_t>(100 - room));
            const std::uint64_t before = effect.rng.state;
            c.shower(effect, layers);
            EXPECT_EQ(drawsSince(before, effect), c.draws) << c.name;
            // With the store full no flake is added, though its draws were still made.
            EXPECT_EQ(layers[Depth::middle].count(), 100 - room + (room > 0 ? c.flakes : 0)) << c.name;
        }
    }
}

TEST(SnowShowers, SmallAmountsGiveAFlakeByChance)
{
    SnowEffect effect(8);
    ParticleLayers layers(0, 100000);
    for (int i = 0; i < 4000; ++i)
        effect.spill(layers, 1, 100, 100, 0, 0);
    // An amount of 1 is worth 0.4 flakes, so the fraction becomes a chance. Over 4000 spills the
    // spread of the mean is about 0.008, and 0.03 is nearly four times that.
    EXPECT_NEAR(layers.count() / 4000.0, 0.4, 0.03);
    layers.removeAll();
    for (int i = 0; i < 4000; ++i)
        effect.spray(layers, 0.5, 100, 100, -1);
    EXPECT_NEAR(layers.count() / 4000.0, 0.2, 0.03);
    for (const Particle& p : layers[Depth::middle].particles) {
        // The last argument is the side: with -1 the flakes start at or left of the given x and
        // fly left.
        ASSERT_LT(p.vx, 0);
        ASSERT_LE(p.x, 100);
    }
}

TEST(SnowShowers, ADriftEndsInAWispThatFadesInTheAir)
{
    SnowEffect effect(8);
    ParticleLayers layers(0, 100);
    effect.drift(layers, 12, 100, 100, -1);
    int wisps = 0;
    for (const Particle& p : layers[Depth::middle].particles) {
        EXPECT_TRUE(p.thrown);
        EXPECT_LE(p.vx, 0);
        // A fade above 0 marks the wisp, which dissolves in the air and so must not land; the
        // other flakes keep their alpha and do land.
        if (p.fade > 0) {
            ++wisps;
            EXPECT_FALSE(p.lands);
            EXPECT_GE(p.alpha, 0.35);
            EXPECT_LT(p.alpha, 0.6);
            // Alpha divided by fade lies between 0.45 and 0.9, so a wisp that starts at 0.45 has a
            // fade from just over 0.5 up to 1.
            EXPECT_GT(p.fade, p.alpha / 0.9);
            EXPECT_LE(p.fade, p.alpha / 0.45);
        } else {
            EXPECT_TRUE(p.lands);
            EXPECT_GE(p.alpha, 0.72);
            EXPECT_LT(p.alpha, 0.9);
        }
    }
    EXPECT_EQ(wisps, 1);
}

TEST(SnowShowers, ABurstIsPushedAndThrownUpward)
{
    SnowEffect effect(8);
    ParticleLayers layers(0, 10000);
    // The scatter of single flakes is wide, so only the mean of 2000 is checked. The store has
    // room for all of them, which the division by 2000 relies on.
    effect.burst(2000, layers, 100, 100, 1, -1);
    double vx = 0;
    double vy = 0;
    for (const Particle& p : layers[Depth::middle].particles) {
        vx += p.vx;
        vy += p.vy;
        ASSERT_TRUE(p.thrown && p.lands);
        ASSERT_EQ(p.alpha, 1);
    }
    EXPECT_NEAR(vx / 2000, 60, 5);
    // Negative is upward. Two upward parts add up here, for a mean of -110.
    EXPECT_NEAR(vy / 2000, -80 - 30, 5);
}
