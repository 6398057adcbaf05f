// The overlay controller polling a real X11 desktop (Xvfb, openbox, xcompmgr, xterms) through the real
// window server and dock source: snow settles on a real window, follows it when it moves and falls when
// it closes. The world is stepped by hand between polls so that snow piles up in a few seconds.

#include "Engine/Fox/FoxState.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds; false after the timeout.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        pump(5);
    }
    return true;
}

// Flakes of the world within the box.
int flakesIn(const Simulation& world, double minX, double maxX, double minY, double maxY)
{
    int count = 0;
    for (const Depth depth : { Depth::far, Depth::middle, Depth::close })
        world.withParticles(depth, [&](std::span<const Particle> particles) {
            for (const Particle& p : particles)
                count += p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY ? 1 : 0;
        });
    return count;
}

class PollingDesktopTest : public ControllerDesktopTest {
protected:
    void SetUp() override
    {
        if (!overlaySkipReason.empty())
            GTEST_SKIP() << overlaySkipReason;
        ControllerDesktopTest::SetUp();
        if (const QString missing = OverlayDesktop::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        const QString why = desktop.start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    OverlayController& startPolling() { return ControllerDesktopTest::startPolling(x11, x11); }

    OverlayDesktop desktop;
    platform::x11::X11Desktop x11;
};

TEST_F(PollingDesktopTest, SnowSettlesOnARealWindowFollowsItAndFallsWhenItCloses)
{
    // A second window stays open throughout: one window closing among others is a close, not a
    // workspace switch.
    const unsigned long window
        = desktop.openXterm(QStringLiteral("40x8+60+140"), QStringLiteral("kelvara-snowy"));
    const unsigned long other
        = desktop.openXterm(QStringLiteral("30x6+380+60"), QStringLiteral("kelvara-other"));
    ASSERT_NE(window, 0u);
    ASSERT_NE(other, 0u);
    const auto id = static_cast<std::uint32_t>(window);

    OverlayController& overlay = startPolling();
    ASSERT_FALSE(overlay.overlays().empty());
    WindowOverlay& screen = windowOverlay(overlay.overlays()[0]);
    ASSERT_TRUE(screen.isRunning());
    Simulation& world = screen.world();
    screen.view().heavySnow = true;
    screen.view().applyFrameRate();
    world.heavySnow = true;
    world.amount = 1;

    // The frames poll the desktop: the window gets a pile along its decorated top edge.
    ASSERT_TRUE(pumpUntil([&] { return world.piles.count(id) == 1; }, 10000)) << "no pile on the xterm";
    const auto tracked = std::find_if(overlay.lastWindows.begin(), overlay.lastWindows.end(),
        [id](const TrackedWindow& w) { return w.id == id; });
    ASSERT_NE(tracked, overlay.lastWindows.end());
    EXPECT_TRUE(tracked->holdsSnow);
    EXPECT_LT(tracked->frame.y, 140.5) << "the frame includes the title bar";
    EXPECT_TRUE(std::none_of(overlay.lastWindows.begin(), overlay.lastWindows.end(),
        [&](const TrackedWindow& w) { return w.ownerPid == overlay.ownPID; }))
        << "the overlay's own windows are not in the list";
    // The workspace answer names the monitors as the screens do.
    ASSERT_TRUE(overlay.spaces.has_value()) << "the first poll asks which monitors show a full-screen window";
    EXPECT_EQ(overlay.spaces->count(screen.displayID()), 1u);
    EXPECT_TRUE(overlay.fullScreenDisplays.empty());

    // Heavy snow: the pile grows.
    snowFor(world, 8);
    const double first = snowOn(*world.piles.at(id));
    EXPECT_GT(first, 0) << "no snow settled on the window";
    snowFor(world, 8);
    pump(50);
    ASSERT_EQ(world.piles.count(id), 1u);
    const double grown = snowOn(*world.piles.at(id));
    EXPECT_GT(grown, first);

    // Moved: the pile follows within two polls and keeps its snow.
    const double oldX = world.piles.at(id)->windowMinX;
    const int pollsBefore = overlay.snapshotsApplied;
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window),
            QStringLiteral("200"), QStringLiteral("260") });
    // A read under way while xdotool ran may have been taken before the move: count from its answer.
    if (overlay.pollInFlight) {
        const int inFlight = overlay.snapshotsApplied;
        ASSERT_TRUE(pumpUntil([&] { return overlay.snapshotsApplied > inFlight; }, 5000))
            << "the read under way never answered";
    }
    const int pollsAtMove = overlay.snapshotsApplied;
    ASSERT_TRUE(pumpUntil(
        [&] { return world.piles.count(id) == 1 && world.piles.at(id)->windowMinX > oldX + 100; }, 5000))
        << "the pile did not follow the window";
    EXPECT_LE(overlay.snapshotsApplied - pollsAtMove, 2) << "more than two polls after the move";
    EXPECT_GT(overlay.snapshotsApplied, pollsBefore);
    const Pile& moved = *world.piles.at(id);
    EXPECT_GT(snowOn(moved), 0.5 * grown) << "the snow stayed behind";

    // Closed: the pile goes and its snow falls from where the window's top was.
    const double left = moved.windowMinX;
    const double right = moved.windowMaxX;
    const double top = moved.edgeY;
    const int flakesBefore = flakesIn(world, left, right, top - 40, top + 40);
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("windowkill"), QString::number(window) });
    ASSERT_TRUE(pumpUntil([&] { return world.piles.count(id) == 0; }, 5000))
        << "the closed window's pile stayed";
    const int flakesAfter = flakesIn(world, left, right, top - 40, top + 40);
    EXPECT_GT(flakesAfter, flakesBefore + 20) << "the window's snow did not fall";
    std::printf(
        "polling: %d polls applied; pile %.0f → %.0f pt²; %d → %d flakes at the closed window's top\n",
        overlay.snapshotsApplied, first, grown, flakesBefore, flakesAfter);
}

// Every snowman finished on the desktop is counted once in the settings' "snowmen built": one stacked by
// hand and one the snow builds itself. Summoned snowmen are not built, so they are not counted.
TEST_F(PollingDesktopTest, SnowmenStackedByHandAndBuiltByTheSnowAreCounted)
{
    OverlayController& overlay = startPolling();
    ASSERT_EQ(overlay.overlays().size(), 1u);
    Simulation& world = windowOverlay(overlay.overlays().at(0)).world();
    ASSERT_TRUE(pumpUntil([&] { return world.ground->hasSpans(); }, 30000)) << "no ground";
    world.isSnowing = false;
    for (double& h : world.ground->heights())
        h = 24;
    const auto ball = [&world](double x, double y, double r, Snowball::State state) -> Snowball& {
        Snowball b;
        b.id = world.toys.nextBallID++;
        b.x = x;
        b.y = y;
        b.radius = r;
        b.state = state;
        b.born = world.time;
        world.toys.balls.push_back(b);
        return world.toys.balls.back();
    };
    // By hand: a top ball dropped on two stacked on the snow.
    const double x = 0.3 * world.width;
    const double top = world.height - 24;
    Snowball& bottom = ball(x, top - 20 + SnowballRules::sinkDepth(20), 20, Snowball::State::resting);
    bottom.surfaceID = groundWindowID;
    bottom.offset = x - world.ground->originX;
    const Snowball below = bottom;
    Snowball& middle = ball(x, below.y - below.radius - 16, 16, Snowball::State::resting);
    middle.onBallID = below.id;
    const Snowball held = middle;
    ball(x + 1, held.y - 60, 12, Snowball::State::flying);
    ASSERT_TRUE(pumpUntil([&] { return settings.snowmenBuilt() >= 1; }, 30000))
        << "the snowman stacked by hand was not counted";
    EXPECT_GT(summonSnowmen(world), 0);
    ASSERT_TRUE(pumpUntil([&] { return world.toys.arrivals.empty(); }, 30000)) << "the summoned never came";

    // By the snow itself, on the next check.
    world.foxState.selfBuildSnowmen = true;
    world.foxState.selfBuildIdleSeconds = 0;
    world.foxState.selfBuildChance = 1.1;
    world.foxState.nextSnowPlayCheck = world.time;
    ASSERT_TRUE(pumpUntil(
        [&] {
            return std::any_of(world.toys.snowmen.begin(), world.toys.snowmen.end(),
                [](const Snowman& s) { return s.selfBuilt; });
        },
        60000))
        << "the snow built no snowman";
    EXPECT_TRUE(pumpUntil([&] { return settings.snowmenBuilt() == 2; }, 30000))
        << "snowmen built: " << settings.snowmenBuilt();
    EXPECT_EQ(world.toys.snowmenCompleted, 2);
}

} // namespace
} // namespace kelvara::app::testing
