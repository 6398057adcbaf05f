/*
 * Runs the real overlay controller against fakes that a test sets beforehand and inspects
 * afterwards. The fixture builds the controller with make or start and hands it a factory that
 * records the spec and a raw pointer for each overlay it makes. Polled windows enter an overlay
 * through feedWindows, which logs them and passes them to its simulated world, while frames enter
 * through tick. Saved files live in a temporary folder that stays when the controller is rebuilt,
 * so a test can write a file, start, and read back the result.
 */
#pragma once
// The overlay controller on fake screens, session, notices and scheduler, with real worlds.

#include "Engine/Simulation.hpp"
#include "Kelvara/DebugOptions.hpp"
#include "Kelvara/OverlayController.hpp"
#include "Kelvara/PlayState.hpp"
#include "Kelvara/PowerMonitor.hpp"
#include "Kelvara/Settings.hpp"
#include "Kelvara/WindowSnapshot.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "support/Scenario.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvara::app::testing {

// A screen's overlay without windows: a real world over the screen's frame.
class FakeOverlay final : public ScreenOverlay {
public:
    explicit FakeOverlay(const OverlaySpec& spec)
        : id_(spec.screen.displayNumber)
        , frame_(spec.screen.frame)
        , scenario_(definition(spec))
    {
    }

    std::uint32_t displayID() const override { return id_; }
    Simulation& world() override { return scenario_.world(); }
    kelvara::Rect frame() const override { return frame_; }
    bool isRunning() const override { return running; }
    void setRunning(bool value) override { running = value; }
    void setPowerSaving(bool saving) override { powerSaving = saving; }
    void refit(const platform::ScreenInfo& screen, double) override
    {
        // Only the frame is replaced; the world keeps the size it was built with. Later feeds are
        // measured from the new frame's corner.
        frame_ = screen.frame;
        ++refits;
    }
    void close() override { closed = true; }

    // A window sync as the poll does it: the ground gets its spans.
    void sync() { scenario_.poll(); }

    // ---- Window polling
    struct Feed {
        std::vector<TrackedWindow> windows;
        bool mouseDown = false;
        bool dockHere = false;
        std::vector<std::uint32_t> filledWindowIDs;
        std::vector<platform::DesktopRect> contentRects;
        double duration = 0;
        double timestamp = 0;
    };
    void setFrameHook(std::function<void(double)> hook) override { frameHook = std::move(hook); }
    // The poll's windows reach the world as the view hands them on: in the screen's own points, the
    // Dock in front when it shows here.
    void feedWindows(const WindowFeed& feed) override
    {
        // The values are matched to Feed's fields by position, so this order has to follow the
        // declaration above.
        feeds.push_back({ { feed.windows.begin(), feed.windows.end() }, feed.mouseDown, feed.dockHere,
            { feed.filledWindowIDs.begin(), feed.filledWindowIDs.end() },
            { feed.contentRects.begin(), feed.contentRects.end() }, feed.duration, feed.timestamp });
        std::vector<WindowRect> rects;
        // Both are needed: a feed that says the Dock is here adds nothing until setDockRect has
        // stored a rectangle.
        if (feed.dockHere && dock)
            rects.push_back(*dock);
        for (const TrackedWindow& window : feed.windows)
            rects.push_back({ window.id, window.frame.x - frame_.x, window.frame.y - frame_.y, window.frame.width,
                window.frame.height, window.holdsSnow, true, true });
        scenario_.setWindows(std::move(rects));
        // The poll comes after the new rectangles are set, so the world takes them up within this
        // same feed.
        scenario_.poll(feed.mouseDown);
    }
    std::optional<WindowRect> dockRect() const override { return dock; }
    void setDockRect(const std::optional<WindowRect>& rect) override { dock = rect; }
    int snowmenCounted() const override { return counted; }
    void setSnowmenCounted(int count) override { counted = count; }
    // A frame of the view at this timestamp.
    void tick(double timestamp)
    {
        // Without a hook a tick does nothing, so a test may tick an overlay before one is set.
        if (frameHook)
            frameHook(timestamp);
    }

    std::function<void(double)> frameHook;
    std::vector<Feed> feeds;
    std::optional<WindowRect> dock;
    int counted = 0;

    bool running = false;
    bool powerSaving = false;
    bool closed = false;
    int refits = 0;

private:
    // Static because it runs in the constructor's initialiser list, while the object is still
    // being built; it draws on the spec alone.
    static scenario::ScenarioDef definition(const OverlaySpec& spec)
    {
        scenario::ScenarioDef def;
        def.width = spec.screen.frame.width;
        def.height = spec.screen.frame.height;
        def.topInset = spec.topInset;
        def.store = spec.snowStore;
        def.particleLimit = 200;
        def.particleStorage = 200;
        return def;
    }

    std::uint32_t id_;
    kelvara::Rect frame_;
    scenario::Scenario scenario_;
};

class FakeOverlayFactory final : public OverlayFactory {
public:
    std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec& spec) override
    {
        specs.push_back(spec);
        auto overlay = std::make_unique<FakeOverlay>(spec);
        // The pointer is taken before ownership passes to the caller. Both lists grow by one per
        // call, so made[i] was built from specs[i].
        made.push_back(overlay.get());
        return overlay;
    }
    std::vector<OverlaySpec> specs;
    std::vector<FakeOverlay*> made; // in order of making; a removed overlay's pointer dangles
};

class FakePanels final : public FloatingPanels {
public:
    bool wishSlipOpen() const override { return wishSlip; }
    bool snowCardOpen() const override { return snowCard; }
    // Keeps the display number instead of the overlay, so the record still holds once the overlay
    // is gone.
    void closeFor(const ScreenOverlay& overlay) override { closedFor.push_back(overlay.displayID()); }
    bool wishSlip = false;
    bool snowCard = false;
    std::vector<std::uint32_t> closedFor;
};

inline platform::ScreenInfo fakeScreen(const std::string& key, std::uint32_t number, double x)
{
    platform::ScreenInfo screen { key, key, false, number };
    screen.frame = kelvara::Rect { x, 0, 1280, 800 };
    // The top 28 points are left out of the visible part: it starts at y 28 and is 800 - 28 = 772
    // high.
    screen.visibleFrame = kelvara::Rect { x, 28, 1280, 772 };
    return screen;
}

inline SavedSnowman savedSnowman(double x)
{
    SavedSnowman snowman;
    snowman.x = x;
    snowman.offset = x;
    snowman.radii = { 20, 15, 10 };
    return snowman;
}

inline SavedTree savedTree(double x)
{
    SavedTree tree;
    tree.x = x;
    tree.offset = x;
    // The seed is fixed, so saved trees made here differ only in their position.
    tree.seed = 7;
    return tree;
}

class OverlayControllerTest : public ::testing::Test {
protected:
    OverlayControllerTest()
    {
        // The screens lie side by side: A covers x 0 to 1280 and B begins where it ends. A test
        // that wants other screens changes the list before it calls make.
        screens.list = { fakeScreen("A", 11, 0), fakeScreen("B", 12, 1280) };
    }

    QString folder() const { return dir.path() + QStringLiteral("/Kelvara"); }
    QString filePath() const { return folder() + QStringLiteral("/snowmen.json"); }
    QString asidePath() const { return folder() + QStringLiteral("/snowmen-unreadable.json"); }

    OverlayController& make()
    {
        // The old controller is destroyed before the next is constructed; assigning alone would
        // have both alive for a moment on the same services and folder. A second call thus acts as
        // a restart with the same settings and files, and references from the first call no longer
        // hold.
        controller.reset();
        controller = std::make_unique<OverlayController>(debug, settings, power, playState,
            OverlayServices { scheduler, clock, notices, session, screens, defaults, factory, panels, folder() });
        return *controller;
    }

    // Use make alone when a test has to set or check something before watching begins.
    OverlayController& start()
    {
        make().startWatching();
        return *controller;
    }

    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(folder());
        QFile file(filePath());
        // A failure here ends this function but not the test that called it. The folder is made
        // first because opening a file does not create its parent, and opening for writing
        // replaces earlier contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A missing file gives the same empty result as a file with nothing in it.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    SnowPlayFile savedFile() const
    {
        const QByteArray bytes = readAll(filePath());
        // The length is passed along, so a zero byte in the file does not cut the text short.
        return SnowPlayFile::read(std::string(bytes.constData(), std::size_t(bytes.size()))).file;
    }

    Overlay& overlayOf(const std::string& key)
    {
        for (Overlay& overlay : controller->overlays()) {
            if (overlay.screenKey == key)
                return overlay;
        }
        // A function that returns a reference cannot use the fatal assertions, so an unknown key
        // is recorded as a failure and the first overlay stands in. This needs a controller with
        // at least one overlay.
        ADD_FAILURE() << "no overlay for " << key;
        return controller->overlays().front();
    }

    // The cast holds because the controller's factory makes no other kind of overlay.
    static FakeOverlay& fake(Overlay& overlay) { return static_cast<FakeOverlay&>(*overlay.view); }

    // The first window sync of a screen's world, then the restore that follows every applied snapshot.
    void syncAndRestore(const std::string& key)
    {
        Overlay& overlay = overlayOf(key);
        // The sync goes first because it gives the ground its spans, which the restore then finds
        // in place.
        fake(overlay).sync();
        controller->restoreDisplay(overlay);
    }

    QTemporaryDir dir;
    platform::FakeScheduler scheduler;
    platform::FakeFrameClock clock;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeScreenSource screens;
    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    platform::FakePowerSource powerSource;
    FakeOverlayFactory factory;
    FakePanels panels;
    // Members are built in the order they are declared, so the fakes passed to settings, power and
    // playState have to stay above them.
    Settings settings { defaults, motion };
    DebugOptions debug;
    PowerMonitor power { powerSource };
    // Shares its scheduler with the controller, so work queued by either sits in the same fake.
    PlayState playState { scheduler };
    // Declared last and so destroyed first, while the services it was given still exist.
    std::unique_ptr<OverlayController> controller;
};

} // namespace kelvara::app::testing
