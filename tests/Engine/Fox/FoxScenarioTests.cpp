#include "Engine/World/Simulation.hpp"
#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using namespace kelvara;
using namespace kelvara::scenario;

namespace {

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v)
    {
        h ^= v;
        h *= 1099511628211ull;
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
};

struct FoxRun {
    std::uint64_t hash = 0;
    int foxSeconds = 0; // seconds with a fox on the screen
    int phasesSeen = 0; // bits by phase
    int heartsSeen = 0;
    int snowmenBuilt = 0;
    int errands = 0;
};

// Ten minutes of a resident fox on a screen with windows, the Dock, two trees and snowmen that build
// themselves, with the pointer petting and startling the fox and snowballs thrown at it.
FoxRun runTenMinutes()
{
    ScenarioDef def;
    def.windows = sampleWindows();
    def.dock = sampleDock();
    def.seed = 1919;
    Scenario scenario(def);
    scenario.start(2);
    Simulation& world = scenario.world();
    world.treeState.treeRandom = TreeRandom::seeded(77);
    world.foxState.selfBuildIdleSeconds = 30;
    world.foxState.visitorDelaySeconds = 40;
    world.setResidentFox(true);
    addTree(world);
    addTree(world);

    FoxRun run;
    bool petting = false;
    for (int second = 0; second < 600; ++second) {
        const double t = second;
        if (world.foxState.visitor) {
            const Visitor fox = *world.foxState.visitor;
            ++run.foxSeconds;
            run.phasesSeen |= 1 << static_cast<int>(fox.phase);
            run.errands += fox.treeID ? 1 : 0;
            // Pointer play: stroke the fox now and then, dart at its head, throw a ball.
            if (second % 37 == 5 && foxHit(world, fox.x + 10 * fox.direction, fox.y - 40)) {
                petFox(world, fox.x + 10 * fox.direction, fox.y - 40);
                petting = true;
            } else if (petting) {
                petFox(world, fox.x + 30 * std::sin(t), fox.y - 40);
                if (second % 37 == 8) {
                    endFoxPet(world);
                    petting = false;
                }
            } else if (second % 53 == 20) {
                world.hasPointer = true;
                world.pointerX = fox.x + 60;
                world.pointerY = fox.y - 42;
                world.pointerVX = -900;
                world.pointerVY = 0;
            } else if (second % 71 == 30 && world.toys.balls.size() < 20) {
                Snowball ball;
                ball.id = world.toys.nextBallID++;
                ball.x = fox.x - 200;
                ball.y = fox.y - 60;
                ball.vx = 900;
                ball.vy = -100;
                ball.radius = 9;
                ball.state = Snowball::State::flying;
                ball.thrown = true;
                ball.born = world.time;
                world.toys.balls.push_back(ball);
            } else {
                world.hasPointer = false;
                world.pointerVX = 0;
            }
        }
        scenario.run(1);
        run.heartsSeen += static_cast<int>(world.foxState.foxHearts.size());
    }
    run.snowmenBuilt = world.toys.snowmenCompleted;

    Hasher h;
    h.add(stateHash(world));
    if (world.foxState.visitor) {
        const Visitor& fox = *world.foxState.visitor;
        h.add(fox.x);
        h.add(fox.y);
        h.add(fox.walked);
        h.add(static_cast<std::uint64_t>(fox.phase));
    }
    for (const ChristmasTree& tree : world.treeState.trees) {
        h.add(tree.x);
        h.add(tree.snow);
        h.add(static_cast<std::uint64_t>(tree.missingBaubles.size()));
        h.add(static_cast<std::uint64_t>(tree.topper.has_value()));
    }
    for (const Snowball& ball : world.toys.balls) {
        h.add(ball.x);
        h.add(ball.y);
        h.add(ball.radius);
    }
    h.add(world.foxState.nextFoxTreeVisit);
    h.add(static_cast<std::uint64_t>(world.toys.snowmen.size()));
    run.hash = h.h;
    return run;
}

} // namespace

TEST(FoxScenario, TenMinutesOfAResidentFoxRunTheSameTwice)
{
    const FoxRun first = runTenMinutes();
    const FoxRun second = runTenMinutes();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.foxSeconds, second.foxSeconds);
    EXPECT_EQ(first.heartsSeen, second.heartsSeen);
    // The checked-in outcome: a refactor of the fox, the trees or the toys keeps it.
    EXPECT_EQ(first.hash, 0x9a67e353b9437abcULL);
    // The fox lived on the screen and did more than one thing.
    EXPECT_GT(first.foxSeconds, 400);
    RecordProperty("snowmenBuilt", first.snowmenBuilt);
    RecordProperty("errandSeconds", first.errands);
    RecordProperty("phases", first.phasesSeen);
    EXPECT_GT(std::popcount(static_cast<unsigned>(first.phasesSeen)), 4);
}
