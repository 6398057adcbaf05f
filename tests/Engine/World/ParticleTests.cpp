/*
 * Checks how snow particles are built, admitted to the three depth layers and removed again. An
 * add passes two separate limits: a soft cap shared by the layers, which a forced add may exceed,
 * and fixed storage, which nothing may exceed. The tests fill layers through forced adds, then
 * probe a single add at the boundary. Stores keep their buffer and do not keep particle order, so
 * indices are valid only until the next removal.
 */
#include "Engine/World/Particles.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

namespace {

// Only x varies, so a test can use it to tell which particle sits in which slot.
Particle flake(double x)
{
    return Particle::make(x, 0, 1, 1, 30, 5, 0.25, 0);
}

// Forces each add, so that cap and shares cannot stop the setup; only full storage can. A failed
// ASSERT_TRUE returns from this helper alone, and the calling test goes on.
void fill(ParticleLayers& layers, Depth depth, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(layers.add(flake(i), depth, true));
}

} // namespace

TEST(Depth, RawValuesAndOrder)
{
    EXPECT_EQ(depthFromRaw(0), Depth::far);
    EXPECT_EQ(depthFromRaw(2), Depth::close);
    EXPECT_FALSE(depthFromRaw(3).has_value());
    EXPECT_FALSE(depthFromRaw(-1).has_value());
    EXPECT_EQ(allDepths[0], Depth::far);
    EXPECT_EQ(allDepths[1], Depth::middle);
    EXPECT_EQ(allDepths[2], Depth::close);
    EXPECT_DOUBLE_EQ(ParticleLayers::shares[0] + ParticleLayers::shares[1] + ParticleLayers::shares[2], 1.0);
}

TEST(Particle, MadeFromItsParameters)
{
    const Particle p = Particle::make(10, 20, 2, 0.9, 50, 12, 0.3, 0.5);
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(p.vy, 50);
    EXPECT_EQ(p.prevY, 20);
    EXPECT_DOUBLE_EQ(p.swingCos, std::cos(0.5));
    // The sine belongs to the angle swung in one step of 1/60 s: 2π × 0.3 / 60, about 0.0314
    // radians.
    EXPECT_DOUBLE_EQ(p.swingStepSin, std::sin(2 * 3.141592653589793 * 0.3 / 60));
    EXPECT_FALSE(p.lands || p.thrown || p.fromSky);
    EXPECT_EQ(p.fade, 0);
}

struct AdmissionCase {
    const char* name;
    int cap;
    int farCount; // live particles put in the far layer first
    int closeCount; // then in the close layer
    Depth depth;
    bool force;
    bool admitted;
};

class Admission : public testing::TestWithParam<AdmissionCase> { };

TEST_P(Admission, FollowsTheReserveLineAndShares)
{
    const auto& c = GetParam();
    ParticleLayers layers(c.cap, 3000);
    fill(layers, Depth::far, c.farCount);
    fill(layers, Depth::close, c.closeCount);
    EXPECT_EQ(layers.add(flake(0), c.depth, c.force), c.admitted);
}

// The cases fit a reserve of a tenth of the cap, rounded down: 1500 − 150 = 1350, 15 − 1 = 14 and
// 9 − 0 = 9. From that total on, a layer must be under its own share; at 1350 live particles the
// close layer still gets its 60th but not its 61st.
INSTANTIATE_TEST_SUITE_P(Particles, Admission,
    testing::Values(AdmissionCase { "belowReserveLineAnyLayer", 1500, 1249, 100, Depth::close, false, true },
        AdmissionCase { "atReserveLineCloseUnderShare", 1500, 1291, 59, Depth::close, false, true },
        AdmissionCase { "atReserveLineCloseAtShare", 1500, 1290, 60, Depth::close, false, false },
        AdmissionCase { "atReserveLineFarOverShare", 1500, 1340, 10, Depth::far, false, false },
        AdmissionCase { "atReserveLineMiddleEmpty", 1500, 1340, 10, Depth::middle, false, true },
        AdmissionCase { "atCap", 1500, 1500, 0, Depth::middle, false, false },
        AdmissionCase { "atCapForced", 1500, 1500, 0, Depth::middle, true, true },
        AdmissionCase { "capZero", 0, 0, 0, Depth::middle, false, false },
        AdmissionCase { "capZeroForced", 0, 0, 0, Depth::middle, true, true },
        AdmissionCase { "capNineHasNoReserve", 9, 8, 0, Depth::far, false, true },
        AdmissionCase { "capFifteenReserveFourteen", 15, 14, 0, Depth::far, false, false }),
    [](const testing::TestParamInfo<AdmissionCase>& param) { return param.param.name; });

TEST(ParticleLayers, ForcedAddIntoAFullStoreIsRefused)
{
    ParticleLayers layers(100, 4);
    fill(layers, Depth::middle, 4);
    EXPECT_FALSE(layers.add(flake(0), Depth::middle, true));
    EXPECT_EQ(layers[Depth::middle].count(), 4);
}

TEST(ParticleLayers, NegativeStorageAdmitsNothing)
{
    ParticleLayers layers(10, -5);
    EXPECT_EQ(layers.capacity(), 0);
    EXPECT_FALSE(layers.add(flake(0), Depth::far, true));
}

TEST(ParticleLayers, RemoveAllKeepsStorage)
{
    ParticleLayers layers(100, 50);
    fill(layers, Depth::far, 10);
    // The address is kept to show that refilling to exactly 50 reuses the same buffer.
    const auto* data = layers[Depth::far].particles.data();
    layers.removeAll();
    EXPECT_EQ(layers.count(), 0);
    EXPECT_EQ(layers[Depth::far].particles.capacity(), 50u);
    fill(layers, Depth::far, 50);
    EXPECT_EQ(layers[Depth::far].particles.data(), data);
}

// Removing slot 1 from 0, 1, 2, 3 leaves 0, 3, 2, so a loop that removes while counting upwards
// must look at the same slot again.
TEST(ParticleStore, RemovalMovesTheLastIntoTheSlot)
{
    ParticleStore store(8);
    for (int i = 0; i < 4; ++i)
        store.particles.push_back(flake(i));
    store.remove(1);
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.particles[1].x, 3);
    store.remove(2); // the last one: only shortens
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.particles[0].x, 0);
    EXPECT_EQ(store.particles[1].x, 3);
}
