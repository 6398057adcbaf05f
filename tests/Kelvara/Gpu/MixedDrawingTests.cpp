// Where mixed drawing sends the next frame: OpenGL right after a frame with smoke, trails or flashes,
// the CPU again once that many calm frames went by.

#include "Kelvara/Gpu/MixedCommands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara::app {
namespace {

TEST(MixedDrawing, OnlySmokeTrailsAndFlashesAreCostlyOnTheCpu)
{
    // Walks the pipelines by number up to pipelineCount, so one added later is checked too and has
    // to come out as cheap until it joins the list below.
    for (int p = 0; p < pipelineCount; ++p) {
        const auto pipeline = static_cast<Pipeline>(p);
        // glowOver counts as costly as well, although the test's name speaks only of smoke, trails
        // and flashes.
        const bool costly = pipeline == Pipeline::smoke || pipeline == Pipeline::trail
            || pipeline == Pipeline::flash || pipeline == Pipeline::glowOver;
        EXPECT_EQ(costlyOnCpu(pipeline), costly) << p;
    }
}

TEST(MixedDrawing, CostlyFramesGoToOpenGlUntilEnoughCalmOnes)
{
    const int calm = MixedDrawing::calmFramesForCpu;
    struct Case {
        std::string name;
        std::vector<bool> frames; // whether each frame used a costly pipeline
        bool onCpu;
    };
    std::vector<Case> cases {
        { "calm from the start", std::vector<bool>(3 * calm, false), true },
        { "one costly frame", { true }, false },
        { "one calm frame short",
            [&] {
                // The new length includes the costly frame already in the list: resizing to calm
                // leaves calm − 1 calm frames, and calm + 1 in the next case leaves exactly calm.
                std::vector<bool> f { true };
                f.resize(static_cast<std::size_t>(calm), false);
                return f;
            }(),
            false },
        { "enough calm frames",
            [&] {
                std::vector<bool> f { true };
                f.resize(static_cast<std::size_t>(calm) + 1, false);
                return f;
            }(),
            true },
        { "a costly frame restarts the count",
            [&] {
                std::vector<bool> f { true };
                f.resize(static_cast<std::size_t>(calm) - 1, false);
                // With calm = 10 there are 8 calm frames before this one and 9 after it. Together
                // they pass the threshold, so only a count that starts over here still answers
                // OpenGL.
                f.push_back(true);
                f.resize(f.size() + static_cast<std::size_t>(calm) - 1, false);
                return f;
            }(),
            false },
    };
    for (const Case& c : cases) {
        // A new object for each case, as afterFrame carries its count from frame to frame.
        MixedDrawing drawing;
        for (const bool costly : c.frames)
            afterFrame(drawing, costly);
        EXPECT_EQ(drawing.onCpu, c.onCpu) << c.name;
    }
}

} // namespace
} // namespace kelvara::app
