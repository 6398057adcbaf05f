#pragma once

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kelvara::testing {

// A still world (no snowfall, no ground melt) with the ground visible and 10 points of snow on it.
class ToyWorld : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedEffect> effect = std::make_shared<ScriptedEffect>();
    std::unique_ptr<Simulation> world = makeWorld(effect);

    void SetUp() override
    {
        world->isSnowing = false;
        world->bottomDriftMelt = 0;
        showGround(*world);
        fillGround(10);
    }

    void fillGround(double h)
    {
        for (double& v : world->ground->heights())
            v = h;
    }
    double groundTop() const { return world->height - world->ground->heights()[0]; }
    static double snowOf(const Pile& p) { return p.totalSnow() * Pile::columnWidth; }

    // A ball as the world would make it, appended with the next id.
    Snowball& addBall(double x, double y, double r, Snowball::State state)
    {
        Snowball b;
        b.id = world->toys.nextBallID++;
        b.x = x;
        b.y = y;
        b.radius = r;
        b.state = state;
        b.born = world->time;
        world->toys.balls.push_back(b);
        return world->toys.balls.back();
    }

    // A ball of radius r resting on the ground at x.
    std::uint32_t restOnGround(double x, double r)
    {
        Snowball& b = addBall(x, groundTop() - r + SnowballRules::sinkDepth(r), r, Snowball::State::resting);
        b.surfaceID = groundWindowID;
        b.offset = x - world->ground->originX;
        return b.id;
    }

    // A ball of radius r resting centred on the ball below.
    std::uint32_t restOn(std::uint32_t belowID, double r)
    {
        const Snowball below = *findBall(*world, belowID);
        Snowball& b = addBall(below.x, below.y - below.radius - r, r, Snowball::State::resting);
        b.onBallID = belowID;
        return b.id;
    }

    // A snowman of balls 20, 18 and 16 standing on the ground at x.
    std::uint32_t standSnowman(double x)
    {
        const auto bottom = restOnGround(x, 20);
        const auto middle = restOn(bottom, 18);
        const auto top = restOn(middle, 16);
        return addSnowman(*world, bottom, middle, top, false, true, x);
    }

    // Two pointer samples 1/16 s apart: the release velocity is exactly (vx, vy).
    void stroke(double x, double y, double vx, double vy)
    {
        world->pointerHistoryCount = 0;
        world->pointerClock = 1;
        recordPointer(*world, x - vx / 16, y - vy / 16);
        world->pointerClock = 1.0625;
        recordPointer(*world, x, y);
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world->step();
    }
};

} // namespace kelvara::testing
