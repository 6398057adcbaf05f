#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Core/WeatherColor.hpp"
#include "Engine/Weathers/FireworksInputs.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvara {

class Fireworks;

// The nine burst patterns, in their stored order.
enum class FireworkShell : std::uint8_t {
    peony = 0,
    chrysanthemum = 1,
    willow = 2,
    palm = 3,
    ring = 4,
    crossette = 5,
    crackle = 6,
    strobe = 7,
    pistil = 8,
};

inline constexpr std::array<FireworkShell, 9> allFireworkShells { FireworkShell::peony,
    FireworkShell::chrysanthemum, FireworkShell::willow, FireworkShell::palm, FireworkShell::ring,
    FireworkShell::crossette, FireworkShell::crackle, FireworkShell::strobe, FireworkShell::pistil };

// One particle of any kind. Points (y down), seconds, points per second.
struct FireworkSpark {
    enum class Kind : std::uint8_t { shell = 0, star = 1, spark = 2, glitter = 3, pop = 4 };

    // White-hot share, cooling share and opacity, for the drawer.
    struct Appearance {
        float hot = 0;
        float ember = 0;
        float alpha = 0;
    };

    Kind kind = Kind::star;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0; // negative rises
    double age = 0;
    double life = 0;
    double damp = 1; // velocity factor per 1/60-s step
    double gravity = 0;
    Rgb color;
    float size = 1;
    double glitter = 0; // chance per step of shedding a speck
    bool strobe = false;
    double split = 0; // age at which a star splits into four; 0 = never
    double crack = 0; // age at which a star crackles; 0 = never
    float seed = 0;
    std::int32_t trailSlot = -1;
    std::int16_t trailMax = 0;
    std::int16_t trailCount = 0;
    std::int16_t trailHead = 0;
    FireworkShell shell = FireworkShell::peony; // what a rising shell bursts into
    std::uint8_t palette = 0; // a rising shell's index into the palettes

    // The i-th stored trail point, 0 the oldest. Out of range (a caller's fault) answers the spark's
    // own position.
    PointF trailPoint(int i, const Fireworks& fireworks) const;
    double progress() const;
    Appearance appearance() const;
};

// The light of one burst.
struct FireworkFlash {
    double x = 0;
    double y = 0;
    Rgb color;
    double age = 0;
    double life = 0;
    double radius = 0;
};

// One slowly spreading smoke cloud of a burst.
struct SmokePuff {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double startRadius = 0;
    double endRadius = 0;
    double strength = 0; // peak opacity
    double age = 0;
    double life = 0;

    double opacity() const;
    double radius() const;
};

// The fireworks of one screen: shells climb from the bottom edge and burst into stars that leave
// trails, shed glitter, split or crackle; every burst adds a flash, sky light and smoke. Launches come
// from the automatic show, a timed show, the launch queue and one-shot launches. Storage is reserved on
// first use and never grows; what does not fit is dropped while the generator still advances.
// Single-threaded; the drawer only reads.
class Fireworks final {
public:
    static constexpr std::uint64_t seed = 0xF12E3011;
    static constexpr std::size_t maxSparks = 5000;
    static constexpr std::size_t maxSecondarySparks = 4200; // shell sparks, glitter and pops stop here
    static constexpr int trailSlots = 1600;
    static constexpr int trailLength = 36;
    static constexpr std::size_t maxFlashes = 24;
    static constexpr std::size_t maxSmoke = 140;
    static constexpr std::size_t maxQueue = 32;
    static constexpr double shellGravity = 360;
    static constexpr double burstSpeed = 35;
    static constexpr double bottomMargin = 60;

    static constexpr Rgb redTint = Rgb::bytes(255, 59, 47);
    static constexpr Rgb greenTint = Rgb::bytes(77, 255, 114);
    static constexpr Rgb blueTint = Rgb::bytes(79, 125, 255);
    static constexpr Rgb purpleTint = Rgb::bytes(180, 92, 255);
    static constexpr Rgb whiteTint = Rgb::bytes(238, 244, 255);
    static constexpr Rgb amberTint = Rgb::bytes(255, 181, 71);
    static constexpr Rgb orangeTint = Rgb::bytes(255, 140, 40);
    static constexpr Rgb goldTint = Rgb::bytes(255, 216, 74);
    static constexpr Rgb pinkTint = Rgb::bytes(255, 111, 181);

    // A colour list of one or two colours.
    struct Palette {
        std::array<Rgb, 2> colors;
        int count = 1;
        std::span<const Rgb> list() const { return { colors.data(), static_cast<std::size_t>(count) }; }
    };
    static constexpr std::size_t paletteCount = 12;
    static const std::array<Palette, paletteCount>& palettes();

    struct ShellWeight {
        FireworkShell shell;
        double weight;
    };
    static const std::array<ShellWeight, 9>& shellWeights();

    // A launch waiting in the queue: due at `at` on the effect's clock, bursting at (x, y).
    struct QueuedLaunch {
        double at = 0;
        double x = 0;
        double y = 0;
    };

    explicit Fireworks(std::uint64_t seedValue = seed)
        : rng(seedValue)
    {
    }

    std::vector<FireworkSpark> sparks; // unordered
    std::vector<FireworkFlash> flashes;
    std::vector<SmokePuff> smoke;
    std::vector<PointF> trailPoints; // slot s owns entries s × 36 ... s × 36 + 35
    std::vector<std::int32_t> freeTrailSlots; // a stack: taken from and returned to the end
    bool storageReady = false;
    std::vector<QueuedLaunch> queue;
    SplitMix64 rng;
    double time = 0;
    double amount = 0.6; // the user's strength, 0.1...1
    bool reduceFlashing = false; // strobe shells become peonies
    double skyIntensity = 0; // 0...1.4
    double showRemaining = 0;
    double nextShell = 0.6;
    double finaleIn = 24;
    double showNextFinale = 0;

    // The automatic show; switching it on prepares the storage and restarts its timers.
    bool autoShow() const { return autoShow_; }
    void setAutoShow(bool value);

    // Reserves everything once: sparks, flashes, smoke, the queue and the trail ring.
    void prepareStorage();
    // Advances by the inputs' dt; the world passes 1/60.
    void step(const FireworksInputs& in);
    // Removes everything alive and queued, keeping the room; the timers and autoShow stay.
    void clear();
    bool isIdle() const;
    int trailSlotsInUse() const;

    // ---- Launches
    // One shell of a random pattern bursting at (x, y), climbing from baseY.
    void launch(double x, double y, double baseY);
    // One shell of a random pattern at a random spot, off the windows the mask shows (none: anywhere).
    void launchRandom(double width, double height, double topInset, const WindowMask* mask = nullptr);
    // A timed show of the given length with salvos every 15 s and a finale 6 s before its end.
    void startShow(double seconds);
    void stopShow() { showRemaining = 0; }
    FireworkShell randomShell();
    Vec2 randomSpot(double width, double height, double topInset, const WindowMask* mask = nullptr);
    void launchShell(FireworkShell shell, double x, double y, double baseY);

    // ---- Bursts and particles
    void burst(FireworkShell shell, std::span<const Rgb> colors, double x, double y);
    bool stepSpark(std::size_t index, double dt, double wind);
    void removeSpark(std::size_t index);
    void addSpark(const FireworkSpark& spark);
    void recordTrail(std::size_t index);
    void sphereBurst(std::span<const Rgb> colors, bool oneColor, double x, double y);
    int randomInt(int lo, int hi);
    std::array<double, 3> randomUnitVector();

private:
    struct StarRecipe;
    void stepLaunches(const FireworksInputs& in);
    void salvo(int count, double gap, const WeatherScreen& screen);
    void singleLaunch(const FireworksInputs& in);
    void sphereStars(int count, double speed, const StarRecipe& recipe, std::span<const Rgb> colors,
        bool cycleColors, double x, double y);
    void ringBurst(std::span<const Rgb> colors, double x, double y);
    void palmBurst(double x, double y);
    void shedShellSparks(const FireworkSpark& shell);
    void shedGlitter(const FireworkSpark& star);
    void splitStar(const FireworkSpark& star);
    void crackStar(const FireworkSpark& star);
    void addSecondary(const FireworkSpark& spark);
    void resetTrailSlots();

    bool autoShow_ = false;
};

} // namespace kelvara
