#pragma once

#include "tests/Engine/World/WorldFixtures.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::testing {

// An empty, still 1440 × 900 desktop (menu bar 25 pt) with the ground visible over its whole width, no
// snow anywhere, and a seeded source for new trees' seeds and shuffles.
struct TreeDesk {
    static constexpr double screenWidth = 1440;
    static constexpr double screenHeight = 900;
    // The width of an added (260-pt, medium) tree.
    static constexpr double addedWidth = 198.099 * 260 / 270;

    std::shared_ptr<ScriptedEffect> effect = std::make_shared<ScriptedEffect>();
    std::unique_ptr<Simulation> world
        = std::make_unique<Simulation>(1500, 3000, effect, nullptr, screenWidth, screenHeight, 25);

    TreeDesk()
    {
        world->isSnowing = false;
        world->bottomDriftMelt = 0;
        world->treeState.treeRandom = TreeRandom::seeded(17);
        showGround(*world);
    }

    std::uint32_t add()
    {
        const TreeAddResult result = addTree(*world);
        EXPECT_EQ(result.kind, TreeAddResult::Kind::added);
        return result.id;
    }
    ChristmasTree& tree(std::uint32_t id) { return world->treeState.trees[treeIndex(*world, id).value()]; }

    // A window with snow over its whole top edge, behind the windows added before it.
    std::shared_ptr<Pile> addWindow(std::uint32_t id, double x, double y, double w, double h)
    {
        const WindowRect rect = WindowRect::make(id, x, y, w, h, true, true);
        world->lastWindows.push_back(rect);
        auto pile = addVisiblePile(*world, rect);
        pile->lastFrame = rect;
        return pile;
    }
    // The Dock along the bottom, listed front-most.
    std::shared_ptr<Pile> addDock(double x = 400, double y = 830, double w = 640, double h = 70)
    {
        const WindowRect rect = WindowRect::make(dockWindowID, x, y, w, h, true, false);
        world->lastWindows.insert(world->lastWindows.begin(), rect);
        world->dockBox = rect;
        auto pile = addVisiblePile(*world, rect);
        pile->lastFrame = rect;
        return pile;
    }
    // Takes a window's pile away as a closed window's goes.
    void closeWindow(std::uint32_t id)
    {
        std::erase_if(world->visiblePiles, [id](const auto& p) { return p->windowID == id; });
        std::erase_if(world->lastWindows, [id](const WindowRect& w) { return w.id == id; });
        world->piles.erase(id);
    }
    // Stands a tree on a pile at x as the world would.
    void standOn(std::uint32_t id, Pile& pile, double x, bool behindDock = false)
    {
        const std::size_t index = treeIndex(*world, id).value();
        settleTree(*world, index, pile, behindDock, x);
        keepTreeOnPile(*world, index);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world->step();
    }
    // A thrown ball as the snowball step passes it to a tree.
    static Snowball thrownBall(double radius, double vx, double vy)
    {
        Snowball ball;
        ball.radius = radius;
        ball.vx = vx;
        ball.vy = vy;
        ball.state = Snowball::State::flying;
        return ball;
    }
};

class TreeWorld : public ::testing::Test, public TreeDesk { };

} // namespace kelvara::testing
