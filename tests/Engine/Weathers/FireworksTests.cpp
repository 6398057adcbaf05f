/*
 * Checks what happens once a shell bursts: the stars, flashes and smoke it makes, the trails, and
 * how sparks split, crackle, fade and leave the screen. A burst fills the spark, flash and smoke
 * lists, and step then moves, ages and removes their entries. Trails live in one shared pool; a
 * spark borrows a slot through addSpark and gives it back through removeSpark. Random draws are
 * part of the checked behaviour: a copy of the generator is replayed or counted against the real
 * one. Reordering draws in the engine therefore breaks tests even if the picture looks the same.
 */
#include "Engine/Weathers/Fireworks.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

namespace {

constexpr double dt = 1.0 / 60;

// One step's inputs on a 1470 × 956 screen with the given wind.
constexpr FireworksInputs sky(double wind = 0)
{
    return { .dt = dt, .wind = wind, .screen = { .width = 1470, .height = 956, .topInset = 25 } };
}

// How many draws took `before` to `after`; -1 when more than a burst can take.
int drawsBetween(SplitMix64 before, const SplitMix64& after)
{
    // The states are compared before advancing, so equal generators give 0. The first one is
    // passed by value, which leaves the caller's copy unmoved.
    for (int n = 0; n < 4000; ++n) {
        if (before.state == after.state)
            return n;
        before.next();
    }
    return -1;
}

// A long-lived pop that stands still: filler that never moves or dies during a test.
FireworkSpark filler()
{
    FireworkSpark s;
    s.kind = FireworkSpark::Kind::pop;
    s.x = 10;
    s.y = 10;
    s.life = 1000;
    return s;
}

// With damp at 1 and default gravity the star keeps its speed and flies straight, so tests can
// work out its position by hand. It has no trail unless trailMax is set.
FireworkSpark starAt(double x, double y, double vx, double vy)
{
    FireworkSpark s;
    s.kind = FireworkSpark::Kind::star;
    s.x = x;
    s.y = y;
    s.vx = vx;
    s.vy = vy;
    s.life = 10;
    s.damp = 1;
    return s;
}

std::span<const Rgb> paletteList(std::size_t index)
{
    return Fireworks::palettes()[index].list();
}

} // namespace

TEST(Fireworks, FreshIsIdleAndClearLeavesOnlyTheAutomaticShow)
{
    Fireworks fw;
    EXPECT_TRUE(fw.isIdle());
    EXPECT_FALSE(fw.storageReady);
    EXPECT_EQ(fw.trailSlotsInUse(), 0);

    fw.burst(FireworkShell::peony, paletteList(0), 500, 300);
    fw.startShow(60);
    EXPECT_FALSE(fw.isIdle());
    fw.clear();
    EXPECT_TRUE(fw.isIdle());
    // clear refills the whole slot pool, with 0 at the back, the end from which slots are taken.
    EXPECT_EQ(fw.freeTrailSlots.size(), 1600u);
    EXPECT_EQ(fw.freeTrailSlots.back(), 0);

    fw.setAutoShow(true);
    fw.clear();
    // The automatic show survives clear, and while it is on the fireworks do not count as idle.
    EXPECT_FALSE(fw.isIdle());
}

TEST(Fireworks, StorageHandsOutSlotZeroFirst)
{
    Fireworks fw;
    fw.prepareStorage();
    // 1600 slots of 36 points each; 36 is also the longest trail in the recipes below, that of the
    // willow.
    EXPECT_EQ(fw.trailPoints.size(), 57600u);
    ASSERT_EQ(fw.freeTrailSlots.size(), 1600u);
    // The list runs from 1599 down to 0 so that taking from the back gives slot 0 first.
    EXPECT_EQ(fw.freeTrailSlots.front(), 1599);
    fw.addSpark([] {
        FireworkSpark s = starAt(0, 0, 0, 0);
        s.trailMax = 4;
        return s;
    }());
    EXPECT_EQ(fw.sparks.back().trailSlot, 0);
    EXPECT_EQ(fw.trailSlotsInUse(), 1);
}

TEST(Fireworks, PeonyTakesItsDrawsInOrder)
{
    Fireworks fw;
    fw.prepareStorage();
    // A copy of the generator from before the burst. It repeats the same draws in the same order,
    // so most results can be compared exactly.
    SplitMix64 r = fw.rng;
    fw.burst(FireworkShell::peony, paletteList(5), 700, 300);

    ASSERT_EQ(fw.flashes.size(), 1u);
    EXPECT_EQ(fw.flashes[0].radius, 200 + 80 * r.unit());
    EXPECT_EQ(fw.flashes[0].color, Fireworks::redTint);
    ASSERT_EQ(fw.smoke.size(), 7u);
    // Drawn in separate statements, since x must take its value before y.
    const double smokeX = r.unit();
    const double smokeY = r.unit();
    EXPECT_EQ(fw.smoke[0].x, 700 + 100 * smokeX - 50);
    EXPECT_EQ(fw.smoke[0].y, 300 + 100 * smokeY - 50);
    // Seven puffs take eight draws each, 56 in all; the two used above are already gone.
    for (int k = 0; k < 7 * 8 - 2; ++k)
        r.unit();
    // The draw is below 1, so the count runs from 90 to 115.
    const int count = 90 + static_cast<int>(26 * r.unit());
    const double speed = 300 + 70 * r.unit();
    ASSERT_EQ(static_cast<int>(fw.sparks.size()), count);
    for (int i = 0; i < 2; ++i) {
        // An even z and an even angle spread the directions evenly over a sphere, which is then
        // seen from the side: z becomes the vertical part and the cosine the horizontal one.
        const double z = 2 * r.unit() - 1;
        const double theta = 2 * M_PI * r.unit();
        const double factor = 0.93 + 0.12 * r.unit();
        const double life = 1.5 + 0.6 * r.unit();
        const float seed = static_cast<float>(r.unit());
        const FireworkSpark& s = fw.sparks[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(s.vx, std::sqrt(1 - z * z) * std::cos(theta) * speed * factor);
        EXPECT_DOUBLE_EQ(s.vy, z * speed * factor);
        EXPECT_EQ(s.life, life);
        EXPECT_EQ(s.seed, seed);
        EXPECT_EQ(s.trailMax, 4);
        EXPECT_EQ(s.trailSlot, i);
        EXPECT_EQ(s.damp, 0.9720642913612205);
        // Stars take the palette's colours in turn.
        EXPECT_EQ(s.color, i == 0 ? Fireworks::redTint : Fireworks::whiteTint);
    }
    EXPECT_DOUBLE_EQ(fw.skyIntensity, 0.9);
}

// Per shell: the draws after the flash and the smoke, given the stars it made.
struct RecipeCase {
    FireworkShell shell;
    int minStars;
    int maxStars;
    // The star count is itself random, so the expected number of draws is worked out from the
    // count the burst really made.
    int (*draws)(int stars);
    int trailMax; // of the first star
};

TEST(Fireworks, EveryRecipeMakesItsStarsWithItsDraws)
{
    // Five draws a star means direction, speed, life and seed, as in the peony test. A ring is
    // fixed at 64 outer and 14 inner stars, and a pistil ends with 40 inner stars that take four
    // draws instead of five.
    const RecipeCase cases[] = {
        { FireworkShell::peony, 90, 115, [](int n) { return 2 + 5 * n; }, 4 },
        { FireworkShell::chrysanthemum, 85, 105, [](int n) { return 2 + 5 * n; }, 14 },
        { FireworkShell::willow, 70, 85, [](int n) { return 2 + 5 * n; }, 36 },
        { FireworkShell::palm, 7, 9, [](int n) { return 3 + 3 * n; }, 28 },
        { FireworkShell::ring, 78, 78, [](int) { return 3 + 2 * 64 + 3 * 14; }, 5 },
        { FireworkShell::crossette, 14, 18, [](int n) { return 2 + 4 * n; }, 10 },
        { FireworkShell::crackle, 60, 75, [](int n) { return 2 + 4 * n; }, 6 },
        { FireworkShell::strobe, 70, 85, [](int n) { return 3 + 4 * n; }, 0 },
        { FireworkShell::pistil, 130, 155, [](int n) { return 2 + 5 * (n - 40) + 1 + 4 * 40; }, 4 },
    };
    for (const RecipeCase& c : cases) {
        // Several seeds give different star counts, so the formulas are tried at more than one
        // size.
        for (std::uint64_t seed : { 1ull, 2ull, 3ull }) {
            Fireworks fw(seed);
            fw.prepareStorage();
            const SplitMix64 before = fw.rng;
            fw.burst(c.shell, paletteList(6), 600, 250);
            const int stars = static_cast<int>(fw.sparks.size());
            SCOPED_TRACE(static_cast<int>(c.shell));
            EXPECT_GE(stars, c.minStars);
            EXPECT_LE(stars, c.maxStars);
            // One draw for the flash and 56 for the smoke come first. A peony of 100 stars takes
            // 57 + 2 + 500 = 559.
            EXPECT_EQ(drawsBetween(before, fw.rng), 1 + 56 + c.draws(stars));
            EXPECT_EQ(fw.sparks[0].trailMax, c.trailMax);
        }
    }
}

TEST(Fireworks, RecipesGiveTheirColoursAndExtras)
{
    Fireworks fw;
    fw.burst(FireworkShell::willow, paletteList(2), 600, 250);
    EXPECT_EQ(fw.sparks[0].color, Fireworks::amberTint);
    EXPECT_EQ(fw.sparks[0].gravity, 62);
    // Clearing between bursts makes the first and last spark belong to the shell under test.
    fw.clear();
    fw.burst(FireworkShell::crossette, paletteList(2), 600, 250);
    for (const FireworkSpark& s : fw.sparks) {
        EXPECT_GE(s.split, 0.45);
        EXPECT_LT(s.split, 0.65);
        EXPECT_EQ(s.color, Fireworks::blueTint);
    }
    fw.clear();
    fw.burst(FireworkShell::ring, paletteList(10), 600, 250);
    EXPECT_EQ(fw.sparks[0].color, Fireworks::goldTint);
    // The 14 inner stars are added after the outer ring, so the last spark is one of them; its
    // speed is at most 60.
    EXPECT_EQ(fw.sparks.back().color, Fireworks::redTint);
    EXPECT_NEAR(std::hypot(fw.sparks.back().vx, fw.sparks.back().vy), 0, 60.0 + 1e-9);
    fw.clear();
    fw.burst(FireworkShell::pistil, paletteList(0), 600, 250);
    EXPECT_EQ(fw.sparks.back().color, Fireworks::amberTint); // one colour: the inner stars are amber
    EXPECT_EQ(fw.sparks.front().color, Fireworks::redTint);
    fw.clear();
    fw.burst(FireworkShell::strobe, paletteList(0), 600, 250);
    EXPECT_TRUE(fw.sparks[0].strobe);
    // A strobe star asks for no trail, and -1 is the mark for having no slot.
    EXPECT_EQ(fw.sparks[0].trailSlot, -1);
}

TEST(Fireworks, ARefusedStarStillTakesItsDraws)
{
    Fireworks full;
    Fireworks empty;
    full.prepareStorage();
    empty.prepareStorage();
    // The list is filled to its limit, so every star of the burst is refused, while the other
    // instance has room for all.
    full.sparks.assign(Fireworks::maxSparks, filler());
    full.burst(FireworkShell::chrysanthemum, paletteList(1), 400, 300);
    empty.burst(FireworkShell::chrysanthemum, paletteList(1), 400, 300);

    // Both start from the same seed and must end in the same state: a crowded sky may lose stars
    // but must not change the random choices that follow.
    EXPECT_EQ(full.rng.state, empty.rng.state);
    EXPECT_EQ(full.sparks.size(), Fireworks::maxSparks);
    EXPECT_EQ(full.flashes.size(), 1u);
    EXPECT_EQ(full.smoke.size(), 7u);
    EXPECT_DOUBLE_EQ(full.skyIntensity, 0.9);
    // A refused star gives its slot back.
    EXPECT_EQ(full.trailSlotsInUse(), 0);
}

TEST(Fireworks, FullFlashAndSmokeListsTakeNoDraws)
{
    Fireworks plain;
    Fireworks crowded;
    crowded.prepareStorage();
    // These entries outlive the test, so both lists stay full and the burst can add neither flash
    // nor smoke.
    crowded.flashes.assign(Fireworks::maxFlashes, FireworkFlash { 0, 0, {}, 0, 100, 10 });
    crowded.smoke.assign(Fireworks::maxSmoke, SmokePuff { 0, 0, 0, 0, 1, 2, 0.1, 0, 100 });
    const SplitMix64 before = crowded.rng;
    crowded.burst(FireworkShell::ring, paletteList(0), 400, 300);
    plain.burst(FireworkShell::ring, paletteList(0), 400, 300);
    // The missing 57 draws are the flash's one and the smoke's 56. The ring suits this test
    // because its star count is fixed; with a random count the two bursts could differ for another
    // reason.
    EXPECT_EQ(
        drawsBetween(before, crowded.rng), drawsBetween(SplitMix64 { Fireworks::seed }, plain.rng) - 57);
    EXPECT_EQ(crowded.flashes.size(), Fireworks::maxFlashes);
    EXPECT_EQ(crowded.smoke.size(), Fireworks::maxSmoke);
    EXPECT_DOUBLE_EQ(std::min(crowded.skyIntensity, 1.4), 0.9);
}

TEST(Fireworks, SecondaryParticlesStopShortOfTheCap)
{
    Fireworks fw;
    fw.prepareStorage();
    // One place is left below the cap for secondary sparks, and the shell launched next takes it.
    fw.sparks.assign(Fireworks::maxSecondarySparks - 1, filler());
    fw.launchShell(FireworkShell::peony, 700, 300, 956);
    ASSERT_EQ(fw.sparks.size(), Fireworks::maxSecondarySparks);
    const SplitMix64 before = fw.rng;
    fw.step(sky());
    // The wobble and two sheds of five draws, although no spark fitted.
    EXPECT_EQ(drawsBetween(before, fw.rng), 11);
    EXPECT_EQ(fw.sparks.size(), Fireworks::maxSecondarySparks);

    fw.sparks.assign(Fireworks::maxSparks, filler());
    const SplitMix64 beforeLaunch = fw.rng;
    fw.launchShell(FireworkShell::peony, 700, 300, 956);
    EXPECT_EQ(fw.sparks.size(), Fireworks::maxSparks);
    // A refused shell still takes its three draws, like a refused star.
    EXPECT_EQ(drawsBetween(beforeLaunch, fw.rng), 3);
}

TEST(Fireworks, TrailKeepsTheNewestPositionsOldestFirst)
{
    Fireworks fw;
    fw.prepareStorage();
    FireworkSpark s = starAt(100, 200, 60, 0);
    s.trailMax = 4;
    fw.addSpark(s);
    // Six points go into a ring of four, so the first two are overwritten and x = 103 to 106
    // remain.
    for (int k = 0; k < 6; ++k)
        fw.step(sky());
    const FireworkSpark& star = fw.sparks[0];
    ASSERT_EQ(star.trailCount, 4);
    // After six writes the head is 6 mod 4 = 2, the place of the oldest point and the next to be
    // overwritten.
    EXPECT_EQ(star.trailHead, 2);
    // One point per step, the newest at the end: x = 100 + k for step k.
    for (int i = 0; i < 4; ++i) {
        const PointF p = star.trailPoint(i, fw);
        EXPECT_NEAR(p.x, 100 + 3 + i, 1e-3);
        EXPECT_FLOAT_EQ(p.y, 200);
    }
}

TEST(Fireworks, TrailPointOutOfRangeIsCaught)
{
    Fireworks fw;
    fw.prepareStorage();
    FireworkSpark s = starAt(100, 200, 0, 0);
    s.trailMax = 4;
    fw.addSpark(s);
    // Never stepped, this star has a slot but no points yet, so even index 0 is out of range.
    const FireworkSpark star = fw.sparks[0];
    // Debug builds must stop with the message. Other builds run the block as ordinary code, and
    // there the star's own position comes back instead.
    EXPECT_DEBUG_DEATH(
        {
            const PointF p = star.trailPoint(0, fw);
            EXPECT_EQ(p, (PointF { 100, 200 }));
        },
        "out of range");
    const FireworkSpark trailless = starAt(5, 6, 0, 0);
    EXPECT_DEBUG_DEATH(
        {
            const PointF p = trailless.trailPoint(-1, fw);
            EXPECT_EQ(p, (PointF { 5, 6 }));
        },
        "out of range");
}

TEST(Fireworks, ExhaustedSlotsLeaveStarsWithoutTrailsAndComeBackLastFirst)
{
    Fireworks fw;
    fw.prepareStorage();
    std::vector<std::int32_t> taken(fw.freeTrailSlots.begin(), fw.freeTrailSlots.end());
    // An empty free list stands for a pool that is used up.
    fw.freeTrailSlots.clear();
    fw.burst(FireworkShell::willow, paletteList(0), 600, 300);
    ASSERT_GE(fw.sparks.size(), 70u);
    for (const FireworkSpark& s : fw.sparks) {
        EXPECT_EQ(s.trailSlot, -1);
        // trailMax drops to 0 along with the missing slot, so nothing later tries to record points
        // for the star.
        EXPECT_EQ(s.trailMax, 0);
    }

    fw.clear();
    // clear has just refilled the list, so it is emptied again before the two hand-picked slots go
    // in.
    fw.freeTrailSlots.clear();
    FireworkSpark a = starAt(0, 0, 0, 0);
    a.trailMax = 5;
    fw.freeTrailSlots = { 7, 9 };
    fw.addSpark(a);
    fw.addSpark(a);
    EXPECT_EQ(fw.sparks[0].trailSlot, 9);
    EXPECT_EQ(fw.sparks[1].trailSlot, 7);
    // The first removal returns slot 9 and the second slot 7. The pool is then 9, 7, and the next
    // star takes 7 from the back.
    fw.removeSpark(0);
    fw.removeSpark(0);
    fw.addSpark(a);
    EXPECT_EQ(fw.sparks[0].trailSlot, 7);
}

TEST(Fireworks, CrossetteSplitsIntoFourOnTheStepItsAgeIsReached)
{
    Fireworks fw;
    fw.prepareStorage();
    FireworkSpark s = starAt(500, 400, 90, -30);
    // Ages after the steps are 0.017, 0.033 and 0.05 s, so the split falls on the third step.
    s.split = 0.04;
    s.trailMax = 10;
    fw.addSpark(s);
    fw.step(sky());
    fw.step(sky());
    ASSERT_EQ(fw.sparks.size(), 1u);
    fw.step(sky()); // age 0.05
    int stars = 0;
    for (const FireworkSpark& child : fw.sparks) {
        if (child.kind != FireworkSpark::Kind::star)
            continue; // glitter the children shed
        ++stars;
        EXPECT_EQ(child.trailMax, 7);
        // The children have already flown one step of their own in the same pass.
        const double driftX = (child.vx - 0.35 * 90 * 0.9720642913612205) / 0.9720642913612205;
        EXPECT_NEAR(std::hypot(driftX, (child.vy - 95 * dt) / 0.9720642913612205 - 0.35 * (-30)), 150, 1e-6);
    }
    // Four and not five: the parent is gone once it has split.
    EXPECT_EQ(stars, 4);
}

TEST(Fireworks, CrackleEndsInAPopAndThreeSpecks)
{
    Fireworks fw;
    fw.prepareStorage();
    FireworkSpark s = starAt(500, 400, 0, 0);
    // Shorter than one step of 0.017 s, so the star cracks on the first step.
    s.crack = 0.01;
    fw.addSpark(s);
    fw.step(sky());
    int pops = 0;
    int specks = 0;
    for (const FireworkSpark& p : fw.sparks) {
        pops += p.kind == FireworkSpark::Kind::pop;
        specks += p.kind == FireworkSpark::Kind::glitter;
    }
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(specks, 3);
    // One pop and three specks make four, so the star itself has been removed.
    EXPECT_EQ(fw.sparks.size(), 4u);
}

TEST(Fireworks, SparksLeavePastTheSidesAndBottomButNotTheTop)
{
    Fireworks fw;
    fw.prepareStorage();
    // Starts 0.01 short of the right limit, so a single step of wind is enough to cross it.
    fw.addSpark(starAt(1470 + 339.99, 300, 0, 0));
    fw.addSpark(starAt(700, -5000, 0, 0));
    fw.step(sky(300)); // the wind carries the first past width + 340
    ASSERT_EQ(fw.sparks.size(), 1u);
    // A spark far above the screen is kept, since it can still fall back into view.
    EXPECT_LT(fw.sparks[0].y, -4000);
    // Falls 600 / 60 = 10 points in the step, from 1015.9 to about 1025.9, past the bottom limit;
    // only the high star remains.
    fw.addSpark(starAt(700, 956 + 59.9, 0, 600));
    fw.step(sky());
    EXPECT_EQ(fw.sparks.size(), 1u);
}

TEST(Fireworks, AppearanceAndSmokeCurves)
{
    FireworkSpark s = starAt(0, 0, 0, 0);
    s.life = 1;
    auto a = s.appearance();
    EXPECT_EQ(a.hot, 1);
    EXPECT_EQ(a.ember, 0);
    EXPECT_EQ(a.alpha, 1);
    s.age = 0.85;
    a = s.appearance();
    EXPECT_EQ(a.hot, 0);
    EXPECT_NEAR(a.ember, 0.857142857, 1e-6);
    EXPECT_NEAR(a.alpha, 0.5, 1e-6);
    // Beyond its life a spark is fully clear and its progress stops at 1 instead of running on to
    // 1.2.
    s.age = 1.2;
    EXPECT_EQ(s.appearance().alpha, 0);
    EXPECT_EQ(s.progress(), 1);

    FireworkSpark blink = starAt(0, 0, 0, 0);
    blink.strobe = true;
    // With seed 0 nothing is added to the phase, which is the fraction of 10 × age: 3.6 gives 0.6
    // and 4.1 gives 0.1. A life of 10 s keeps the normal fade out of these values.
    blink.seed = 0;
    blink.age = 0.36; // phase 0.6: dark
    EXPECT_NEAR(blink.appearance().alpha, 0.06, 1e-6);
    blink.age = 0.41; // phase 0.1: lit
    EXPECT_EQ(blink.appearance().alpha, 1);

    // The radius starts at 30, the opacity at 0.04, and the life is 8 s.
    SmokePuff puff { 0, 0, 0, 0, 30, 100, 0.04, 0, 8 };
    EXPECT_EQ(puff.opacity(), 0.04);
    EXPECT_EQ(puff.radius(), 30);
    puff.age = 8;
    EXPECT_EQ(puff.opacity(), 0);
    // Past its life the opacity stays at zero and does not go negative.
    puff.age = 9;
    EXPECT_EQ(puff.opacity(), 0);
}
