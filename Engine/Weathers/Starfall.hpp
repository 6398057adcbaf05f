#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Core/WeatherColor.hpp"
#include "Engine/Weathers/WeatherInputs.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvara {

class WindowMask;
struct WindowRect;

// What the starfall reads of the world for one step.
struct StarfallInputs {
    double dt = 0;
    WeatherScreen screen;
    double rateScale = 1; // the world's spawn scale
    double densityScale = 1; // the world's width's density
    std::span<const WindowRect> windows; // front to back; meteors strike them and they hide stars
    const WindowMask* mask = nullptr; // while it hides anything, meteors pass behind windows
    int windowsVersion = 0; // changes whenever the windows may have; the stars are laid out again
};

// A shooting star. Points (y down), points per second, seconds.
struct Meteor {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double age = 0;
    double life = 0;
    double magnitude = 1; // brightness factor
    bool isFireball = false;
    Rgb tint;
    bool bornOverWindow = false; // still passing over the window it started in
    std::int32_t trainSlot = -1;
    std::int16_t trainCount = 0;

    double progress() const;
    double brightness() const;
    double tailLength() const;
};

struct MeteorSpark {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double age = 0;
    double life = 0;
    double gravity = 0;
    double damp = 1; // velocity factor per step
    Rgb color;
    float size = 1;
    float seed = 0;

    double progress() const;
};

struct MeteorFlash {
    double x = 0;
    double y = 0;
    Rgb color;
    double age = 0;
    double life = 0;
    double radius = 0;
    std::optional<std::uint32_t> windowID; // the window the meteor struck
};

// The glowing trail a fireball leaves behind, held in one slot of the train points.
struct MeteorTrain {
    std::int32_t slot = 0;
    std::int16_t count = 0;
    double age = 0;
    double life = 0;
    double seed = 0; // 0...99

    double opacity() const;
};

struct Star {
    double u = 0; // place in the field, 0...1
    double v = 0;
    double x = 0;
    double y = 0;
    float size = 0; // points
    Rgb tint;
    double base = 0;
    double fast = 0; // twinkle speeds
    double slow = 0;
    double phase = 0;
    double shown = 0; // fades toward 0 over a window
    bool hidden = true; // lies inside a window
    double brightness = 0; // the value to draw
};

// The night sky of one screen: meteors from a radiant beyond the upper right corner, fireballs with
// lingering trails, showers, and a twinkling star field that avoids the windows. Meteors strike windows
// and the ground and burst there. Storage is reserved once; caps drop what does not fit. Single-threaded.
class Starfall final {
public:
    static constexpr std::uint64_t seed = 0x5747F011;
    static constexpr std::size_t maxMeteors = 24;
    static constexpr std::size_t maxSparks = 900;
    static constexpr std::size_t maxFlashes = 16;
    static constexpr std::size_t maxTrains = 8;
    static constexpr int trainLength = 64;
    static constexpr std::size_t starCount = 220;
    static constexpr std::size_t maxQueue = 16;
    static constexpr double sporadicRate = 0.45;
    static constexpr double fireballChance = 0.1;

    static constexpr Rgb whiteTint = Rgb::bytes(244, 248, 255);
    static constexpr Rgb paleGreenTint = Rgb::bytes(200, 255, 216);
    static constexpr Rgb greenTint = Rgb::bytes(140, 255, 190);
    static constexpr Rgb orangeTint = Rgb::bytes(255, 106, 42);

    // Whether a new meteor is a fireball.
    enum class FireballChoice : int { no = 0, yes = 1, byChance = 2 };

    // The screen for which the star field was laid out.
    struct StarLayoutKey {
        double width = 0;
        double height = 0;
        double topInset = 0;
        int poll = -1;
        bool operator==(const StarLayoutKey&) const = default;
    };

    explicit Starfall(std::uint64_t seedValue = seed)
        : rng(seedValue)
    {
    }

    std::vector<Meteor> meteors;
    std::vector<MeteorSpark> sparks;
    std::vector<MeteorFlash> flashes;
    std::vector<MeteorTrain> trains;
    std::vector<Star> stars;
    std::vector<PointF> trainPoints; // slot s owns entries s × 64 ... s × 64 + 63
    std::vector<std::int32_t> freeTrainSlots; // taken from the end
    std::vector<double> queue; // launch times on `time`
    SplitMix64 rng;
    bool storageReady = false;
    double time = 0;
    double nextShower = 25;
    StarLayoutKey starsFor;
    bool starsLit = false;
    double amount = 0.7; // 0.1...1
    bool showStars = true;
    bool reduceMotion = false; // stops the twinkling
    double starLevel = 0; // fade of the whole field, 0...1
    int launched = 0;

    bool isOn() const { return isOn_; }
    // Switching on prepares the storage and times the first shower.
    void setIsOn(bool value);

    void prepareStorage();
    bool isIdle() const;
    void step(const StarfallInputs& in);
    // A meteor from the radiant's direction that passes through (x, y) by at least 60 points.
    void launchMeteor(const StarfallInputs& in, FireballChoice choice, double x, double y);
    // Queues a shower of three to five meteors beginning now.
    void startShower();
    // Empties everything flying and queued; the stars, clocks and switches stay.
    void clear();

    // The i-th point of a train, drifting with its age. Out of range (a caller's fault) answers (0, 0).
    PointF trainPoint(const MeteorTrain& train, int i) const;
    int trainsInUse() const;

private:
    void resetTrainSlots();
    void makeStars();
    void launchQueued(const StarfallInputs& in);
    void addMeteor(const StarfallInputs& in, FireballChoice choice, double dx, double dy, bool fromRadiant,
        double x, double y, double minimumPath);
    Rgb randomTint();
    void stepMeteors(const StarfallInputs& in);
    void shedFireballSpark(const Meteor& meteor, double damp);
    void recordTrainPoint(Meteor& meteor, double age);
    void burstMeteor(const Meteor& meteor, std::optional<std::uint32_t> windowID, double dt);
    void retireTrain(const Meteor& meteor);
    void stepSparks(double height, double dt);
    void stepStars(const StarfallInputs& in);

    bool isOn_ = false;
};

// The first window of the list that contains the point (left and top edges included), if any.
const WindowRect* windowContaining(std::span<const WindowRect> windows, double x, double y);

} // namespace kelvara
