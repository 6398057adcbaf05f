// The desktop read against a real X server: Xvfb with openbox and xcompmgr.
#include "Kelvara/Overlay/DockGeometry.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11DesktopReader.hpp"
#include "tests/Desktop/Selections.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stop_token>
#include <thread>
#include <utility>

namespace kelvara::platform::x11 {
namespace {

using app::WindowSnapshot;
using testing::DesktopSession;

constexpr double settleSeconds = 20; // generous: the window manager acts late on a busy machine
constexpr std::int32_t notUs = 1; // most reads pretend to be another process, so test windows are foreign

// The tests share one desktop, as starting a server and a window manager for each would be slow.
// So each test must leave it as it was: windows go into opened for TearDown to close, and the
// first workspace is shown again.
class X11DesktopTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<DesktopSession> session;
    static inline std::string whyNot;
    std::vector<std::uint32_t> opened;

    static void SetUpTestSuite() { session = DesktopSession::start(whyNot); }
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override
    {
        // Only a missing X server skips the test. Any other failed start is reported as a failure,
        // so that a broken desktop does not pass unnoticed.
        if (!session && whyNot == DesktopSession::missingServer)
            GTEST_SKIP() << "no X desktop for this test: " << whyNot;
        if (!session)
            FAIL() << "the test desktop did not start: " << whyNot;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp has skipped or failed, so there may be no
        // session here.
        if (!session)
            return;
        // A test that closes a window itself takes it out of this list first, so that it is not
        // closed a second time.
        for (auto id : opened)
            session->closeWindow(id);
        // Some tests end with the second workspace shown, and windows opened by the next test
        // would then appear there.
        session->run("wmctrl -s 0");
    }

    std::uint32_t open(int x, int y, int width, int height)
    {
        const auto id = session->openWindow(x, y, width, height);
        // An ASSERT may only stand in a function that returns nothing, so this notes the failure
        // and goes on.
        EXPECT_NE(id, 0u) << "the window did not appear";
        opened.push_back(id);
        return id;
    }

    // The window tools take ids in this form: 4194307 gives 0x400003.
    static std::string hex(std::uint32_t id)
    {
        std::ostringstream out;
        out << "0x" << std::hex << id;
        return out.str();
    }

    // Each call makes a new reader with no memory of earlier reads, so its answer can serve as the
    // measure for a kept one. The request holds the pid to read as, that process's own windows,
    // and whether to report full screen by monitor. A failed read fails the test and gives an
    // empty reading.
    DesktopReading read(DesktopReadRequest request = { notUs, {}, false })
    {
        X11DesktopReader reader(session->display());
        // A generous deadline: a busy machine starting an xterm beside the read may hold it up.
        auto answer = reader.read(request, settleSeconds);
        EXPECT_TRUE(answer.reading) << answer.error;
        return answer.reading ? *answer.reading : DesktopReading {};
    }

    // The pointer leads into the reading, so the reading must be kept for as long as the pointer
    // is used.
    static const DesktopWindow* find(const DesktopReading& reading, std::uint32_t id)
    {
        for (const auto& w : reading.windows)
            if (w.id == id)
                return &w;
        return nullptr;
    }

    // Asks the snapshot, not the reading: a window can be in the reading and still be left out by
    // the snapshot's rules.
    static bool tracked(const WindowSnapshot& snapshot, std::uint32_t id)
    {
        for (const auto& w : snapshot.windows)
            if (w.id == id)
                return true;
        return false;
    }

    // Reads until `present` says the window is there (or gone), as the window manager acts asynchronously.
    bool readUntil(std::uint32_t id, bool present, DesktopReadRequest request = { notUs, {}, false })
    {
        // An empty reading after a failed read looks like a window that is gone, but read has then
        // already failed the test.
        return testing::waitUntil(
            [&] { return (find(read(request), id) != nullptr) == present; }, settleSeconds);
    }

    // The worker's answer, once it comes.
    static std::optional<DesktopAnswer> awaitAnswer(X11Desktop& desktop)
    {
        std::optional<DesktopAnswer> answer;
        testing::waitUntil(
            [&] {
                // An answer that carries only an error ends the wait too, so callers must check
                // its reading. After a timeout the result is empty.
                answer = desktop.takeAnswer();
                return answer.has_value();
            },
            settleSeconds);
        return answer;
    }

    static std::string text(const DesktopReading& reading)
    {
        std::ostringstream out;
        for (const auto& w : reading.windows)
            out << hex(w.id) << " (" << w.frame.x << ", " << w.frame.y << ", " << w.frame.width << " x "
                << w.frame.height << ") layer " << w.layer << (w.fullScreen ? " full screen" : "")
                << " alpha " << w.alpha.value_or(1) << " pid " << w.ownerPid << "; ";
        for (const auto& [monitor, reserved] : reading.dock.bottomReserved)
            out << "dock keeps " << reserved << " on " << monitor << "; ";
        return out.str();
    }

    // The kept reader's next read against a new reader's, taken while the desktop stands still: the same
    // new reading before and after it.
    void expectSameAsNewReader(X11DesktopReader& kept)
    {
        DesktopReading fresh;
        DesktopReading seen;
        ASSERT_TRUE(testing::waitUntil(
            [&] {
                fresh = read();
                auto answer = kept.read({ notUs, {}, false }, settleSeconds);
                // A kept read that failed, perhaps on a busy machine, is tried again in the next
                // round and not compared.
                if (!answer.reading)
                    return false;
                seen = *answer.reading;
                const auto after = read();
                // If the new readings before and after agree, nothing changed in between, so a
                // difference in the kept reading is the kept reader's own. Otherwise the round is
                // thrown away.
                return after.windows == fresh.windows && after.dock == fresh.dock;
            },
            settleSeconds))
            << "the desktop did not stand still";
        EXPECT_TRUE(seen.windows == fresh.windows) << "kept: " << text(seen) << "\nnew:  " << text(fresh);
        EXPECT_TRUE(seen.dock == fresh.dock) << "kept: " << text(seen) << "\nnew:  " << text(fresh);
        EXPECT_EQ(seen.monitors, fresh.monitors);
    }

    // Gives left, right, top and bottom as the window manager set them. A line ending in "= 1, 1,
    // 22, 5" becomes 1, 1, 22 and 5, as stoi skips the blank before each number. Without the
    // property there is no equals sign, and the extents are zero.
    std::vector<int> frameExtents(std::uint32_t id)
    {
        std::string out;
        session->run("xprop -id " + hex(id) + " _NET_FRAME_EXTENTS", &out);
        std::vector<int> values;
        auto at = out.find('=');
        if (at == std::string::npos)
            return { 0, 0, 0, 0 };
        std::istringstream in(out.substr(at + 1));
        std::string part;
        while (std::getline(in, part, ','))
            values.push_back(std::stoi(part));
        return values;
    }
};

TEST_F(X11DesktopTest, WindowAppearsWithItsIdAndDecoratedFrame)
{
    const auto id = open(100, 200, 400, 300);
    const auto extents = frameExtents(id);
    ASSERT_EQ(extents.size(), 4u);
    const auto reading = read();
    const DesktopWindow* window = find(reading, id);
    ASSERT_TRUE(window);
    // The size asked for is that of the contents, while the reading gives the frame around them.
    // Extents of 1, 1, 22 and 5 would make 400 x 300 into 402 x 327.
    EXPECT_EQ(window->frame.width, 400 + extents[0] + extents[1]);
    EXPECT_EQ(window->frame.height, 300 + extents[2] + extents[3]);
    EXPECT_GT(extents[2], 0) << "openbox decorates the window with a title bar";
    // The user-chosen position is the frame's top-left corner.
    EXPECT_EQ(window->frame.x, 100);
    EXPECT_EQ(window->frame.y, 200);
    EXPECT_EQ(window->layer, WindowLayer::normal);
    // The session opens its windows from this very process. That is why the reads pretend to be
    // another one: otherwise the windows would count as our own.
    EXPECT_EQ(window->ownerPid, ::getpid());
    // A window that sets no opacity has an empty alpha, not 1.
    EXPECT_FALSE(window->alpha);
    ASSERT_FALSE(reading.monitors.empty());
    EXPECT_EQ(reading.monitors[0].bounds, (DesktopRect { 0, 0, 1440, 900 }));
    // The connector's name, the same when read again over the same connection.
    X11DesktopReader reader(session->display());
    const auto first = reader.read({ notUs, {}, false }, settleSeconds);
    const auto again = reader.read({ notUs, {}, false }, settleSeconds);
    ASSERT_TRUE(first.reading && again.reading);
    EXPECT_FALSE(first.reading->monitors.at(0).name.empty());
    EXPECT_EQ(again.reading->monitors.at(0), first.reading->monitors.at(0));

    app::SnapshotInputs inputs;
    // The snapshot must be told the same pid as the read, or it would take the window for one of
    // ours.
    inputs.ownPid = notUs;
    const auto snapshot = WindowSnapshot::take(reading, inputs);
    ASSERT_TRUE(tracked(snapshot, id));
    EXPECT_TRUE(snapshot.windows.front().holdsSnow);
    EXPECT_EQ(snapshot.windows.front().id, id) << "the newest window is frontmost";
}

TEST_F(X11DesktopTest, MovedWindowIsReadAtItsNewPlaceAndClosedOneIsGone)
{
    const auto id = open(100, 200, 400, 300);
    ASSERT_EQ(session->run("xdotool windowmove " + std::to_string(id) + " 300 250"), 0);
    // Polled, as the tool returns before the window manager has moved the frame.
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            const auto reading = read();
            const DesktopWindow* window = find(reading, id);
            return window && window->frame.x == 300 && window->frame.y == 250;
        },
        settleSeconds));
    session->closeWindow(id);
    // The window is closed already, so TearDown must not try it again.
    opened.clear();
    EXPECT_TRUE(readUntil(id, false));
}

// The program keeps one reader, which asks only for what the server's events say has changed: whatever
// happens to a window, its next read sees what a new reader sees.
TEST_F(X11DesktopTest, KeptReaderSeesEachChangeOnItsNextRead)
{
    // The steps that send the window away need a second workspace.
    ASSERT_EQ(session->run("wmctrl -n 2"), 0);
    const auto id = open(100, 200, 400, 300);
    const auto other = open(150, 250, 300, 200);
    const std::string target = std::to_string(id);
    X11DesktopReader kept(session->display());
    // The first read comes before any change. From here on the kept reader has something to
    // remember, and a change it fails to notice shows up as an old value.
    ASSERT_TRUE(kept.read({ notUs, {}, false }, settleSeconds).reading);
    std::uint32_t dock = 0;

    const auto at = [&](const DesktopReading& r) { return find(r, id); };
    // Readings list the topmost window first, so a smaller place is higher up. A window that is
    // not there gets the size of the list, below all others.
    const auto place = [](const DesktopReading& r, std::uint32_t window) {
        for (std::size_t i = 0; i < r.windows.size(); ++i)
            if (r.windows[i].id == window)
                return i;
        return r.windows.size();
    };
    // There is one monitor here, so the first entry is the one wanted. Without an entry, nothing
    // is kept free.
    const auto bottomReserved = [](const DesktopReading& r) {
        return r.dock.bottomReserved.empty() ? 0.0 : r.dock.bottomReserved.begin()->second;
    };
    // The check in made is only put to new readers. Asking the kept reader would use up the very
    // read that is to be compared.
    struct Step {
        const char* change;
        std::function<void()> make;
        std::function<bool(const DesktopReading&)> made; // as a new reader sees it
    };
    // The steps build on each other: each starts from what the one before left behind, so their
    // order matters. The window is raised only after it was lowered, for example, and is shown on
    // the second workspace only after it was sent there.
    const Step steps[] = {
        { "moved", [&] { session->run("xdotool windowmove " + target + " 300 250"); },
            [&](const DesktopReading& r) {
                return at(r) && at(r)->frame.x == 300 && at(r)->frame.y == 250;
            } },
        { "resized", [&] { session->run("xdotool windowsize " + target + " 500 350"); },
            [&](const DesktopReading& r) { return at(r) && at(r)->frame.width > 500; } },
        { "lowered under another", [&] { session->run("wmctrl -i -a " + hex(other)); },
            [&](const DesktopReading& r) { return place(r, other) < place(r, id); } },
        { "raised again", [&] { session->run("wmctrl -i -a " + hex(id)); },
            [&](const DesktopReading& r) { return place(r, id) < place(r, other); } },
        { "kept above", [&] { session->run("wmctrl -i -r " + hex(id) + " -b add,above"); },
            [&](const DesktopReading& r) { return at(r) && at(r)->layer == WindowLayer::floating; } },
        { "full screen", [&] { session->run("wmctrl -i -r " + hex(id) + " -b add,fullscreen"); },
            [&](const DesktopReading& r) {
                // The flag alone is not enough, as the window manager drops the decorations a
                // little later. The frame must fill the whole screen before the readers are
                // compared.
                return at(r) && at(r)->fullScreen && at(r)->frame == DesktopRect { 0, 0, 1440, 900 };
            } },
        { "back from full screen",
            [&] { session->run("wmctrl -i -r " + hex(id) + " -b remove,fullscreen,above"); },
            [&](const DesktopReading& r) {
                // The flag, the layer and the size may change at different moments, so all three
                // are waited for. A width under 1440 shows that the window has its earlier size
                // back.
                return at(r) && !at(r)->fullScreen && at(r)->layer == WindowLayer::normal
                    && at(r)->frame.width < 1440;
            } },
        { "typed a utility window",
            [&] { session->setAtoms(id, "_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_UTILITY" }); },
            [&](const DesktopReading& r) { return at(r) && at(r)->layer == WindowLayer::floating; } },
        { "made translucent",
            [&] { session->setProperty(id, "_NET_WM_WINDOW_OPACITY", "CARDINAL", { 0x80000000u }); },
            [&](const DesktopReading& r) { return at(r) && at(r)->alpha; } },
        { "sent to the other workspace", [&] { session->run("wmctrl -i -r " + hex(id) + " -t 1"); },
            [&](const DesktopReading& r) { return !at(r); } },
        { "its workspace shown", [&] { session->run("wmctrl -s 1"); },
            [&](const DesktopReading& r) { return at(r) != nullptr; } },
        { "the first workspace shown", [&] { session->run("wmctrl -s 0"); },
            [&](const DesktopReading& r) { return !at(r); } },
        { "brought back", [&] { session->run("wmctrl -i -r " + hex(id) + " -t 0"); },
            [&](const DesktopReading& r) { return at(r) != nullptr; } },
        { "minimised", [&] { session->run("xdotool windowminimize " + target); },
            [&](const DesktopReading& r) { return !at(r); } },
        { "shown again", [&] { session->run("wmctrl -i -a " + hex(id)); },
            [&](const DesktopReading& r) { return at(r) != nullptr; } },
        { "framed anew by a restarted window manager", [&] { ASSERT_TRUE(session->restartWindowManager()); },
            [&](const DesktopReading& r) { return at(r) && session->parentOf(session->parentOf(id)) != 0; } },
        { "moved in its new frame", [&] { session->run("xdotool windowmove " + target + " 200 150"); },
            [&](const DesktopReading& r) {
                return at(r) && at(r)->frame.x == 200 && at(r)->frame.y == 150;
            } },
        { "a dock opened",
            [&] {
                // The dock is 48 high and sits at the bottom of a screen of 900, so it starts at
                // 852. The last number is the height it keeps free.
                dock = session->openDock(300, 900 - 48, 800, 48, 48);
                opened.push_back(dock);
            },
            [&](const DesktopReading& r) { return find(r, dock) && bottomReserved(r) == 48; } },
        { "the dock keeps more free",
            [&] {
                // The first four numbers are the space kept at the left, right, top and bottom, so
                // this raises the bottom from 48 to 52. The last two say where along the bottom
                // edge it applies: from 300 to 1099, which are the 800 columns of the dock.
                session->setProperty(
                    dock, "_NET_WM_STRUT_PARTIAL", "CARDINAL", { 0, 0, 0, 52, 0, 0, 0, 0, 0, 0, 300, 1099 });
            },
            [&](const DesktopReading& r) { return bottomReserved(r) == 52; } },
        { "closed",
            [&] {
                session->closeWindow(id);
                std::erase(opened, id);
            },
            [&](const DesktopReading& r) { return !at(r); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        // A new reader must see the change first. Compared too early, both readers could agree on
        // the old state and the step would prove nothing.
        ASSERT_TRUE(testing::waitUntil([&] { return step.made(read()); }, settleSeconds)) << text(read());
        expectSameAsNewReader(kept);
    }
}

// A window put in a new frame again and again while it is read, as a restarting window manager or one
// that frames a window anew when its decorations change does: every reading has it at its place, for a
// kept reader and a new one alike, even when the frame it was found in has gone by the next round.
TEST_F(X11DesktopTest, WindowIsReadWhileItsFrameIsReplaced)
{
    // A connection of the test's own, so that the frames can be replaced from another thread
    // without touching the session's connection.
    xcb_connection_t* c = xcb_connect(session->display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The frames are this test's own (override-redirect): openbox leaves them and the window alone.
    const auto frame = [c, screen] {
        const xcb_window_t id = xcb_generate_id(c);
        // The server takes the values in the order of their mask bits, so the back pixel comes
        // before override-redirect.
        const std::uint32_t values[] = { screen->black_pixel, 1 };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 100, 200, 400, 300, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
            values);
        xcb_map_window(c, id);
        return id;
    };
    // The server handles the requests of a connection in order, so once this reply has come, all
    // earlier requests are done. The reply itself is not needed, but it was allocated and must be
    // freed.
    const auto sync = [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    xcb_window_t outer = frame();
    const xcb_window_t client = xcb_generate_id(c);
    // Placed at 0, 0 inside a frame of the same size at 100, 200, the window has the same place on
    // the screen in every frame.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, client, outer, 0, 0, 400, 300, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, client);
    sync();
    // The window manager does not manage this window and will not list it, so the test puts it on
    // the list the reader goes by.
    session->setProperty(screen->root, "_NET_CLIENT_LIST_STACKING", "WINDOW", { client });
    const DesktopRect place { 100, 200, 400, 300 };
    ASSERT_TRUE(testing::waitUntil([&] { return find(read(), client) != nullptr; }, settleSeconds));

    // Until the join below, this thread alone uses the connection and outer; the readers in the
    // main thread have connections of their own.
    std::jthread reframer([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            const xcb_window_t next = frame();
            xcb_reparent_window(c, client, next, 0, 0);
            // The old frame goes only after the window has left it, because destroying a frame
            // destroys the windows inside it. The exchange keeps the new frame as outer and hands
            // back the old one.
            xcb_destroy_window(c, std::exchange(outer, next));
            // Waits until the server has done this round, so that requests do not pile up ahead of
            // it.
            sync();
        }
    });
    X11DesktopReader kept(session->display());
    int missed = 0;
    std::string lastMiss;
    // A reading that falls between two replacements proves little, so there are many: 100 rounds
    // with two readers make 200 readings.
    for (int i = 0; i < 100; ++i) {
        X11DesktopReader fresh(session->display());
        for (X11DesktopReader* reader : { &kept, &fresh }) {
            const auto answer = reader->read({ notUs, {}, false }, settleSeconds);
            const DesktopWindow* window = answer.reading ? find(*answer.reading, client) : nullptr;
            if (window && window->frame == place)
                continue;
            // Misses are counted instead of ending the test, so the report says how many there
            // were. A failed read, an absent window and a wrong place all count.
            ++missed;
            lastMiss = answer.reading ? text(*answer.reading) : answer.error;
        }
    }
    reframer.request_stop();
    // Joined here and not left to the destructor, which would run only after the connection below
    // is closed.
    reframer.join();
    EXPECT_EQ(missed, 0) << "last: " << lastMiss;
    // This destroys the client window as well, as it is inside the last frame.
    xcb_destroy_window(c, outer);
    xcb_disconnect(c);
}

TEST_F(X11DesktopTest, MinimisedWindowDisappears)
{
    const auto id = open(100, 200, 400, 300);
    // The window must be there to begin with, or its absence later would say nothing about
    // minimising.
    ASSERT_TRUE(find(read(), id));
    ASSERT_EQ(session->run("xdotool windowminimize " + std::to_string(id)), 0);
    EXPECT_TRUE(readUntil(id, false));
    session->run("wmctrl -i -a " + hex(id));
    EXPECT_TRUE(readUntil(id, true));
}

TEST_F(X11DesktopTest, FivePercentOpacityIsSkipped)
{
    const auto id = open(100, 200, 400, 300);
    // Opacity is a 32-bit number where 4294967295 is opaque. 5% of that is 214748364.75, and
    // cutting off the fraction moves the result far less than the 1e-6 allowed below.
    ASSERT_EQ(session->run("xprop -id " + hex(id)
                  + " -f _NET_WM_WINDOW_OPACITY 32c -set _NET_WM_WINDOW_OPACITY 214748364"),
        0);
    DesktopReading reading;
    // The result of the wait is not used: if it runs out, the checks below fail on the last
    // reading.
    testing::waitUntil(
        [&] {
            reading = read();
            const DesktopWindow* window = find(reading, id);
            return window && window->alpha;
        },
        settleSeconds);
    const DesktopWindow* window = find(reading, id);
    ASSERT_TRUE(window && window->alpha);
    EXPECT_NEAR(*window->alpha, 0.05, 1e-6);
    app::SnapshotInputs inputs;
    inputs.ownPid = notUs;
    // The reading has the window with its alpha; it is the snapshot that leaves out a window this
    // faint.
    EXPECT_FALSE(tracked(WindowSnapshot::take(reading, inputs), id));
}

TEST_F(X11DesktopTest, WindowOnAnotherWorkspaceIsAbsent)
{
    ASSERT_EQ(session->run("wmctrl -n 2"), 0);
    const auto id = open(100, 200, 400, 300);
    ASSERT_TRUE(find(read(), id));
    ASSERT_EQ(session->run("wmctrl -i -r " + hex(id) + " -t 1"), 0);
    EXPECT_TRUE(readUntil(id, false));
    // Once its own workspace is shown the window is there again, so it was left out for its
    // workspace and not lost.
    ASSERT_EQ(session->run("wmctrl -s 1"), 0);
    EXPECT_TRUE(readUntil(id, true));
}

TEST_F(X11DesktopTest, FullScreenMarksItsMonitor)
{
    const auto id = open(100, 200, 400, 300);
    // The last field asks for full screen by monitor. The monitor is then listed even when nothing
    // covers it, with false as its value.
    auto reading = read({ notUs, {}, true });
    ASSERT_TRUE(reading.fullScreenByMonitor);
    const std::uint32_t monitor = reading.monitors.at(0).id;
    EXPECT_FALSE(reading.fullScreenByMonitor->at(monitor));

    ASSERT_EQ(session->run("wmctrl -i -r " + hex(id) + " -b add,fullscreen"), 0);
    // The window manager drops the decorations a moment after the state changes.
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            reading = read({ notUs, {}, true });
            const DesktopWindow* window = find(reading, id);
            return window && window->frame == DesktopRect { 0, 0, 1440, 900 } && window->fullScreen;
        },
        settleSeconds));
    ASSERT_TRUE(reading.fullScreenByMonitor);
    EXPECT_TRUE(reading.fullScreenByMonitor->at(monitor));
    // Full screen is told by its own flag and does not lift the window to a higher layer.
    EXPECT_EQ(find(reading, id)->layer, WindowLayer::normal);
    // Measured from the geometry as well.
    app::SnapshotInputs inputs;
    inputs.ownPid = notUs;
    // These lists come from the snapshot, so they check that its rules and the reader's own answer
    // agree on the monitor.
    const auto snapshot = WindowSnapshot::take(reading, inputs);
    EXPECT_EQ(snapshot.fullScreenDisplays, (std::vector<std::uint32_t> { monitor }));
    EXPECT_EQ(snapshot.coveringDisplays, (std::vector<std::uint32_t> { monitor }));
    // Not asked, not answered.
    EXPECT_FALSE(read().fullScreenByMonitor);
}

TEST_F(X11DesktopTest, WindowTypesGiveLayers)
{
    struct Case {
        std::vector<std::string> types;
        int layer; // below the normal layer: not listed at all
    };
    // A window may name several types, and the first one known counts: normal before utility gives
    // the normal layer, while the KDE type is passed over and toolbar decides. The number in the
    // desktop case is only compared with WindowLayer::below, to say that the window must not be
    // listed.
    const Case cases[] = {
        { { "_NET_WM_WINDOW_TYPE_UTILITY" }, WindowLayer::floating },
        { { "_NET_WM_WINDOW_TYPE_NOTIFICATION" }, WindowLayer::notification },
        { { "_NET_WM_WINDOW_TYPE_DOCK" }, WindowLayer::dock },
        { { "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_UTILITY" }, WindowLayer::normal },
        { { "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_TOOLBAR" }, WindowLayer::floating },
        { { "_NET_WM_WINDOW_TYPE_DESKTOP" }, -100 },
    };
    // One window goes through all the cases, so each starts with the type of the case before.
    const auto id = open(100, 200, 400, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types.back());
        session->setAtoms(id, "_NET_WM_WINDOW_TYPE", c.types);
        // The window manager may take the window off its list and back while it reads the new type.
        DesktopReading reading;
        testing::waitUntil(
            [&] {
                reading = read();
                const DesktopWindow* seen = find(reading, id);
                // The wait asks for the exact layer, because the one from the case before may
                // still be read for a moment.
                return c.layer < WindowLayer::below ? seen == nullptr
                                                    : seen != nullptr && seen->layer == c.layer;
            },
            settleSeconds);
        const DesktopWindow* window = find(reading, id);
        if (c.layer < WindowLayer::below) {
            EXPECT_FALSE(window);
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_EQ(window->layer, c.layer);
    }
}

TEST_F(X11DesktopTest, OwnOverlayWindowsNeverAppear)
{
    const auto overlay = open(0, 0, 1440, 900);
    const auto aurora = open(0, 0, 1440, 900);
    const auto settings = open(200, 200, 500, 400);
    ASSERT_EQ(session->run("wmctrl -i -r " + hex(overlay) + " -b add,above"), 0);
    ASSERT_EQ(session->run("wmctrl -i -r " + hex(aurora) + " -b add,below"), 0);
    // Here the reads are made as this process, with the three windows named as its own, unlike the
    // other tests.
    const DesktopReadRequest ours { ::getpid(), { overlay, aurora, settings }, false };
    DesktopReading reading;
    testing::waitUntil(
        [&] {
            reading = read(ours);
            const DesktopWindow* a = find(reading, overlay);
            const DesktopWindow* b = find(reading, aurora);
            // Both must be listed on their layers first. If they were absent from the reading,
            // their absence from the snapshot would prove nothing.
            return a && b && a->layer == WindowLayer::floating && b->layer == WindowLayer::below;
        },
        settleSeconds);
    app::SnapshotInputs inputs;
    inputs.ownPid = ::getpid();
    const auto snapshot = WindowSnapshot::take(reading, inputs);
    EXPECT_FALSE(tracked(snapshot, overlay));
    EXPECT_FALSE(tracked(snapshot, aurora));
    EXPECT_TRUE(tracked(snapshot, settings)) << "an own normal window is like any other";
    // A second snapshot of the same reading, now with an inset for the settings window, on which
    // no snow may lie.
    inputs.insets = { { settings, 14.0 } };
    const auto inset = WindowSnapshot::take(reading, inputs);
    for (const auto& w : inset.windows) {
        if (w.id == settings) {
            EXPECT_FALSE(w.holdsSnow);
        }
    }
}

TEST_F(X11DesktopTest, DockAtTheBottomWithItsStrut)
{
    const auto dock = session->openDock(300, 900 - 48, 800, 48, 48);
    ASSERT_NE(dock, 0u);
    opened.push_back(dock);
    // Mapped is not yet listed: the window manager adds the dock to its client list in its own time.
    DesktopReading reading;
    // A timeout is not checked here; the window check below reports it.
    testing::waitUntil(
        [&] {
            reading = read();
            return find(reading, dock) != nullptr;
        },
        settleSeconds);
    const DesktopWindow* window = find(reading, dock);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->layer, WindowLayer::dock);
    const std::uint32_t monitor = reading.monitors.at(0).id;
    ASSERT_EQ(reading.dock.bottomDocks.count(monitor), 1u);
    // The dock's place and the space it keeps free are reported apart. They are both 48 high here,
    // but the strut may differ from the window, as when a dock keeps 52.
    EXPECT_EQ(reading.dock.bottomDocks.at(monitor), (DesktopRect { 300, 852, 800, 48 }));
    EXPECT_EQ(reading.dock.bottomReserved.at(monitor), 48);
    EXPECT_EQ(reading.dock.orientation, "bottom");

    // Through the worker and the dock rules.
    X11Desktop desktop(session->display());
    // The desktop reads on a worker, so this only starts the read, and the answer has to be
    // collected before the dock rules can use it.
    ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, monotonicSeconds()));
    auto answer = awaitAnswer(desktop);
    ASSERT_TRUE(answer && answer->reading) << (answer ? answer->error : "no answer");
    const auto screen = app::DockGeometry::dockScreen(desktop, monitor, { 0, 0, 1440, 900 }, 1);
    app::DockMagnifier magnifier;
    // The rectangle the desktop reports goes through the same rules the program uses. It should
    // come out where the dock window is, with its top at 852.
    const auto measured = app::DockGeometry::measuredDockRect(screen,
        app::DockGeometry::sourceDockRect(desktop, monitor, 1), desktop.preferences(), {}, 0, magnifier);
    ASSERT_EQ(measured.kind, app::DockReading::Kind::rect);
    EXPECT_EQ(measured.rect.x, 300);
    EXPECT_EQ(measured.rect.y, 852);
    EXPECT_EQ(measured.rect.height, 48);
}

TEST_F(X11DesktopTest, NoDockMeansNone)
{
    // This relies on the earlier tests having closed their docks, as the desktop is shared.
    X11Desktop desktop(session->display());
    ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, monotonicSeconds()));
    auto answer = awaitAnswer(desktop);
    ASSERT_TRUE(answer && answer->reading);
    const std::uint32_t monitor = answer->reading->monitors.at(0).id;
    EXPECT_FALSE(desktop.dockRect(monitor));
    const auto screen = app::DockGeometry::dockScreen(desktop, monitor, { 0, 0, 1440, 900 }, 1);
    app::DockMagnifier magnifier;
    EXPECT_EQ(
        app::DockGeometry::measuredDockRect(screen, std::nullopt, desktop.preferences(), {}, 0, magnifier)
            .kind,
        app::DockReading::Kind::none);
}

TEST_F(X11DesktopTest, HungServerGivesNoAnswerAndReadingResumes)
{
    X11Desktop desktop(session->display(), 1.0);
    // Connect first, so that only the read itself meets the hung server. A busy machine may need a retry.
    std::optional<DesktopAnswer> answer;
    // The times are the test's own and not the clock's: 0, 10, 20 and so on, far enough apart that
    // no try is refused on account of the one before. The loop ends with the first reading.
    for (int attempt = 0; attempt < 5 && !(answer && answer->reading); ++attempt) {
        ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, attempt * 10.0));
        answer = awaitAnswer(desktop);
    }
    ASSERT_TRUE(answer && answer->reading);

    // While one client has grabbed the server, it answers no other, so the read runs into the
    // limit of one second given above.
    session->grabServer(true);
    ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, 100));
    EXPECT_FALSE(desktop.startRead({ notUs, {}, false }, 100.1)) << "one read at a time";
    answer = awaitAnswer(desktop);
    // Let go before the answer is checked, so that a failed check does not leave the shared server
    // grabbed for the next test.
    session->grabServer(false);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->reading);
    EXPECT_FALSE(answer->error.empty());
    // The failed read must no longer count as running, or it would block the next one.
    EXPECT_FALSE(desktop.readInFlight());

    // Reading resumes; a read that meets a busy machine within its second is tried again.
    answer.reset();
    for (int attempt = 0; attempt < 5 && !(answer && answer->reading); ++attempt) {
        ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, 200 + attempt * 10.0));
        answer = awaitAnswer(desktop);
    }
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->reading) << answer->error;
}

TEST_F(X11DesktopTest, ReadStuckConnectingIsAbandonedAndTrackingGoesOn)
{
    // A grabbed server does not even take new connections: the worker waits in the handshake.
    session->grabServer(true);
    X11Desktop desktop(session->display(), settleSeconds); // held up by the grab alone, not by a busy machine
    ASSERT_TRUE(desktop.startRead({ notUs, {}, false }, 0));
    // Gives the worker time to get into the handshake, so that it is really stuck when the next
    // reads are asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(desktop.takeAnswer());
    // The read began at 0 by the test's own times. At 1.9 it still blocks a new one; at 2.0 it is
    // given up and the new one starts, without two real seconds passing.
    EXPECT_FALSE(desktop.startRead({ notUs, {}, false }, 1.9));
    EXPECT_TRUE(desktop.startRead({ notUs, {}, false }, 2.0)) << "the stuck read is abandoned after 2 s";
    session->grabServer(false);
    // The server is free again, so the second read can finish, and its answer is the one expected
    // here.
    const auto answer = awaitAnswer(desktop);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->reading) << answer->error;
    EXPECT_FALSE(desktop.readInFlight());
}

TEST_F(X11DesktopTest, XtermIsReadWithItsOwnerPid)
{
    // The size is in characters, 80 by 24, and the place is 50, 60 in pixels.
    const pid_t xterm = session->spawn({ "xterm", "-geometry", "80x24+50+60" });
    ASSERT_NE(xterm, 0);
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            for (const auto& w : read().windows) {
                // The windows of the other tests belong to this process, so only a program of its
                // own can show that the pid is read from the window. A width over 100 makes sure
                // that it is the terminal at its proper size.
                if (w.ownerPid == xterm && w.layer == WindowLayer::normal && w.frame.width > 100)
                    return true;
            }
            return false;
        },
        settleSeconds));
}

} // namespace
} // namespace kelvara::platform::x11
