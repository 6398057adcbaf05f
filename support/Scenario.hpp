#pragma once

#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Effect.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Engine/World/SurfaceBuilder.hpp"
#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara::scenario {

// A fixed-seed world of one screen: screen size, window rectangles and seconds in, a world out.
// Shared by the tests, the benchmarks and the headless scenario tool.
struct ScenarioDef {
    double width = 1470;
    double height = 956;
    double topInset = 25;
    std::vector<WindowRect> windows; // front to back, in the screen's points
    std::optional<WindowRect> dock; // stands in front of the windows: the Dock is above normal windows
    int particleLimit = Simulation::baseParticleLimit;
    int particleStorage = 0; // 0: sized to the screen as the application does
    std::uint64_t seed = SnowEffect::defaultSeed;
    std::shared_ptr<Effect> effect; // none: a SnowEffect with the seed
    std::shared_ptr<SnowStore> store; // none: a store of the scenario's own
    double frameTime = 1.0 / 60;
    int pollEveryFrames = 6; // about ten polls a second, as the application polls a quiet desktop
};

class Scenario {
public:
    explicit Scenario(ScenarioDef def);

    Simulation& world() { return *world_; }
    const Simulation& world() const { return *world_; }
    SurfaceBuilder& builder() { return builder_; }
    const ScenarioDef& def() const { return def_; }
    long long frames() const { return frames_; }

    // Replaces the window list; it reaches the world at the next poll.
    void setWindows(std::vector<WindowRect> windows);

    // One poll, in the application's order: surfaces, then the window sync, then the window mask.
    void poll(bool dragging = false);

    // Frames of frameTime for the given seconds, polling every pollEveryFrames-th frame before advancing.
    void run(double seconds);

    // Polls once and prewarms as the application does when it makes a screen's view.
    void start(double prewarmSeconds = 12);

private:
    ScenarioDef def_;
    std::shared_ptr<SnowStore> store_;
    std::unique_ptr<Simulation> world_;
    SurfaceBuilder builder_;
    std::vector<WindowRect> list_; // the Dock, then the windows front to back, as handed to the world
    std::vector<WindowMask::Rect> maskRects_;
    std::vector<std::uint32_t> noFullScreen_;
    long long frames_ = 0;
};

// A few overlapping windows on a 1470 × 956 screen, and a Dock along the bottom.
std::vector<WindowRect> sampleWindows();
WindowRect sampleDock();

// n windows cascaded over the screen, front to back.
std::vector<WindowRect> cascadedWindows(int n, double width, double height);

// A hash of the world's state: clock, wind, every particle, every pile's snow and the snow toys, in a fixed
// order.
std::uint64_t stateHash(const Simulation& world);

// What lies on the piles.
struct PileReport {
    std::uint32_t id = 0;
    int columns = 0;
    int spans = 0;
    double totalSnow = 0;
    double deepest = 0;
};
std::vector<PileReport> pileReport(const Simulation& world);

} // namespace kelvara::scenario
