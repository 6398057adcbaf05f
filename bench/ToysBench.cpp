/*
 * Times one world step with many snow toys in play. The scene is built once, before the timed
 * loop: a scenario supplies a prewarmed world, its snow is filled in, and balls, snowmen and
 * splats are added to it. The loop then steps that same world repeatedly, so its state carries
 * over from one iteration to the next.
 */
#include "support/Scenario.hpp"

#include <benchmark/benchmark.h>

using namespace kelvara;

// One fixed step of a snowy desktop of 30 windows with 33 balls (five snowmen and 18 loose balls rolling
// and resting on the ground) and 16 splats.
static void BM_StepWithToys(benchmark::State& state)
{
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(30, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.start(2);
    Simulation& world = run.world();
    world.fillPiles();
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    const double ground = world.height - 15;

    // The returned reference points into the balls vector, so the next push_back may leave it
    // dangling. That is why an id is copied out before another ball is added.
    const auto addBall = [&world](double x, double y, double r, Snowball::State s) -> Snowball& {
        Snowball b;
        b.id = world.toys.nextBallID++;
        b.x = x;
        b.y = y;
        b.radius = r;
        b.state = s;
        world.toys.balls.push_back(b);
        return world.toys.balls.back();
    };
    for (int i = 0; i < 5; ++i) {
        const double x = 80 + 70 * i;
        // Stacked balls overlap by 2 points: the middle's centre sits 52 - 18 = 34 above the
        // bottom's, while their radii add up to 36.
        Snowball& bottom = addBall(x, ground - 18, 20, Snowball::State::resting);
        bottom.surfaceID = groundWindowID;
        bottom.offset = x;
        const auto bottomID = bottom.id;
        Snowball& middle = addBall(x, ground - 52, 16, Snowball::State::resting);
        middle.onBallID = bottomID;
        const auto middleID = middle.id;
        Snowball& top = addBall(x, ground - 78, 12, Snowball::State::resting);
        top.onBallID = middleID;
        addSnowman(world, bottomID, middleID, top.id, false, true, x);
    }
    for (int i = 0; i < 18; ++i) {
        const double x = 500 + 50 * i;
        Snowball& b
            = addBall(x, ground - 6, 6 + i % 4, i % 2 ? Snowball::State::rolling : Snowball::State::resting);
        b.surfaceID = groundWindowID;
        b.offset = x;
        b.vx = i % 2 ? 60 : 0;
    }
    // A copy that only feeds splatSnowball, so the ball it came from keeps its own place and
    // speed.
    Snowball thrown = world.toys.balls.back();
    thrown.thrown = true;
    thrown.vx = 500;
    for (int i = 0; i < 16; ++i) {
        const WindowRect& w = def.windows[static_cast<std::size_t>(i)];
        thrown.x = w.x + w.width / 2;
        thrown.y = w.y + w.height / 2;
        splatSnowball(world, thrown, w);
    }
    for (auto _ : state) {
        for (Splat& s : world.toys.splats)
            s.age = 0; // keep all 16 alive
        world.step();
    }
    // Read after the loop, so the counters report the toys left after the last step.
    state.counters["balls"] = static_cast<double>(world.toys.balls.size());
    state.counters["snowmen"] = static_cast<double>(world.toys.snowmen.size());
    state.counters["splats"] = static_cast<double>(world.toys.splats.size());
}
BENCHMARK(BM_StepWithToys)->Unit(benchmark::kMicrosecond);
