/*
 * Runs a star field and the meteors that cross it, launched by chance, in showers or towards a
 * given point. step advances the clock, launches what is due, moves and ages what is in flight and
 * finally updates the stars. Showers only put launch times in the queue, which step works off.
 * Fireballs borrow a slot of trainPoints from freeTrainSlots, and the slot comes back when the
 * train expires or clear runs. Storage must be prepared before the first launch, so setIsOn,
 * launchMeteor and startShower each see to it.
 */
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/Core/SwapRemove.hpp"

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/WindowRect.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara {

namespace {

constexpr Rgb fireballTint = Rgb::bytes(150, 255, 185);
constexpr Rgb bluishStar = Rgb::bytes(199, 219, 255);
constexpr Rgb warmStar = Rgb::bytes(255, 229, 189);
constexpr Rgb whiteStar = Rgb::bytes(255, 255, 255);

} // namespace

// The first match in span order wins, and the pointer refers into the caller's span. Right and
// bottom edges are excluded, so a point on the border between two adjoining windows belongs to
// only one.
const WindowRect* windowContaining(std::span<const WindowRect> windows, double x, double y)
{
    for (const WindowRect& w : windows) {
        if (x >= w.x && x < w.maxX() && y >= w.y && y < w.maxY())
            return &w;
    }
    return nullptr;
}

// ---- Readers

double Meteor::progress() const
{
    return std::min(age / life, 1.0);
}

double Meteor::brightness() const
{
    const double p = progress();
    // Rises from 0 to full magnitude at half life and falls again; the exponent widens the peak,
    // giving about half already at a tenth of the life. Progress is capped at 1 because a negative
    // sine would make pow return NaN.
    double value = magnitude * std::pow(std::sin(M_PI * p), 0.6);
    if (isFireball && p > 0.55 && p < 0.7)
        value *= 1.8;
    return value;
}

double Meteor::tailLength() const
{
    const double speed = std::sqrt(vx * vx + vy * vy);
    // A speed of 2000 gives 150 points: 75 at birth, growing to the full length by a quarter of
    // the life.
    return std::min(speed * 0.075, 260.0) * (0.5 + 0.5 * std::min(4 * age / life, 1.0));
}

double MeteorSpark::progress() const
{
    return std::min(age / life, 1.0);
}

double MeteorTrain::opacity() const
{
    return 0.35 * std::pow(1 - std::min(age / life, 1.0), 1.5);
}

PointF Starfall::trainPoint(const MeteorTrain& train, int i) const
{
    // Checks both the train's own count and the shared array. A bad index stops a debug build;
    // with asserts disabled it yields the origin.
    const bool inRange = i >= 0 && i < train.count && train.count <= trainLength && train.slot >= 0
        && static_cast<std::size_t>(train.slot) < maxTrains
        && static_cast<std::size_t>(train.slot) * trainLength + static_cast<std::size_t>(i)
            < trainPoints.size();
    assert(inRange && "train point index out of range");
    if (!inRange)
        return {};
    const PointF p
        = trainPoints[static_cast<std::size_t>(train.slot) * trainLength + static_cast<std::size_t>(i)];
    // The offset scales with age, so a new train lies exactly on its recorded points and is
    // distorted more as it gets older.
    const double dx = 14 * train.age * (Aurora::noise(0.4 * time + 0.16 * i + train.seed) - 0.5);
    const double dy = 10 * train.age * (Aurora::noise(0.33 * time + 0.16 * i + train.seed + 40) - 0.5);
    return { static_cast<float>(p.x + dx), static_cast<float>(p.y + dy) };
}

int Starfall::trainsInUse() const
{
    // Before preparation the free list is empty, which would otherwise read as every slot taken.
    // Slots held by fireballs still in flight count as used.
    if (!storageReady)
        return 0;
    return static_cast<int>(maxTrains) - static_cast<int>(freeTrainSlots.size());
}

// ---- Lifecycle

void Starfall::setIsOn(bool value)
{
    // Compared before isOn_ changes, so setting true twice does not restart the shower timer.
    const bool turnsOn = value && !isOn_;
    isOn_ = value;
    if (!turnsOn)
        return;
    prepareStorage();
    nextShower = 18 + 14 * rng.unit();
}

void Starfall::prepareStorage()
{
    if (storageReady)
        return;
    storageReady = true;
    meteors.reserve(maxMeteors);
    sparks.reserve(maxSparks);
    flashes.reserve(maxFlashes);
    trains.reserve(maxTrains);
    queue.reserve(maxQueue);
    trainPoints.assign(maxTrains * trainLength, PointF {});
    freeTrainSlots.reserve(maxTrains);
    resetTrainSlots();
    makeStars();
}

void Starfall::resetTrainSlots()
{
    // Filled from high to low because slots are taken from the back, which hands out slot 0 first.
    freeTrainSlots.clear();
    for (int slot = static_cast<int>(maxTrains) - 1; slot >= 0; --slot)
        freeTrainSlots.push_back(slot);
}

void Starfall::makeStars()
{
    stars.clear();
    stars.reserve(starCount);
    for (std::size_t k = 0; k < starCount; ++k) {
        Star s;
        const double tint = rng.unit();
        s.tint = tint < 0.15 ? bluishStar : tint < 0.27 ? warmStar : whiteStar;
        const bool bright = rng.unit() < 0.12;
        // u and v are fractions of the sky, not points, so stepStars can lay out the same stars
        // again for another screen size.
        s.u = rng.unit();
        s.v = std::pow(rng.unit(), 1.4); // more stars high up
        s.size = static_cast<float>(bright ? 6 + 3 * rng.unit() : 3 + 2.5 * rng.unit());
        s.base = bright ? 0.75 + 0.25 * rng.unit() : 0.3 + 0.4 * rng.unit();
        s.fast = 7 + 6 * rng.unit();
        s.slow = 1.5 + 2.5 * rng.unit();
        s.phase = 100 * rng.unit();
        stars.push_back(s);
    }
}

bool Starfall::isIdle() const
{
    return !isOn_ && meteors.empty() && sparks.empty() && flashes.empty() && trains.empty() && queue.empty()
        && starLevel <= 0;
}

void Starfall::clear()
{
    meteors.clear();
    sparks.clear();
    flashes.clear();
    trains.clear();
    queue.clear();
    // The meteors and trains that held slots are gone, so all slots become free again. Unprepared
    // storage gets its slots in prepareStorage.
    if (storageReady)
        resetTrainSlots();
    starLevel = 0;
}

// ---- The step

void Starfall::step(const StarfallInputs& in)
{
    const double dt = in.dt;
    time += dt;
    if (isOn_) {
        if (rng.unit() < sporadicRate * amount * in.rateScale * in.densityScale * dt)
            launchQueued(in);
        // At amount 0.7 and rateScale 1 the timer runs in real time; at 0.35 it takes twice as
        // long. The floor of 0.2 keeps showers coming at low amounts.
        nextShower -= in.rateScale * dt * std::max(amount / 0.7, 0.2);
        if (nextShower <= 0) {
            // Runs before the queue is worked off: the first time queued is the current one, so
            // that meteor starts in this same step.
            startShower();
            nextShower = 18 + 14 * rng.unit();
        }
    }

    std::size_t q = 0;
    while (q < queue.size()) {
        if (queue[q] > time) {
            ++q;
            continue;
        }
        // The last entry fills the gap and q stays put, so that entry is checked too. This leaves
        // the queue unsorted, hence the scan of all of it.
        queue[q] = queue.back();
        queue.pop_back();
        // Meteors queued while the effect is off are dropped.
        if (isOn_)
            launchQueued(in);
    }

    stepMeteors(in);
    stepSparks(in.screen.height, dt);

    ageOut(flashes, dt);

    std::size_t t = 0;
    while (t < trains.size()) {
        trains[t].age += dt;
        if (trains[t].age < trains[t].life) {
            ++t;
            continue;
        }
        // The slot must go back before the train is removed, or it would be lost to later
        // fireballs.
        freeTrainSlots.push_back(trains[t].slot);
        removeBySwap(trains, t);
    }

    stepStars(in);
}

// ---- Launches

void Starfall::launchQueued(const StarfallInputs& in)
{
    const double w = in.screen.width;
    const double h = in.screen.height;
    const double top = in.screen.topInset;
    const double originX = 0.15 * w;
    const double originY = top;
    const double sizeX = 1.05 * w - originX;
    const double sizeY = std::max(top + 1, 0.42 * h) - originY;
    double x = originX;
    double y = originY;
    // Looks for a start outside the windows; if six tries fail, the last point is used although it
    // is covered.
    for (int attempt = 0; attempt < 6; ++attempt) {
        x = originX + rng.unit() * sizeX;
        y = originY + rng.unit() * sizeY;
        if (!windowContaining(in.windows, x, y))
            break;
    }
    addMeteor(in, FireballChoice::byChance, 0, 0, true, x, y, 0);
}

void Starfall::launchMeteor(const StarfallInputs& in, FireballChoice choice, double x, double y)
{
    prepareStorage();
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const double dx = x - 1.18 * in.screen.width;
    const double dy = y + 0.4 * in.screen.height;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = dx / std::max(length, 1.0);
    const double ny = dy / std::max(length, 1.0);
    // Starts up to 520 points before the target and asks for a path 60 points longer. On a 1000 ×
    // 800 screen, target (500, 400) lies 990 from the radiant, so path is 520 and the minimum 580;
    // at speed 1500 the life is then at least 0.39 s.
    const double path = length >= 1 ? std::min(0.8 * length, 520.0) : 0.8;
    addMeteor(in, choice, nx, ny, false, x - nx * path, y - ny * path, path + 60);
}

void Starfall::startShower()
{
    prepareStorage();
    double t = time;
    const int count = static_cast<int>(3 + 3 * rng.unit());
    for (int k = 0; k < count; ++k) {
        if (queue.size() >= maxQueue)
            continue;
        queue.push_back(t);
        t += 0.25 + 0.45 * rng.unit();
    }
}

Rgb Starfall::randomTint()
{
    static constexpr Rgb tints[4] = { Rgb::bytes(220, 232, 255), Rgb::bytes(150, 255, 185),
        Rgb::bytes(255, 226, 150), Rgb::bytes(255, 190, 140) };
    // Six equal outcomes: 0 to 2 give the first tint, half of all cases, and 3, 4 and 5 one each
    // of the others.
    const int k = static_cast<int>(6 * rng.unit());
    return k <= 2 ? tints[0] : tints[std::min(k - 2, 3)];
}

void Starfall::addMeteor(const StarfallInputs& in, FireballChoice choice, double dx, double dy,
    bool fromRadiant, double x, double y, double minimumPath)
{
    if (meteors.size() >= maxMeteors)
        return;
    bool fireball = choice == FireballChoice::yes;
    if (choice == FireballChoice::byChance)
        fireball = rng.unit() < fireballChance;
    if (fromRadiant) {
        dx = x - 1.18 * in.screen.width;
        dy = y + 0.4 * in.screen.height;
        const double length = std::max(std::sqrt(dx * dx + dy * dy), 1.0);
        dx /= length;
        dy /= length;
    }
    Meteor m;
    m.x = x;
    m.y = y;
    m.isFireball = fireball;
    double speed = 0;
    if (fireball) {
        speed = 800 + 300 * rng.unit();
        m.life = std::max(1.3 + 0.6 * rng.unit(), minimumPath / speed);
        m.magnitude = 2;
        m.tint = fireballTint;
    } else {
        speed = 1500 + 1100 * rng.unit();
        m.life = std::max(0.25 + 0.45 * rng.unit(), minimumPath / speed);
        m.magnitude = 0.6 + 0.7 * rng.unit();
        m.tint = randomTint();
    }
    m.bornOverWindow = windowContaining(in.windows, x, y) != nullptr;
    // With no slot free, the fireball still flies but gets no train.
    if (fireball && !freeTrainSlots.empty()) {
        m.trainSlot = freeTrainSlots.back();
        freeTrainSlots.pop_back();
        trainPoints[static_cast<std::size_t>(m.trainSlot) * trainLength]
            = { static_cast<float>(x), static_cast<float>(y) };
        m.trainCount = 1;
    }
    m.vx = dx * speed;
    m.vy = dy * speed;
    meteors.push_back(m);
    launched += 1;
}

// ---- The star field

void Starfall::stepStars(const StarfallInputs& in)
{
    const double dt = in.dt;
    const WeatherScreen& screen = in.screen;
    const double target = isOn_ && showStars ? 1.0 : 0.0;
    if (starLevel < target)
        starLevel = std::min(starLevel + dt / 1.5, target);
    else
        starLevel = std::max(starLevel - dt, target);

    // Brightness is zeroed once when the field goes dark; later steps return at once.
    if (starLevel <= 0 || stars.empty()) {
        if (starsLit) {
            for (Star& s : stars)
                s.brightness = 0;
            starsLit = false;
        }
        return;
    }
    starsLit = true;
    // A 1600 × 900 screen gives 112 stars. A non-finite area falls back to 60, as converting it to
    // an integer would be undefined.
    const double area = screen.width * screen.height / 12800;
    const std::size_t active
        = static_cast<std::size_t>(std::clamp(std::isfinite(area) ? std::trunc(area) : 0.0, 60.0, 220.0));
    const std::size_t count = std::min(active, stars.size());

    // Positions and cover are worked out only when this key changes, so windowsVersion must change
    // whenever the windows do. The star count depends on the same width and height, so newly
    // active stars get a position as well.
    const StarLayoutKey key { screen.width, screen.height, screen.topInset, in.windowsVersion };
    if (!(key == starsFor)) {
        starsFor = key;
        const double rise = std::max(screen.height - screen.topInset - 10, 1.0);
        for (std::size_t j = 0; j < count; ++j) {
            Star& s = stars[j];
            s.x = 4 + s.u * (screen.width - 8);
            s.y = screen.topInset + 6 + s.v * rise;
            s.hidden = windowContaining(in.windows, s.x, s.y) != nullptr;
        }
    }

    const double rate = std::min(6 * dt, 1.0);
    for (std::size_t j = 0; j < stars.size(); ++j) {
        Star& s = stars[j];
        if (j >= count) {
            s.brightness = 0;
            continue;
        }
        s.shown += ((s.hidden ? 0.0 : 1.0) - s.shown) * rate;
        // Twinkle swings between 0.4 and 1; reduced motion holds it at 0.85.
        const double twinkle = reduceMotion ? 0.85
                                            : 0.7
                + 0.3 * std::sin(s.phase + s.fast * time)
                    * (0.6 + 0.4 * std::sin(1.7 * s.phase + s.slow * time));
        s.brightness = twinkle * s.base * s.shown * starLevel;
    }
}

} // namespace kelvara
