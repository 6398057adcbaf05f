// The cost of one desktop read with 50 windows open, on a private Xvfb desktop with openbox and xcompmgr.
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11DesktopReader.hpp"
#include "bench/ProcessCpu.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace kelvara;

constexpr int windowCount = 50;

std::vector<std::uint32_t> opened;

testing::DesktopSession* desktop(benchmark::State& state)
{
    static std::string whyNot;
    static std::unique_ptr<testing::DesktopSession> session = [] {
        auto started = testing::DesktopSession::start(whyNot);
        for (int i = 0; started && i < windowCount; ++i)
            opened.push_back(started->openWindow(20 + (i % 10) * 130, 40 + (i / 10) * 150, 120, 90));
        return started;
    }();
    if (!session)
        state.SkipWithError(("no X desktop: " + whyNot).c_str());
    return session.get();
}

// Reads over and over with 50 windows open: on one reader, or on a new one each time (`Reader::fresh`);
// `between` runs untimed before each read.
enum class Reader { kept, fresh };
void readEach(
    benchmark::State& state, Reader kind, const std::function<void(testing::DesktopSession&)>& between)
{
    auto* session = desktop(state);
    if (!session)
        return;
    auto reader = std::make_unique<platform::x11::X11DesktopReader>(session->display());
    // The X server's CPU per read, beside the reader's own.
    const double serverStart = bench::cpuSeconds(session->serverPid());
    std::size_t windows = 0;
    for (auto _ : state) {
        if (between) {
            state.PauseTiming();
            between(*session);
            state.ResumeTiming();
        }
        if (kind == Reader::fresh)
            reader = std::make_unique<platform::x11::X11DesktopReader>(session->display());
        auto answer = reader->read({ 1, {}, true }, 2.0);
        if (!answer.reading) {
            state.SkipWithError(answer.error.c_str());
            return;
        }
        windows = answer.reading->windows.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["server_us"] = benchmark::Counter(
        (bench::cpuSeconds(session->serverPid()) - serverStart) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["windows"] = static_cast<double>(windows);
}

// Another client keeping the server busy as a drawing program does: a full-screen picture put 30 times a
// second, and the compositor drawing the screen again after each. A read waits behind that work.
class DrawingClient {
public:
    explicit DrawingClient(const std::string& display)
        : worker_([this, display] { draw(display); })
    {
    }
    ~DrawingClient()
    {
        stop_ = true;
        worker_.join();
    }
    DrawingClient(const DrawingClient&) = delete;
    DrawingClient& operator=(const DrawingClient&) = delete;

private:
    void draw(const std::string& display)
    {
        constexpr std::uint16_t width = 1440;
        constexpr std::uint16_t height = 900;
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // Over the whole screen, unmanaged, so that the compositor redraws the screen with every frame.
        const xcb_window_t canvas = xcb_generate_id(c);
        const std::uint32_t unmanaged = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, canvas, screen->root, 0, 0, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
        xcb_map_window(c, canvas);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, canvas, 0, nullptr);
        // As many rows as one request may carry.
        const std::size_t rowBytes = std::size_t(width) * 4;
        const auto rows = static_cast<std::uint16_t>(
            std::min<std::size_t>(height, (xcb_get_maximum_request_length(c) * 4 - 64) / rowBytes));
        std::vector<std::uint8_t> pixels(rowBytes * rows, 0x80);
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            for (std::uint16_t y = 0; y < height; y += rows) {
                const auto band = static_cast<std::uint16_t>(std::min<int>(rows, height - y));
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, canvas, gc, width, band, 0,
                    static_cast<std::int16_t>(y), 0, screen->root_depth,
                    static_cast<std::uint32_t>(rowBytes * band), pixels.data());
            }
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
        xcb_disconnect(c);
    }

    std::atomic<bool> stop_ { false };
    std::thread worker_;
};

// Reads on one kept reader of a still desktop: one round (the stacking list, the workspace, the monitors);
// the windows' facts come from what the server's events left standing.
void BM_ReadDesktop50Windows(benchmark::State& state)
{
    readEach(state, Reader::kept, {});
}
BENCHMARK(BM_ReadDesktop50Windows)->Unit(benchmark::kMicrosecond);

// The same read while another client draws full-screen frames (the server's CPU counts its drawing too).
void BM_ReadWhileTheServerDraws(benchmark::State& state)
{
    auto* session = desktop(state);
    if (!session)
        return;
    const DrawingClient drawing(session->display());
    readEach(state, Reader::kept, {});
}
BENCHMARK(BM_ReadWhileTheServerDraws)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The same read when one window has changed since the last (its opacity, set between reads, untimed).
void BM_ReadAfterOneWindowChanged(benchmark::State& state)
{
    std::uint32_t opacity = 0xFFFFFFFFu;
    readEach(state, Reader::kept, [&](testing::DesktopSession& session) {
        opacity ^= 0x10000u;
        session.setProperty(opened.at(7), "_NET_WM_WINDOW_OPACITY", "CARDINAL", { opacity });
    });
}
BENCHMARK(BM_ReadAfterOneWindowChanged)->Unit(benchmark::kMicrosecond);

// The first read of a new reader: connecting, naming the atoms and reading every window (and closing the
// reader before it).
void BM_FirstRead50Windows(benchmark::State& state)
{
    readEach(state, Reader::fresh, {});
}
BENCHMARK(BM_FirstRead50Windows)->Unit(benchmark::kMicrosecond);

// The floor of any read: one request answered by the same server, on a connection of its own.
void BM_BareRoundTrip(benchmark::State& state)
{
    auto* session = desktop(state);
    if (!session)
        return;
    xcb_connection_t* c = xcb_connect(session->display().c_str(), nullptr);
    for (auto _ : state)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMicrosecond);

// A read as the poll does it: handed to the worker, its answer taken back on this thread.
void BM_WorkerRoundTrip50Windows(benchmark::State& state)
{
    auto* session = desktop(state);
    if (!session)
        return;
    platform::x11::X11Desktop worker(session->display());
    const platform::DesktopReadRequest request { 1, {}, false };
    double now = 0;
    for (auto _ : state) {
        now += 1;
        worker.startRead(request, now);
        std::optional<platform::DesktopAnswer> answer;
        while (!(answer = worker.takeAnswer()))
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // as a frame loop would, not spinning
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_WorkerRoundTrip50Windows)->Unit(benchmark::kMicrosecond);

// The snapshot rules over a 50-window reading.
void BM_Snapshot50Windows(benchmark::State& state)
{
    auto* session = desktop(state);
    if (!session)
        return;
    platform::x11::X11DesktopReader reader(session->display());
    const auto answer = reader.read({ 1, {}, true }, 2.0);
    if (!answer.reading) {
        state.SkipWithError(answer.error.c_str());
        return;
    }
    app::SnapshotInputs inputs;
    inputs.ownPid = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(app::WindowSnapshot::take(*answer.reading, inputs));
}
BENCHMARK(BM_Snapshot50Windows)->Unit(benchmark::kMicrosecond);

} // namespace
