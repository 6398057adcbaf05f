#pragma once

#include "tests/Engine/Toys/ToyFixtures.hpp"

namespace kelvara::testing {

// A still toy world with helpers for Santa, his gifts and the bells. Every random draw is the middle of
// its range unless a test changes effect->randomValue.
class SantaWorld : public ToyWorld {
protected:
    static constexpr double dt = 1.0 / 60;

    // The Dock as the window sync lays it out: its rectangle and a visible pile along its top.
    std::shared_ptr<Pile> addDock(double x, double y, double w, double h)
    {
        const WindowRect rect { dockWindowID, x, y, w, h, true, true, true };
        world->dockBox = rect;
        return addVisiblePile(*world, rect);
    }

    // A closed box resting on the ground at x.
    SantaGift& restGiftOnGround(double x)
    {
        SantaGift g;
        g.x = x;
        g.y = groundTop();
        g.state = SantaGift::State::resting;
        g.surfaceID = groundWindowID;
        g.offset = x - world->ground->originX;
        world->santaState.gift = g;
        return *world->santaState.gift;
    }

    // Bells let out and hanging still from anchor.
    void hangBells(Vec2 anchor)
    {
        world->bellState.bellsEnabled = true;
        world->bellState.bellsDecoration = true;
        world->bellState.bellsAnchor = anchor;
        for (int i = 0; i < 60; ++i)
            stepBells(*world, dt);
        ASSERT_TRUE(world->bellState.bells);
        ASSERT_EQ(world->bellState.bells->phase, JingleBells::Phase::hanging);
        for (JingleBell& bell : world->bellState.bells->bells) {
            bell.angle = 0;
            bell.spin = 0;
        }
    }

    // A flying ball at (x, y) moving with (vx, vy).
    Snowball flyingBall(double x, double y, double vx, double vy, bool fromSlingshot)
    {
        Snowball b;
        b.id = world->toys.nextBallID++;
        b.x = x;
        b.y = y;
        b.vx = vx;
        b.vy = vy;
        b.radius = 8;
        b.state = Snowball::State::flying;
        b.fromSlingshot = fromSlingshot;
        return b;
    }
};

} // namespace kelvara::testing
