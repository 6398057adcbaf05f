// The cost of one desktop read with 50 windows open, on a private Xvfb desktop with openbox and xcompmgr.
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11DesktopReader.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace kelvara;

constexpr int windowCount = 50;

testing::DesktopSession* desktop(benchmark::State& state)
{
    static std::string whyNot;
    static std::unique_ptr<testing::DesktopSession> session = [] {
        auto started = testing::DesktopSession::start(whyNot);
        for (int i = 0; started && i < windowCount; ++i)
            started->openWindow(20 + (i % 10) * 130, 40 + (i / 10) * 150, 120, 90);
        return started;
    }();
    if (!session)
        state.SkipWithError(("no X desktop: " + whyNot).c_str());
    return session.get();
}

// One read on the calling thread: the stacking list, monitors, and every window's geometry and properties.
void BM_ReadDesktop50Windows(benchmark::State& state)
{
    auto* session = desktop(state);
    if (!session)
        return;
    platform::x11::X11DesktopReader reader(session->display());
    const platform::DesktopReadRequest request { 1, {}, true };
    std::size_t windows = 0;
    for (auto _ : state) {
        auto answer = reader.read(request, 2.0);
        if (!answer.reading) {
            state.SkipWithError(answer.error.c_str());
            return;
        }
        windows = answer.reading->windows.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["windows"] = static_cast<double>(windows);
}
BENCHMARK(BM_ReadDesktop50Windows)->Unit(benchmark::kMicrosecond);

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
