// The weather views' debugging defaults, read tolerantly and clamped.
#include "Kelvara/View/ViewDefaults.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvara::app::testing {
namespace {

// Stores values in fake defaults, reads them back through ViewDefaults::read() and checks what was
// clamped, dropped or converted. The later tests skip the store and set the fields directly, to
// see how rate() chooses between the debug rate, the display's rate, power saving and the
// renderer's cap.
struct FpsCase {
    platform::DefaultsValue stored;
    double fps;
};

TEST(ViewDefaults, FpsIsClampedAndNonPositiveIsUnset)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Positive values are held to 1 to 240, so 0.5 becomes 1 and infinity 240. Zero, negatives,
    // NaN and text that is no number become 0, which means unset; numeric text and integers are
    // accepted.
    const std::vector<FpsCase> cases { { 0.0, 0 }, { -5.0, 0 }, { 0.5, 1 }, { 45.0, 45 }, { 1000.0, 240 },
        { std::string("90"), 90 }, { std::string("fast"), 0 }, { std::nan(""), 0 }, { inf, 240 },
        { std::int64_t { 30 }, 30 } };
    for (const FpsCase& c : cases) {
        platform::FakeDefaults defaults;
        defaults.setObject("debug.fps", c.stored);
        EXPECT_DOUBLE_EQ(ViewDefaults::read(defaults).fps, c.fps);
    }
}

TEST(ViewDefaults, RenderScaleIsClamped)
{
    platform::FakeDefaults defaults;
    EXPECT_FALSE(ViewDefaults::read(defaults).renderScale);
    defaults.setObject("debug.renderScale", 0.1);
    EXPECT_EQ(ViewDefaults::read(defaults).renderScale, 0.25);
    defaults.setObject("debug.renderScale", 9.0);
    EXPECT_EQ(ViewDefaults::read(defaults).renderScale, 4);
    defaults.setObject("debug.renderScale", 1.5);
    EXPECT_EQ(ViewDefaults::read(defaults).renderScale, 1.5);
    // A negative scale counts as unset; it is not raised to 0.25 as 0.1 is.
    defaults.setObject("debug.renderScale", -1.0);
    EXPECT_FALSE(ViewDefaults::read(defaults).renderScale);
}

TEST(ViewDefaults, FrameLogNeedsText)
{
    platform::FakeDefaults defaults;
    // A number is not turned into a path, although the frame rate does accept numeric text.
    defaults.setObject("debug.frameLog", 3.0);
    EXPECT_FALSE(ViewDefaults::read(defaults).frameLogPath);
    defaults.setObject("debug.frameLog", std::string("/tmp/frames.csv"));
    EXPECT_EQ(ViewDefaults::read(defaults).frameLogPath, "/tmp/frames.csv");
}

TEST(ViewDefaults, RateFromDebugPowerOrDefault)
{
    ViewDefaults values;
    EXPECT_EQ(values.rate(false), 60);
    EXPECT_EQ(values.rate(true), 30);
    values.fps = 45;
    // A set debug rate beats power saving, which would give 30.
    EXPECT_EQ(values.rate(true), 45);
}

TEST(ViewDefaults, HardwarePacesAtTheDisplaysRate)
{
    struct Case {
        double displayRate;
        double full;
        double saving;
    };
    // 0 falls back to 60 and 30, and 1000 is held to 240. Power saving lowers a rate to 30 but
    // does not raise one: 24 stays 24.
    const Case cases[]
        = { { 0, 60, 30 }, { 144, 144, 30 }, { 75, 75, 30 }, { 24, 24, 24 }, { 1000, 240, 30 } };
    for (const Case& c : cases) {
        ViewDefaults values;
        values.displayRate = c.displayRate;
        EXPECT_EQ(values.rate(false), c.full) << c.displayRate;
        EXPECT_EQ(values.rate(true), c.saving) << c.displayRate;
    }
}

TEST(ViewDefaults, RendererCapLimitsTheRateButNotTheDebugRate)
{
    ViewDefaults values;
    values.rendererCap = ViewDefaults::softwareRendererCap;
    EXPECT_EQ(values.rate(false), 30);
    EXPECT_EQ(values.rate(true), 30);
    values.rendererCap = 20;
    // The cap also applies below the power-saving rate: the lower of 30 and 20 wins.
    EXPECT_EQ(values.rate(true), 20);
    values.fps = 60; // a developer's explicit rate, e.g. to measure the uncapped cost
    EXPECT_EQ(values.rate(false), 60);
}

} // namespace
} // namespace kelvara::app::testing
