/*
 * Builds a simulated world from a definition, drives it frame by frame and sums up the result for
 * comparison. The window list is kept in two prepared forms, one for surfaces and syncing and one
 * for the mask, and a poll hands both to the world. Running alternates such polls with
 * fixed-length advances. The hash and the pile report only read the world, so they can be taken
 * between runs without disturbing it.
 */
#include "support/Scenario.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvara::scenario {

// The parameter has been moved from by the time store_ is set, so everything after reads def_,
// which is declared first and therefore initialised first. The world knows no windows yet when the
// constructor returns; the first poll delivers them.
Scenario::Scenario(ScenarioDef def)
    : def_(std::move(def))
    , store_(def_.store ? def_.store : std::make_shared<SnowStore>())
{
    const int storage = def_.particleStorage > 0 ? def_.particleStorage
                                                 : Simulation::particleStorageFor(def_.width, def_.height);
    auto effect = def_.effect ? def_.effect : std::make_shared<SnowEffect>(def_.seed);
    world_ = std::make_unique<Simulation>(
        def_.particleLimit, storage, std::move(effect), store_, def_.width, def_.height, def_.topInset);
    list_.reserve(128);
    maskRects_.reserve(WindowMask::maxRects);
    // The argument is copied on the way in, so moving it back into def_.windows is not a
    // self-move.
    setWindows(def_.windows);
}

void Scenario::setWindows(std::vector<WindowRect> windows)
{
    def_.windows = std::move(windows);
    list_.clear();
    if (def_.dock)
        list_.push_back(*def_.dock);
    list_.insert(list_.end(), def_.windows.begin(), def_.windows.end());
    maskRects_.clear();
    // The mask covers the windows but not the Dock. Past WindowMask::maxRects the windows furthest
    // back are left out of the mask, though they stay in list_.
    for (const WindowRect& w : def_.windows) {
        if (maskRects_.size() < WindowMask::maxRects)
            maskRects_.push_back(WindowMask::Rect::make(w.x, w.y, w.width, w.height));
    }
}

void Scenario::poll(bool dragging)
{
    Simulation& world = *world_;
    // Both values are read from the world again at each poll, and before build, which works out
    // the surfaces that syncWindows then takes from the builder.
    builder_.cornerInset = world.cornerInset;
    builder_.pileClearance = world.pileClearance();
    builder_.build(list_, world.width, world.height, world.topInset);
    world.syncWindows(builder_, list_, std::nullopt, dragging, noFullScreen_);
    world.updateWindowMask(maskRects_);
}

void Scenario::run(double seconds)
{
    // Rounded, not truncated, because the division can land just below a whole number: 2 seconds
    // at 1/60 must give 120 frames, not 119.
    const auto frameCount = static_cast<long long>(std::llround(seconds / def_.frameTime));
    for (long long i = 0; i < frameCount; ++i) {
        // frames_ lives on between runs, so the rhythm does too: with a poll every 6 frames, a run
        // of 4 polls at frame 0 and the next run first polls at its third frame, number 6. Zero or
        // less turns polling off and keeps the remainder from dividing by zero.
        if (def_.pollEveryFrames > 0 && frames_ % def_.pollEveryFrames == 0)
            poll();
        world_->advance(def_.frameTime);
        ++frames_;
    }
}

// The poll comes first so that the prewarm already has the windows to work with. frames_ is not
// advanced, so a following run starts its own count at 0.
void Scenario::start(double prewarmSeconds)
{
    poll();
    world_->prewarm(prewarmSeconds);
}

std::vector<WindowRect> sampleWindows()
{
    return {
        WindowRect::make(101, 180, 140, 520, 380, true, true),
        WindowRect::make(102, 560, 260, 640, 420, true, true),
        WindowRect::make(103, 90, 420, 380, 300, true, true),
        WindowRect::make(104, 900, 90, 420, 260, true, true),
    };
}

WindowRect sampleDock()
{
    return WindowRect::make(dockWindowID, 420, 890, 630, 62, true, false);
}

std::vector<WindowRect> cascadedWindows(int n, double width, double height)
{
    std::vector<WindowRect> windows;
    // A negative n would become a huge size once cast, so it is raised to 0 and gives an empty
    // list.
    windows.reserve(static_cast<std::size_t>(std::max(n, 0)));
    const double w = std::max(200.0, width * 0.3);
    const double h = std::max(150.0, height * 0.3);
    for (int i = 0; i < n; ++i) {
        // Wraps to the left once the windows run out of room. At width 1470, w is 441 and the span
        // 1029, so window 11 lands at 1107 - 1029 = 78. The floor of 1 keeps fmod from a zero
        // divisor, which would give NaN, on screens no wider than a window.
        const double x = std::fmod(40.0 + 97.0 * i, std::max(1.0, width - w));
        const double y = 60.0 + std::fmod(53.0 * i, std::max(1.0, height - h - 80));
        windows.push_back(WindowRect::make(static_cast<std::uint32_t>(1000 + i), x, y, w, h, true, true));
    }
    return windows;
}

namespace {

struct Fnv {
    std::uint64_t value = 0xCBF29CE484222325ULL;

    void bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001B3ULL;
        }
    }
    // Hashes the raw bits, so the smallest rounding difference changes the result, and 0.0 and
    // -0.0 count as different.
    void number(double v) { bytes(&v, sizeof v); }
    void integer(std::uint64_t v) { bytes(&v, sizeof v); }
};

void hashPile(Fnv& h, const Pile& pile)
{
    h.integer(pile.windowID);
    h.number(pile.originX);
    h.number(pile.edgeY);
    for (const double v : pile.heights())
        h.number(v);
    for (const Span& s : pile.spans) {
        h.number(s.minX);
        h.number(s.maxX);
    }
    // Only the number of settled entries goes in, not their contents.
    h.integer(pile.settled.size());
}

} // namespace

std::uint64_t stateHash(const Simulation& world)
{
    Fnv h;
    h.number(world.time);
    h.number(world.wind);
    h.number(world.fogLevel);
    h.number(world.fogDrift);
    for (const Depth depth : allDepths) {
        world.withParticles(depth, [&h](std::span<const Particle> particles) {
            // The count goes in ahead of the particles, so one that moves from one depth to
            // another changes the hash even if its own numbers stay the same.
            h.integer(particles.size());
            for (const Particle& p : particles) {
                h.number(p.x);
                h.number(p.y);
                h.number(p.vx);
                h.number(p.vy);
                h.number(p.alpha);
            }
        });
    }
    for (const auto& [id, pile] : world.piles)
        hashPile(h, *pile);
    hashPile(h, *world.ground);
    // The snow toys.
    h.integer(world.toys.balls.size());
    for (const Snowball& b : world.toys.balls) {
        h.integer(b.id);
        h.integer(static_cast<std::uint64_t>(b.state));
        h.number(b.x);
        h.number(b.y);
        h.number(b.vx);
        h.number(b.vy);
        h.number(b.radius);
    }
    h.integer(world.toys.snowmen.size());
    for (const Snowman& s : world.toys.snowmen) {
        h.integer(s.id);
        h.integer(static_cast<std::uint64_t>(s.hat));
        h.number(s.age);
    }
    h.integer(world.toys.splats.size());
    for (const Splat& s : world.toys.splats) {
        h.number(s.x());
        h.number(s.y());
        h.number(s.age);
    }
    // The generator's state reveals an extra or missing random draw before it shows in any
    // particle. With another kind of effect the cast gives null and this part is skipped.
    if (const auto* snow = dynamic_cast<const SnowEffect*>(world.effect.get()))
        h.integer(snow->rng.state);
    return h.value;
}

std::vector<PileReport> pileReport(const Simulation& world)
{
    std::vector<PileReport> report;
    const auto add = [&report](const Pile& pile) {
        const auto& heights = pile.heights();
        // max_element returns the end iterator for an empty range, which must not be dereferenced,
        // so a pile without columns reports 0.
        const double deepest = heights.empty() ? 0.0 : *std::max_element(heights.begin(), heights.end());
        report.push_back({ pile.windowID, pile.columnCount(), static_cast<int>(pile.spans.size()),
            pile.totalSnow(), deepest });
    };
    for (const auto& [id, pile] : world.piles)
        add(*pile);
    // The ground is kept apart from the other piles and comes last in the report.
    add(*world.ground);
    return report;
}

} // namespace kelvara::scenario
