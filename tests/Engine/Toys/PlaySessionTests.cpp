#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvara;

namespace {

constexpr double frame = 1.0 / 60;

struct SessionResult {
    std::uint64_t hash = 0;
    std::size_t mostSplats = 0;
    int snowmenMade = 0;
    std::size_t snowmenLeft = 0;
    std::size_t ballsLeft = 0;
};

// A user's hands in the snow, scripted: scoop, drag, throw at a window, stack three balls into a snowman,
// and smash it with a throw.
class Session {
public:
    Session()
        : run_(makeDef())
    {
        run_.start(0);
        Simulation& w = run_.world();
        std::fill(w.ground->heights().begin(), w.ground->heights().end(), 15.0);
        for (auto& [id, pile] : w.piles)
            std::fill(pile->heights().begin(), pile->heights().end(), 10.0);
    }

    SessionResult play()
    {
        Simulation& w = run_.world();
        const double ground = w.height - 15;

        // Scoop, drag along the snow, fling it up at the window.
        EXPECT_TRUE(scoopSnowball(w, 200, ground + 2));
        moveTo(200, ground + 2, 300, ground, 20);
        moveTo(300, ground, 420, ground - 150, 6);
        releaseSnowball(w);
        frames(60);

        // Three balls dropped one on another.
        dropBallAt(1200, 1100);
        dropBallAt(1200, 1060);
        dropBallAt(1200, 1020);
        result_.snowmenMade = w.toys.snowmenCompleted;
        frames(30);

        // A throw from the side smashes it.
        if (!w.toys.snowmen.empty()) {
            const Snowball* middle = findBall(w, w.toys.snowmen[0].middleID);
            const double y = middle ? middle->y : ground - 20;
            EXPECT_TRUE(scoopSnowball(w, 900, ground + 2));
            moveTo(900, ground + 2, 1150, y, 8);
            moveTo(1150, y, 1174, y, 2);
            releaseSnowball(w);
        }
        frames(90);

        result_.snowmenLeft = w.toys.snowmen.size();
        result_.ballsLeft = w.toys.balls.size();
        result_.hash = scenario::stateHash(w);
        return result_;
    }

private:
    static scenario::ScenarioDef makeDef()
    {
        scenario::ScenarioDef def;
        def.windows = { WindowRect::make(7, 500, 400, 400, 300, true, true) };
        return def;
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            run_.run(frame);
            result_.mostSplats = std::max(result_.mostSplats, run_.world().toys.splats.size());
        }
    }

    // The pointer moves in equal steps, one a frame, and the world runs on.
    void moveTo(double x0, double y0, double x1, double y1, int n)
    {
        for (int i = 1; i <= n; ++i) {
            run_.world().updatePointer(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, false, frame);
            frames(1);
        }
    }

    // Scoops a ball at scoopX, carries it above whatever lies at x, holds still and lets go.
    void dropBallAt(double x, double scoopX)
    {
        Simulation& w = run_.world();
        const double ground = w.height - 15;
        double top = ground;
        for (const Snowball& b : w.toys.balls) {
            if (b.state != Snowball::State::melting && std::abs(b.x - x) < 20)
                top = std::min(top, b.y - b.radius);
        }
        EXPECT_TRUE(scoopSnowball(w, scoopX, ground + 2));
        moveTo(scoopX, ground + 2, x, top - 30, 4);
        for (int i = 0; i < 6; ++i) { // still long enough for the release to measure no motion
            w.updatePointer(x, top - 30, false, frame);
            frames(1);
        }
        releaseSnowball(w);
        frames(90);
    }

    scenario::Scenario run_;
    SessionResult result_;
};

} // namespace

TEST(PlaySession, AScriptedSessionPlaysOutAndRepeatsExactly)
{
    const SessionResult first = Session().play();
    EXPECT_GE(first.mostSplats, 1u);
    EXPECT_EQ(first.snowmenMade, 1);
    EXPECT_EQ(first.snowmenLeft, 0u);
    const SessionResult second = Session().play();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.ballsLeft, second.ballsLeft);
    // The checked-in outcome: a refactor of the snow toys keeps it.
    EXPECT_EQ(first.hash, 0x7312d4a1249170ceULL);
}
