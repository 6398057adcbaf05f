// The cost of one desktop read with 50 windows open, on a private Xvfb desktop with openbox and xcompmgr.
#include "Kelvara/Overlay/WindowSnapshot.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11DesktopReader.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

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

// Seconds of CPU the process has used, from /proc (10 ms steps: meaningful over many reads).
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i >= 14)
            ticks += std::stod(field); // utime, stime
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// The X server's CPU per read, beside the reader's own.
class ServerCost {
public:
    explicit ServerCost(const testing::DesktopSession& session)
        : pid_(session.serverPid())
        , start_(cpuSeconds(pid_))
    {
    }
    void report(benchmark::State& state) const
    {
        state.counters["server_us"]
            = benchmark::Counter((cpuSeconds(pid_) - start_) * 1e6, benchmark::Counter::kAvgIterations);
    }

private:
    pid_t pid_;
    double start_;
};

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
    const ServerCost server(*session);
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
    server.report(state);
    state.counters["windows"] = static_cast<double>(windows);
}

// One read on the calling thread: the stacking list, monitors, and every window's geometry and properties.
void BM_ReadDesktop50Windows(benchmark::State& state)
{
    readEach(state, Reader::kept, {});
}
BENCHMARK(BM_ReadDesktop50Windows)->Unit(benchmark::kMicrosecond);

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

// The first read of a new reader: connecting, naming the atoms and reading every window.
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
