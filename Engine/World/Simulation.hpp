#pragma once

#include "Engine/Christmas/BellState.hpp"
#include "Engine/Christmas/Santa.hpp"
#include "Engine/Christmas/SantaState.hpp"
#include "Engine/Christmas/TreeState.hpp"
#include "Engine/Core/EngineInfo.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Fox/FoxState.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Engine/World/Effect.hpp"
#include "Engine/World/Particles.hpp"
#include "Engine/World/Pile.hpp"
#include "Engine/World/PileView.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Engine/World/SurfaceBuilder.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Engine/World/WindowRect.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace kelvara {

class Aurora;
class Fireflies;
class Fireworks;
class Leaves;
class Rain;
class Sakura;
class Starfall;
struct FireworksInputs;
struct FirefliesInputs;
struct FoliageInputs;
struct RainInputs;
struct StarfallInputs;
struct WorldWeathers;

struct PointerSample {
    double time = 0;
    double x = 0;
    double y = 0;
};

// The whole platform-free world of one screen, stepped in fixed 1/60-s steps.
// Points with the origin at the top-left and y down, seconds, points per second. Ids are uint32.
// Everything moving is held by value and referred to by id; piles are shared with the visible-pile list
// and their snow with the application's SnowStore. Single-threaded.
class Simulation final {
public:
    static constexpr double fixedStep = EngineInfo::fixedStep;
    static constexpr double longestFrame = 0.1;
    static constexpr int baseParticleLimit = 1500;
    static constexpr double windowPileBaseCap = 30;
    static constexpr double referenceWidth = 1470;
    static constexpr double referenceHeight = 956;
    static constexpr double referenceArea = 1405320; // 1470 × 956
    static constexpr double heavyGustiness = 1.3;
    static constexpr double blizzardFallFactor = 1.4;
    static constexpr double clearMeltRate = 3; // pt/s of window snow melting under keepWindowsClear
    static constexpr double leastGrabDepth = 3;
    static constexpr std::size_t maxBalls = 33;

    Simulation(int particleLimit, int particleStorage, std::shared_ptr<Effect> effect,
        std::shared_ptr<SnowStore> snowStore, double width, double height, double topInset);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // The per-layer storage the application gives a screen: 3000 × areaScale, rounded up.
    static int particleStorageFor(double width, double height);

    // ---- Clock and screen
    double time = 0;
    double accumulator = 0;
    double width = 0;
    double height = 0;
    double topInset = 0;

    // ---- Falling snow
    ParticleLayers layers;
    std::shared_ptr<Effect> effect; // settable; replacing it changes nothing else
    std::shared_ptr<WindowMask> windowMask;

    // ---- Weather settings
    double windSlider = 0.12; // −1...1, negative blows left
    double amount = 0.7;
    double spawnScale = 1;
    double speed = 1;
    bool isSnowing = true;
    bool keepWindowsClear = false;
    bool snowPlayMelts = false;
    bool heavySnow = false;
    bool blizzard = false;
    bool reduceMotion = false;
    double cornerInset = 8;
    double cornerRadius = 18;
    double flingSpeed = 360;
    double flingRange = 600;
    double flingPeriod = 0.1;
    bool bottomDrift = true;
    double bottomDriftMelt = 0.03; // pt/s
    double ploughSpeed = 50;
    double ploughReach = 12;
    double pushMinSpeed = 15;

    // Settings whose writing does work.
    double maxPileHeight() const { return maxPileHeight_; }
    void setMaxPileHeight(double value);
    double bottomDriftMaxHeight() const { return bottomDriftMaxHeight_; }
    void setBottomDriftMaxHeight(double value);
    bool piling() const { return piling_; }
    void setPiling(bool value);
    bool residentFox() const { return residentFox_; }
    void setResidentFox(bool value);
    SecondsRange santaDelaySeconds() const { return santaDelaySeconds_; }
    void setSantaDelaySeconds(SecondsRange value);
    int particleLimit() const { return layers.cap; }
    void setParticleLimit(int value);

    // ---- Weather state
    double wind = 0;
    double blizzardSurge = 0;
    double fogLevel = 0;
    double fogDrift = 0;

    // ---- Pointer
    double pointerX = 0;
    double pointerY = 0;
    bool hasPointer = false;
    double pointerVX = 0;
    double pointerVY = 0;
    std::array<PointerSample, 16> pointerHistory {};
    int pointerHistoryNext = 0;
    int pointerHistoryCount = 0;
    double pointerClock = 0;
    double trackDistance = 0;

    // ---- Windows and piles
    std::map<std::uint32_t, std::shared_ptr<Pile>> piles; // window piles and the Dock's, by ascending id
    std::shared_ptr<Pile> ground;
    std::vector<std::shared_ptr<Pile>> visiblePiles;
    std::vector<PileHitBox> hitBoxes;
    std::shared_ptr<SnowStore> snowStore;
    std::vector<WindowRect> lastWindows;
    std::optional<WindowRect> dockBox;
    std::vector<LightEdge> lightEdges;
    double lastForget = 0;
    int pollIndex = 0;
    int lastSeenCount = 0;
    std::vector<std::uint32_t> lastWindowIDs; // kept sorted: a set without per-poll allocation
    std::vector<std::uint32_t> windowIDs;
    std::vector<Span> cutNext;

    // ---- Owned weathers, created with the world and never replaced; include a weather's header to use it
    Fireworks& fireworks();
    const Fireworks& fireworks() const;
    Rain& rain();
    const Rain& rain() const;
    Sakura& sakura();
    const Sakura& sakura() const;
    Leaves& leaves();
    const Leaves& leaves() const;
    Fireflies& fireflies();
    const Fireflies& fireflies() const;
    Starfall& starfall();
    const Starfall& starfall() const;
    Aurora& aurora();
    const Aurora& aurora() const;
    // What each weather reads of this world for one fixed step, as the step builds it.
    FireworksInputs fireworksInputs() const;
    RainInputs rainInputs() const;
    FoliageInputs foliageInputs() const; // the sakura's and the leaves'
    FirefliesInputs firefliesInputs() const;
    StarfallInputs starfallInputs() const;
    // Window hooks: resting petals and leaves follow, fly off or drop with their piles.
    void followPilesWithFoliage();
    void flingFoliage(const Pile& pile, double share, double vx, double vy);
    void dropFoliage(const Pile& pile);

    // ---- Snow play, Christmas and the fox, each feature's state with its rules beside it
    SnowToys toys;
    TreeState treeState;
    BellState bellState;
    SantaState santaState;
    FoxState foxState;

    // ---- The clock
    // Adds the frame's time (cut to 0..0.1 s) and runs the fixed steps it holds; returns how many.
    int advance(double dt);
    // Runs trunc(seconds × 60) steps at once without touching the accumulator. seconds: finite, >= 0.
    void prewarm(double seconds);
    // The part of the accumulator not yet stepped, in [0, 1/60].
    double pendingTime() const;
    // One fixed step of the whole world; only advance and prewarm call it.
    void step();

    // ---- Screen and particles
    void resize(double newWidth, double newHeight, double newTopInset);
    template <typename Body> decltype(auto) withParticles(Depth depth, Body&& body) const
    {
        return std::forward<Body>(body)(std::span<const Particle>(layers[depth].particles));
    }
    void clearParticles() { layers.removeAll(); }
    bool hasNoParticles() const { return layers.count() == 0; }
    void updateWindowMask(std::span<const WindowMask::Rect> windows);

    // ---- Derived scales
    static double heightScaleFor(double height);
    static double windowPileCapFor(double height);
    static double densityScaleFor(double width);
    static double areaScaleFor(double width, double height);
    double heightScale() const { return heightScaleFor(height); }
    double windowPileCap() const { return windowPileCapFor(height); }
    double densityScale() const { return densityScaleFor(width); }
    double areaScale() const { return areaScaleFor(width, height); }
    double pileClearance() const { return 1.5 * maxPileHeight_; }

    // ---- Window sync
    // Applies one poll: builder has just been built from the same front-to-back windows.
    void syncWindows(const SurfaceBuilder& builder, std::span<const WindowRect> windows,
        std::optional<double> pollTime, bool dragging, std::span<const std::uint32_t> fullScreenIDs);
    void layoutGround(std::span<const WindowRect> windows);
    // Decides for every visible window pile whether this world or another screen's settles snow on it.
    void settleSharedPiles();

    // ---- Pile queries
    // The piles as the falling snow and the weathers see them in this step.
    PileView pileView() const;
    // The pile and column a particle moving from prevY to y at x reaches in this step: the highest crossed.
    std::optional<PileHit> pileAt(double x, double y, double prevY);
    // The grabbable snow (at least 3 points deep) under a point.
    std::optional<PileHit> snowAt(double x, double y);
    // The ground for its id, else the window's or the Dock's pile.
    Pile* pile(std::uint32_t id);
    // Removes a pile; a window's snow goes back to the store (parked with keep, else forgotten).
    void removePile(std::uint32_t id, bool keep);

    // ---- Pointer, grab zones and clearing
    void updatePointer(double x, double y, bool gone, double dt);
    void pointerLeft();
    void forEachGrabZone(const std::function<void(double minX, double maxX, double minY, double maxY)>& body);
    void fillPiles();
    void pushSnow(int direction, double x, double y, double dt);
    // Empties every pile and the ground, then resets the snow play resting on them.
    void clearPiles();

    // ---- Santa's gifts
    static constexpr double giftOpeningSeconds = 2.6;
    static constexpr double giftOpenSeconds = 60;
    static constexpr double giftFadeSeconds = 0.6;
    static constexpr double giftHalfWidth = 35;

    void ploughThrough(double x0, double y0, double x, double y);
    EffectContext makeContext(double surge) const;
    void stepWeathers();
    void stepLayers(const EffectContext& context);
    void trimToCap(double dt);
    void meltWindowPiles(double dt);
    void meltGround();
    void releaseWindowPiles();

private:
    double maxPileHeight_ = 18;
    double bottomDriftMaxHeight_ = 22;
    bool piling_ = true;
    bool residentFox_ = false;
    SecondsRange santaDelaySeconds_ { 10800, 14400 };

    std::unique_ptr<WorldWeathers> weathers_;

    // Lets piles' snow name this world as its settler without ever dangling.
    std::shared_ptr<WorldHandle> handle_;
};

} // namespace kelvara
