// One weather view's whole tick at 60 frames per second on the software OpenGL renderer (Mesa
// llvmpipe under a private Xvfb): pointer, fixed steps, the renderer's records and the GPU's work,
// on the design screen (1470 × 956 points) at 1 and 2 pixels per point, with falling snow at the
// default budget and deep snow on a few windows.

#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakePointer.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kelvara;
using namespace kelvara::app;

namespace {

constexpr double screenWidth = 1470;
constexpr double screenHeight = 956;

class BenchWindow final : public ViewWindow {
public:
    platform::DesktopRect frame() const override { return { 0, 0, screenWidth, screenHeight }; }
    double backingScale() const override { return 1; }
    double refreshRate() const override { return 60; }
    void setIgnoresMouseEvents(bool) override { }
    void setCursorShape(CursorShape) override { }
    void setDrawableScale(double) override { }
};

std::vector<TrackedWindow> benchWindows()
{
    std::vector<TrackedWindow> windows;
    for (std::uint32_t i = 0; i < 6; ++i) {
        TrackedWindow window;
        window.id = 100 + i;
        window.frame = { 80.0 + 150 * i, 140.0 + 60 * i, 520, 380 };
        window.holdsSnow = true;
        windows.push_back(window);
    }
    return windows;
}

void BM_WeatherViewTickSoftwareGpu(benchmark::State& state)
{
    GpuContext* context = testing::GpuTestEnvironment::context();
    if (context == nullptr) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const double scale = static_cast<double>(state.range(0));
    GlOffscreenTarget target(
        { static_cast<int>(screenWidth * scale), static_cast<int>(screenHeight * scale) });
    GlCommands gpu(*context, target);
    platform::FakeFrameClock clock;
    platform::FakePointer mouse;
    mouse.moveTo(2000, 2000); // off the screen
    platform::SharedPointer pointer(mouse);
    BenchWindow window;
    WeatherView view(1, std::nullopt, std::make_shared<SnowStore>(),
        platform::DesktopRect { 0, 0, screenWidth, screenHeight }, 24,
        WeatherViewServices { clock, pointer, gpu, ViewDefaults {}, nullptr, nullptr });
    view.moveToWindow(&window);
    const auto windows = benchWindows();
    view.update(windows, false, false, {}, {}, 0, 0);
    view.simulation().fillPiles();
    double timestamp = 1000;
    int frame = 0;
    for (auto _ : state) {
        timestamp += 1.0 / 60.0;
        clock.time = timestamp;
        if (++frame % 6 == 0)
            view.update(windows, false, false, {}, {}, 0, timestamp); // ten polls a second
        view.frame(timestamp);
        gpu.finish();
    }
    state.counters["particles"] = static_cast<double>(view.simulation().layers.count());
}
BENCHMARK(BM_WeatherViewTickSoftwareGpu)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
