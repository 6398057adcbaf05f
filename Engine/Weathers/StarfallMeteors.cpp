/*
 * Moves meteors and sparks through one time step and ends those that strike or expire. A meteor's
 * path is walked in short pieces, so that its first contact with the ground or a window decides
 * what follows: a burst, or silent removal. Fireballs also shed sparks and write points into a
 * train slot, which passes to the train list or back to the free slots when the meteor ends.
 * Meteors and sparks are removed by moving the last element into the gap, so their order is not
 * kept.
 */
#include "Engine/Weathers/Starfall.hpp"

#include "Engine/World/WindowMask.hpp"
#include "Engine/World/WindowRect.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr Rgb fireballSparkColors[3] { Rgb::bytes(255, 210, 122), Rgb::bytes(255, 179, 92),
    Rgb::bytes(255, 242, 200) };
constexpr Rgb burstFlashColor = Rgb::bytes(255, 241, 208);
constexpr Rgb burstSparkColors[4] = { Rgb::bytes(255, 246, 216), Rgb::bytes(255, 210, 122),
    Rgb::bytes(255, 233, 168), Rgb::bytes(188, 215, 255) };
constexpr int maxSubsteps = 64; // far beyond any meteor's speed; keeps a corrupt velocity bounded

enum class Strike { none, window, ground };

} // namespace

void Starfall::stepMeteors(const StarfallInputs& in)
{
    const double dt = in.dt;
    const double h = in.screen.height;
    // The damping belongs to one step of this length: at dt = 1/60 it is exp(-0.05), about 0.95.
    // Sparks keep the factor they are born with.
    const double sparkDamp = std::exp(-3 * dt);
    const WindowMask* mask = in.mask;
    // Meteors show in front of windows only where the mask hides nothing.
    const bool strikesWindows = !mask || !mask->isActive();

    std::size_t i = 0;
    while (i < meteors.size()) {
        Meteor& m = meteors[i];
        const double age = m.age + dt;
        const double speed = std::sqrt(m.vx * m.vx + m.vy * m.vy);
        // Pieces of at most 8 points keep a fast meteor from jumping over a narrow window. At 960
        // points per second and dt = 1/60 it covers 16 points, so n is 2. Past 64 pieces, or 512
        // points in a step, the pieces grow longer instead.
        const double steps = std::ceil(speed * dt / 8);
        // The finite test and the limit of 1e6 come before the cast because converting a NaN or a
        // value too large for an int is undefined.
        const int n
            = std::isfinite(steps) ? std::clamp(static_cast<int>(std::min(steps, 1e6)), 1, maxSubsteps) : 1;
        const double stepX = m.vx * dt / n;
        const double stepY = m.vy * dt / n;
        Strike strike = Strike::none;
        std::uint32_t struckWindow = 0;
        for (int k = 0; k < n; ++k) {
            m.x += stepX;
            m.y += stepY;
            // The ground is tested before the windows, so a window reaching down to the last 2
            // points cannot take the strike there.
            if (m.y >= h - 2) {
                m.y = h - 2;
                strike = Strike::ground;
                break;
            }
            const WindowRect* window = windowContaining(in.windows, m.x, m.y);
            if (!window) {
                // The first piece outside all windows ends the exemption for the window the meteor
                // started in; from then on a window can stop it.
                m.bornOverWindow = false;
                continue;
            }
            if (!m.bornOverWindow && strikesWindows) {
                strike = Strike::window;
                struckWindow = window->id;
                break;
            }
        }

        if (m.isFireball) {
            recordTrainPoint(m, age);
            // The chance scales with dt: 0.55 per step at 60 steps per second, half that at 120.
            if (rng.unit() < 0.55 * dt * 60 && sparks.size() < maxSparks)
                shedFireballSpark(m, sparkDamp);
        }

        if (strike == Strike::window) {
            burstMeteor(m, struckWindow, dt);
        } else if (strike == Strike::ground) {
            // A meteor that lands where the mask hides it ends without a burst, but is still
            // removed below.
            if (!mask || mask->isVisible(m.x, h - 2))
                burstMeteor(m, std::nullopt, dt);
        } else {
            m.age = age;
            if (age < m.life && m.x >= -300 && m.y <= h + 300) {
                ++i;
                continue;
            }
            // Only a fireball that burns out gets this glow; one that merely leaves by the left
            // edge does not.
            if (m.isFireball && age >= m.life && flashes.size() < maxFlashes)
                flashes.push_back({ m.x, m.y, paleGreenTint, 0, 0.3, 150, std::nullopt });
        }
        // The train must be retired before the overwrite, since the meteor holds the slot number.
        // The index stays put, so the meteor moved into this place is stepped in the same pass.
        retireTrain(meteors[i]);
        meteors[i] = meteors.back();
        meteors.pop_back();
    }
}

void Starfall::recordTrainPoint(Meteor& meteor, double age)
{
    if (meteor.trainSlot < 0 || meteor.trainCount >= trainLength)
        return;
    // About one point every other step.
    if (static_cast<long long>(std::trunc(age * 60 + 0.5)) % 2 != 0)
        return;
    // Slot 2 with 5 points already written gives entry 2 × 64 + 5 = 133. At 60 steps per second
    // the 64 points last for about 128 steps, a little over 2 seconds.
    const std::size_t at = static_cast<std::size_t>(meteor.trainSlot) * trainLength
        + static_cast<std::size_t>(meteor.trainCount);
    if (at >= trainPoints.size())
        return;
    trainPoints[at] = { static_cast<float>(meteor.x), static_cast<float>(meteor.y) };
    meteor.trainCount = static_cast<std::int16_t>(meteor.trainCount + 1);
}

void Starfall::shedFireballSpark(const Meteor& meteor, double damp)
{
    MeteorSpark s;
    s.x = meteor.x;
    s.y = meteor.y;
    // Each axis gets a random push of up to 70 points per second either way, plus 55% of the
    // meteor's own velocity, so sparks trail behind it.
    s.vx = 140 * rng.unit() - 70 + 0.55 * meteor.vx;
    s.vy = 140 * rng.unit() - 70 + 0.55 * meteor.vy;
    s.life = 0.25 + 0.3 * rng.unit();
    s.color = fireballSparkColors[std::min(static_cast<int>(3 * rng.unit()), 2)];
    s.size = static_cast<float>(0.6 + 0.5 * rng.unit());
    s.seed = static_cast<float>(rng.unit());
    s.gravity = 300;
    s.damp = damp;
    sparks.push_back(s);
}

void Starfall::burstMeteor(const Meteor& meteor, std::optional<std::uint32_t> windowID, double dt)
{
    if (flashes.size() < maxFlashes)
        flashes.push_back({ meteor.x, meteor.y, burstFlashColor, 0, 0.25, meteor.magnitude * 110, windowID });
    const int count = static_cast<int>(22 + 11 * rng.unit());
    const double damp = std::exp(-1.4 * dt);
    for (int k = 0; k < count; ++k) {
        if (sparks.size() >= maxSparks)
            continue;
        const double angle = 2 * M_PI * rng.unit();
        const double speed = 50 + 210 * rng.unit();
        MeteorSpark s;
        s.x = meteor.x;
        s.y = meteor.y;
        s.life = 0.5 + 0.6 * rng.unit();
        s.color = burstSparkColors[std::min(static_cast<int>(4 * rng.unit()), 3)];
        s.size = static_cast<float>(1 + 0.6 * rng.unit());
        s.seed = static_cast<float>(rng.unit());
        s.vx = std::cos(angle) * speed + 0.06 * meteor.vx;
        // With y pointing down, the -60 lifts the whole burst a little before gravity pulls it
        // back. Hardly any of the meteor's own velocity carries over.
        s.vy = std::sin(angle) * speed - 60 + 0.02 * meteor.vy;
        s.gravity = 330;
        s.damp = damp;
        sparks.push_back(s);
    }
}

void Starfall::retireTrain(const Meteor& meteor)
{
    if (meteor.trainSlot < 0)
        return;
    // A trail of fewer than 5 points, or one too many for the list, gives its slot back at once.
    // Otherwise the slot stays taken, because the new train refers to its points.
    if (meteor.trainCount < 5 || trains.size() >= maxTrains) {
        freeTrainSlots.push_back(meteor.trainSlot);
        return;
    }
    MeteorTrain train;
    train.slot = meteor.trainSlot;
    train.count = meteor.trainCount;
    train.life = 4 + 2 * rng.unit();
    train.seed = 99 * rng.unit();
    trains.push_back(train);
}

void Starfall::stepSparks(double height, double dt)
{
    std::size_t i = 0;
    while (i < sparks.size()) {
        MeteorSpark& s = sparks[i];
        bool gone = s.age + dt >= s.life;
        if (!gone) {
            // The velocity is updated before the position, so gravity acts within the same step.
            // At dt = 1/60 a burst spark gains 330 / 60 = 5.5 points per second each step.
            s.vy = s.vy * s.damp + s.gravity * dt;
            s.y += s.vy * dt;
            gone = s.y > height + 20;
        }
        if (gone) {
            sparks[i] = sparks.back();
            sparks.pop_back();
            continue;
        }
        s.vx *= s.damp;
        s.x += s.vx * dt;
        s.age += dt;
        ++i;
    }
}

} // namespace kelvara
