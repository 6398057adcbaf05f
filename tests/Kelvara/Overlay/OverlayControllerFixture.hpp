/*
 * Builds an overlay controller for tests on fakes in place of the desktop, while the snow worlds
 * behind the overlays are real. The factory hands the controller a FakeOverlay for each screen; it
 * records what it is told, keeps public flags that a test can set, and passes windows on to its
 * own scenario world. FakePanels does the same for the floating panels. OverlayControllerTest owns
 * all the fakes and the controller, which keeps using them, so they have to outlive it. A test
 * sets screens and stored values first, calls make or start, and then usually syncs each world
 * before it expects anything to stand on the ground.
 */
#pragma once
// The overlay controller on fake screens, session, notices and scheduler, with real worlds.

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/OverlayController.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/PowerMonitor.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakePointer.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/Fakes/FakeUserNotices.hpp"
#include "support/Scenario.hpp"
#include "tests/Engine/Christmas/CalendarTestSupport.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::app::testing {

// A screen's overlay without windows: a real world over the screen's frame.
class FakeOverlay final : public ScreenOverlay {
public:
    // Both windows start on the screen's frame, and the world is built at the same size.
    explicit FakeOverlay(const OverlaySpec& spec)
        : aurora(spec.screen.frame)
        , id_(spec.screen.displayNumber)
        , frame_(spec.screen.frame)
        , scenario_(definition(spec))
    {
    }

    std::uint32_t displayID() const override { return id_; }
    Simulation& world() override { return scenario_.world(); }
    kelvara::Rect frame() const override { return frame_; }
    bool isRunning() const override { return running; }
    bool drawsFireworks() const override { return fireworksDrawer; }
    // Starting shows only the snow window, so a test that wants the aurora visible sets
    // auroraShown itself. Stopping hides both.
    void setRunning(bool value) override
    {
        // The hook runs before the state changes, so it still sees the old value of running.
        if (onSetRunning)
            onSetRunning(value);
        running = value;
        snowShown = value;
        if (!value)
            auroraShown = false;
    }
    void setPowerSaving(bool saving) override { powerSaving = saving; }
    void refit(const platform::ScreenInfo& screen, double) override
    {
        // With refitSticks off, the windows keep their old frames as if the system had ignored the
        // move, though the call is still counted.
        if (refitSticks) {
            frame_ = screen.frame;
            aurora = screen.frame;
        }
        ++refits;
    }
    void keepWindowFrames(const platform::ScreenInfo&, double) override { ++framesKept; }
    void close() override { closed = true; }
    void setDebugLayers(const DebugLayerFlags& flags) override
    {
        debugLayers = flags;
        ++debugLayerWrites;
    }

    // Windows and frames: running shows the snow window, stopping hides both.
    bool isVisible(OverlayPart part) const override
    {
        return part == OverlayPart::snow ? snowShown : auroraShown;
    }
    void showSnowWindow() override
    {
        snowShown = true;
        ++snowShows;
    }
    kelvara::Rect auroraFrame() const override { return aurora; }
    bool isStranded(OverlayPart part) const override
    {
        return part == OverlayPart::snow ? snowStranded : auroraStranded;
    }
    void keepAuroraBelow() override { ++auroraBelowChecks; }
    void rejoinAllWorkspaces(OverlayPart part) override { rejoins.push_back(part); }
    void replaceWindow(OverlayPart part, const kelvara::Rect& screenFrame) override
    {
        // A new window starts hidden and on the frame it is given. Only the named part changes;
        // the other keeps its state.
        replacements.push_back(part);
        // Notes whether the view was still running at the swap, so a test can check the order of
        // stopping and replacing.
        replacedWhileRunning = running;
        (part == OverlayPart::snow ? snowShown : auroraShown) = false;
        (part == OverlayPart::snow ? frame_ : aurora) = screenFrame;
    }
    double lastFrameTime() const override { return lastFrame; }
    void restartFrameLink() override { ++linkRestarts; }
    void moveTo(const kelvara::Rect& frame) { frame_ = frame; }

    // A window sync as the poll does it: the ground gets its spans.
    void sync() { scenario_.poll(); }
    // A poll that brings these windows (front to back, in this screen's points; the Dock by its id).
    void syncWindows(std::vector<WindowRect> windows)
    {
        // The windows stay in the scenario, so a later sync() polls with the same ones.
        scenario_.setWindows(std::move(windows));
        scenario_.poll();
    }

    // The view's settings as a weather view takes them: heavy snow and blizzard reach the world.
    void applyViewSettings(const ViewSettings& settings) override
    {
        // The whole set is kept, but only heavy snow and blizzard are copied to the world;
        // playWithSnow is answered from the kept set.
        viewSettings = settings;
        ++viewSettingsApplied;
        world().heavySnow = settings.heavySnow;
        world().blizzard = settings.blizzard;
    }
    ViewSettings viewSettings;
    int viewSettingsApplied = 0;

    bool playWithSnow() const override { return viewSettings.playWithSnow; }
    std::optional<Vec2> pointerInView() override
    {
        if (pointer == nullptr)
            return std::nullopt;
        const platform::PointerState state = pointer->query();
        // From global points to this window's own: global 1500 on a screen that starts at 1280 is
        // 220.
        const Vec2 local { state.x - frame_.x, state.y - frame_.y };
        // The right and bottom edges do not belong to the window. At global x 1280, A sees 1280 of
        // 1280 and answers nothing, while B sees 0 and answers, so the pointer is never on both.
        if (!state.known || local.x < 0 || local.x >= frame_.width || local.y < 0 || local.y >= frame_.height)
            return std::nullopt;
        return local;
    }
    void setPlayHandlers(PlayHandlers value) override { handlers = std::move(value); }

    platform::Pointer* pointer = nullptr; // none: the pointer is never in the window
    PlayHandlers handlers;

    // ---- Window polling
    struct Feed {
        // Holds copies of the lists, so a feed can be looked at after the call that brought it has
        // ended.
        std::vector<TrackedWindow> windows;
        bool mouseDown = false;
        bool dockHere = false;
        std::optional<double> floor;
        std::vector<std::uint32_t> filledWindowIDs;
        std::vector<platform::DesktopRect> contentRects;
        double duration = 0;
        double timestamp = 0;
    };
    void setFrameHook(std::function<void(double)> hook) override { frameHook = std::move(hook); }
    // The poll's windows reach the world as the view hands them on: in the screen's own points, the
    // Dock in front when it shows here, the world ending at the floor when there is one.
    void feedWindows(const WindowFeed& feed) override
    {
        feeds.push_back({ { feed.windows.begin(), feed.windows.end() }, feed.mouseDown, feed.dockHere,
            feed.floor, { feed.filledWindowIDs.begin(), feed.filledWindowIDs.end() },
            { feed.contentRects.begin(), feed.contentRects.end() }, feed.duration, feed.timestamp });
        // The list runs from front to back, so the Dock goes in first. It is added only if the
        // feed says it is here and a rectangle has been set.
        std::vector<WindowRect> rects;
        if (feed.dockHere && dock)
            rects.push_back(*dock);
        for (const TrackedWindow& window : feed.windows)
            rects.push_back({ window.id, window.frame.x - frame_.x, window.frame.y - frame_.y,
                window.frame.width, window.frame.height, window.holdsSnow, true, true });
        // With a floor at 760 the world of an 800 high screen ends at 760. Without one it goes
        // back to the full height.
        const double height = feed.floor.value_or(frame_.height);
        // Resizes only on a real change, so feeds with the same floor leave the world alone.
        if (world().height != height)
            world().resize(frame_.width, height, world().topInset);
        // The windows go in before the poll, which then works on the new list and the mouse state
        // from the same feed.
        scenario_.setWindows(std::move(rects));
        scenario_.poll(feed.mouseDown);
    }
    std::optional<WindowRect> dockRect() const override { return dock; }
    void setDockRect(const std::optional<WindowRect>& rect) override { dock = rect; }
    int snowmenCounted() const override { return counted; }
    void setSnowmenCounted(int count) override { counted = count; }
    // A frame of the view at this timestamp.
    void tick(double timestamp)
    {
        if (frameHook)
            frameHook(timestamp);
    }

    std::function<void(double)> frameHook;
    std::vector<Feed> feeds;
    std::optional<WindowRect> dock;
    int counted = 0;

    bool running = false;
    bool fireworksDrawer = true;
    bool powerSaving = false;
    bool closed = false;
    int refits = 0;
    int framesKept = 0;
    int auroraBelowChecks = 0;
    bool refitSticks = true;
    bool snowShown = false;
    bool auroraShown = false;
    int snowShows = 0;
    bool snowStranded = false;
    bool auroraStranded = false;
    std::vector<OverlayPart> rejoins;
    std::vector<OverlayPart> replacements;
    bool replacedWhileRunning = false;
    double lastFrame = std::numeric_limits<double>::infinity(); // frames keep coming unless a test says not
    int linkRestarts = 0;
    kelvara::Rect aurora;
    std::function<void(bool running)> onSetRunning;
    DebugLayerFlags debugLayers;
    int debugLayerWrites = 0;

private:
    // Static because it runs while the members are still being initialised. It takes the size, top
    // inset and snow store from the spec, so each world matches its own screen.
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

// Gives the controller its overlays and keeps each spec for the test. The pointer must be set
// before overlays are made, since later changes do not reach the existing ones.
class FakeOverlayFactory final : public OverlayFactory {
public:
    std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec& spec) override
    {
        specs.push_back(spec);
        auto overlay = std::make_unique<FakeOverlay>(spec);
        overlay->pointer = pointer;
        // Not an owner: the controller gets the unique_ptr, and this entry is good only while that
        // overlay lives.
        made.push_back(overlay.get());
        return overlay;
    }
    std::vector<OverlaySpec> specs;
    std::vector<FakeOverlay*> made; // in order of making; a removed overlay's pointer dangles
    platform::Pointer* pointer = nullptr; // handed to every overlay made
};

// Keeps open and closed as plain flags that a test can also set by hand, and records who was asked
// for what. Close hooks are stored and run only when the test asks.
class FakePanels final : public FloatingPanels {
public:
    bool wishSlipOpen() const override { return wishSlip; }
    bool snowCardOpen() const override { return snowCard; }
    bool letterOpen() const override { return letter; }
    bool quoteCardOpen() const override { return quoteCard; }
    void closeFor(const ScreenOverlay& overlay) override { closedFor.push_back(overlay.displayID()); }
    void refreshTreePanelFor(const ScreenOverlay& overlay) override
    {
        treePanelRefreshedFor.push_back(overlay.displayID());
    }
    void closeQuoteCardFor(const ScreenOverlay& overlay) override
    {
        quoteCardClosedFor.push_back(overlay.displayID());
    }
    std::vector<std::uint32_t> treePanelRefreshedFor;
    std::vector<std::uint32_t> quoteCardClosedFor;
    // Counts the tree panel, the wish slip and the snow card. A letter or a quote card alone
    // leaves it false.
    bool anyOpen() const override { return treePanel || wishSlip || snowCard; }
    void showTreePanel(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& overlay) override
    {
        treePanel = true;
        treePanelFor = { treeID, box, overlay.displayID() };
    }
    // The last panel's details stay in treePanelFor, so only treePanel tells whether it is open.
    void hideTreePanel() override { treePanel = false; }
    bool wishSlip = false;
    bool snowCard = false;
    bool letter = false;
    bool quoteCard = false;
    std::vector<std::uint32_t> closedFor;
    struct TreePanelShown {
        std::uint32_t treeID = 0;
        kelvara::Rect box;
        std::uint32_t displayID = 0;
        bool operator==(const TreePanelShown&) const = default;
    };
    bool treePanel = false;
    TreePanelShown treePanelFor;

    // Santa's notes and the gift panels, as shown.
    struct Quote {
        std::string text;
        Vec2 point;
        std::uint32_t displayID = 0;
        double seconds = 0;
        std::function<void()> onClose;
    };
    bool showQuote(const std::string& text, Vec2 point, const ScreenOverlay& overlay, double seconds,
        std::function<void()> onClose) override
    {
        // Each note is added to the list, so a test can look back at earlier ones; the last entry
        // is the one that closeQuote closes.
        quotes.push_back({ text, point, overlay.displayID(), seconds, std::move(onClose) });
        quoteCard = true;
        return true;
    }
    // Closes the last note as its panel would: its hook runs once.
    void closeQuote()
    {
        quoteCard = false;
        // The hook is taken out of the entry before it runs. A second close finds it empty, and a
        // hook that shows another note may grow the list without disturbing the call.
        if (!quotes.empty() && quotes.back().onClose)
            std::exchange(quotes.back().onClose, nullptr)();
    }
    bool showWishSlip(const ScreenOverlay* overlay, WishSlipHandlers handlers) override
    {
        // A refused slip changes nothing, and the handlers are not kept.
        if (!hasWishSlip)
            return false;
        wishSlip = true;
        // 0 stands for a slip that was shown without an overlay.
        wishSlipFor = overlay != nullptr ? overlay->displayID() : 0;
        slipHandlers = std::move(handlers);
        return true;
    }
    bool letterArtAvailable() const override { return hasLetterArt; }
    bool showLetter(const SantaLetters::Written& /*letter*/, Vec2 /*point*/, const ScreenOverlay* /*overlay*/,
        std::function<void()> onClose) override
    {
        letter = true;
        // The test plays the closing of the letter by calling letterClosed; the open flag does not
        // change by itself.
        letterClosed = std::move(onClose);
        return true;
    }
    bool hasLetterArt = false; // the letter's pictures loaded
    std::function<void()> letterClosed;
    std::vector<Quote> quotes;
    bool hasWishSlip = false; // the slip's panel exists
    std::uint32_t wishSlipFor = 0;
    WishSlipHandlers slipHandlers;
    int treePanelRefreshes = 0;
    void refreshTreePanel() override { ++treePanelRefreshes; }
    // Whether the gift's window reaches the screen; a discarded one closes without its hooks.
    bool giftWindowShown() const override { return giftShown; }
    // Drops the flags without calling any stored hook. A quote card is left as it was.
    void discardGiftWindow() override
    {
        ++discarded;
        wishSlip = false;
        snowCard = false;
        letter = false;
    }
    bool giftShown = true;
    int discarded = 0;
};

// Makes a screen of 1280 × 800 points. Place the next one 1280 further right for an unbroken row:
// 0, 1280, 2560.
inline platform::ScreenInfo fakeScreen(const std::string& key, std::uint32_t number, double x)
{
    platform::ScreenInfo screen { key, key, false, number };
    screen.frame = kelvara::Rect { x, 0, 1280, 800 };
    // Leaves out a strip of 28 points at the top: 28 + 772 reaches the bottom at 800.
    screen.visibleFrame = kelvara::Rect { x, 28, 1280, 772 };
    return screen;
}

inline SavedSnowman savedSnowman(double x)
{
    SavedSnowman snowman;
    snowman.x = x;
    // x and offset get the same value, so the saved place reads the same by either.
    snowman.offset = x;
    snowman.radii = { 20, 15, 10 };
    return snowman;
}

inline SavedTree savedTree(double x)
{
    SavedTree tree;
    tree.x = x;
    tree.offset = x;
    // A fixed seed, so that two trees made for the same x are equal in it.
    tree.seed = 7;
    return tree;
}

class OverlayControllerTest : public ::testing::Test {
protected:
    // Overlays are made for the screens in this list, so a test that needs others changes it
    // before the start or rebuilds the overlays afterwards.
    OverlayControllerTest() { screens.list = { fakeScreen("A", 11, 0), fakeScreen("B", 12, 1280) }; }

    // A folder inside the temporary directory, which Qt removes with the fixture. It does not
    // exist until something creates it.
    QString folder() const { return dir.path() + QStringLiteral("/Kelvara"); }
    QString filePath() const { return folder() + QStringLiteral("/snowmen.json"); }
    // Where this run set the damaged file aside.
    QString asidePath() const { return controller->file().setAside().value_or(QStringLiteral("<none>")); }

    // Builds a controller on the present state of the fakes without starting it. Calling it again
    // acts like a new run of the program: the defaults and the saved file remain.
    OverlayController& make()
    {
        // The old controller is destroyed first, so that it is done with the shared fakes and the
        // folder before the next one reads them.
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        services.treeArt = [this] { return treeArt; };
        services.foxArt = [this] { return foxArt; };
        services.userNotices = &userNotices;
        controller
            = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
        return *controller;
    }

    OverlayController& start()
    {
        make().startWatching();
        return *controller;
    }

    void writeFile(const QByteArray& bytes)
    {
        // The controller may not have made the folder yet, and opening a file for writing does not
        // create one.
        QDir().mkpath(folder());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A file that is missing or cannot be read comes back as empty bytes, so a test that needs
        // it to exist must check that separately.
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
        // Records the failure and goes on, because the ASSERT macros cannot be used in a method
        // that returns a value.
        ADD_FAILURE() << "no overlay for " << key;
        return controller->overlays().front();
    }

    // The cast holds because FakeOverlayFactory is the controller's only source of views here.
    static FakeOverlay& fake(Overlay& overlay) { return static_cast<FakeOverlay&>(*overlay.view); }

    // The first window sync of a screen's world, then the restore that follows every applied snapshot.
    void syncAndRestore(const std::string& key)
    {
        Overlay& overlay = overlayOf(key);
        // The sync must come first: it gives the world the ground that restored things are placed
        // on.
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
    platform::FakeUserNotices userNotices;
    bool treeArt = true; // the tree pictures loaded
    bool foxArt = true; // the fox's pictures loaded
    platform::FakeMotionPreference motion;
    platform::FakePowerSource powerSource;
    FakeOverlayFactory factory;
    FakePanels panels;
    // Built from the fakes declared above it. Members are initialised in the order they are
    // declared, so these lines must stay below those fakes.
    Settings settings { defaults, motion };
    DebugOptions debug;
    PowerMonitor power { powerSource };
    PlayState playState { scheduler };
    // Declared last and so destroyed first, while the fakes, settings and states it works with are
    // still alive.
    std::unique_ptr<OverlayController> controller;
};

// Two days in Tokyo: in Santa's season and out of it.
inline const double december16 = kelvara::testing::localTime(2026, 12, 16, 12, 0, 0, kelvara::testing::tokyo);
inline const double june1 = kelvara::testing::localTime(2026, 6, 1, 12, 0, 0, kelvara::testing::tokyo);

// A controller on a wall clock and calendar of the test's own (Tokyo), with or without Santa's pictures.
class DatedControllerTest : public OverlayControllerTest {
protected:
    // The services read wallTime and santaArt, which belong to this class and are gone before the
    // base class drops its controller. Resetting it here ends their use in time.
    ~DatedControllerTest() override { controller.reset(); }

    OverlayController& startAt(double date)
    {
        // Set before the controller is built, so that whatever it does on starting already sees
        // this date.
        wallTime = date;
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        // Read through the member, so a test can move time on by assigning wallTime without a new
        // controller.
        services.wallClock = [this] { return wallTime; };
        services.calendar.timeZone = "Asia/Tokyo";
        services.santaArt = [this] { return santaArt; };
        services.userNotices = &userNotices;
        controller
            = std::make_unique<OverlayController>(debug, settings, power, playState, std::move(services));
        controller->startWatching();
        return *controller;
    }
    Simulation& world(const std::string& key) { return overlayOf(key).view->world(); }

    double wallTime = 0;
    bool santaArt = true;
};

} // namespace kelvara::app::testing
