/*
 * Lays out the plough from its present state alone, keeping no particles: puffs, spray, beacon and
 * arm are worked out afresh from its age in each write. Most pictures go through nested frames in
 * tenths of a point: root mirrors by heading, frame carries the wheels and blade, and body adds
 * the bob. Puffs and spray are placed in points outside those frames, so they are not mirrored.
 * The order of the puts is the order of drawing.
 */
#include "Kelvara/Drawers/PloughDrawing.hpp"

#include "Engine/Toys/Plough.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"

#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;

constexpr Float4 white { 1, 1, 1, 1 };

// Maps a picture's pixels onto its k·w × k·h box in design units.
Affine fit(const SizedPicture& p, double k)
{
    // A picture 400 pixels wide with width 200 and k = 0.5 is scaled by 0.25, to 100 units.
    return scale(k * p.width / p.picture.width, k * p.height / p.picture.height);
}

double fract(double v)
{
    // floor, unlike truncation, keeps negative input in range: −0.25 gives 0.75.
    return v - std::floor(v);
}

} // namespace

PloughDrawing::PloughDrawing(GpuCommands& gpu, ArtSlot<PloughArt> art)
    : PictureDrawer(gpu, capacity, art)
{
}

DrawerCounts PloughDrawing::write(const Simulation& simulation, int slot, double, double)
{
    if (!simulation.toys.plough)
        return {};
    return { write(*simulation.toys.plough, simulation.reduceMotion, simulation.width, slot), 0, 0, 0, 0, 0 };
}

int PloughDrawing::write(const Plough& plough, bool reduceMotion, double screenWidth, int slot)
{
    const PloughArt* art = art_.get();
    if (art == nullptr || !sprites_.prepare())
        return 0;
    TexturedRun run = sprites_.run(slot);
    auto putFitted = [&](const Affine& m, PloughArt::Name name, double k, Float4 tint) {
        const SizedPicture& p = (*art)[name];
        run.put(then(m, fit(p, k)), p.picture, tint);
    };

    const double d = plough.direction;
    const double x = plough.x;
    const double y = plough.y;
    const double a = plough.age;
    // The pictures face left: mirrored when heading right.
    const double sx = d >= 0 ? -0.1 : 0.1;
    const Affine root = then(translate(x + 27 * d, y), scale(sx, 0.1));
    // Together with the blade's own offset below, this puts the blade's left edge at root's x = 0
    // and its foot at y, so its front stays 27 points ahead of plough.x however wide the picture
    // is.
    const Affine frame = then(root, translate(0.77 * (*art)[PloughArt::blade].width - 60, -585));
    const double bob = plough.airborne ? 0.0 : 10 * std::sin(6 * std::numbers::pi * a);
    const Affine body = then(frame, translate(0, bob));

    // Exhaust puffs, newest first, upright whichever way the plough heads.
    const int newestPuff = static_cast<int>(std::floor(a / 0.6));
    // A puff starts every 0.6 and lasts 1.8, so three at most are alive. At age 2.0 these are
    // puffs 3, 2 and 1, aged 0.2, 0.8 and 1.4; the middle one has alpha 0.75 · (1 − 0.8 / 1.8) ≈
    // 0.42.
    for (int i = newestPuff; i >= std::max(newestPuff - 2, 0); --i) {
        const double f = a - 0.6 * i;
        if (f < 0 || f >= 1.8)
            continue;
        const SizedPicture& p = (*art)[i % 2 == 1 ? PloughArt::puffBig : PloughArt::puff];
        const Vec2 pipe = body.apply(575, 55);
        const double cx = pipe.x - 146 * d * f;
        const double cy = pipe.y - 18 * f;
        const double k = 0.08 * (0.5 + 0.5 * f);
        run.put(then(translate(cx - k * p.width / 2, cy - k * p.height / 2), fit(p, k)), p.picture,
            { 1, 1, 1, static_cast<float>(0.75 * (1 - f / 1.8)) });
    }

    // Wheels roll on a radius of 10.2 points and do not bob.
    const SizedPicture& wheel = (*art)[PloughArt::wheel];
    // Each wheel is made 204 units high, 20.4 points, to match the rolling radius. Its angle comes
    // from the position, not the age, so a plough standing still has still wheels.
    const double wheelK = 204 / wheel.height;
    for (const double wheelX : { 222.0, 663.0 }) {
        const double angle = x * std::fabs(d) / 10.2;
        run.put(then(frame, translate(wheelX, 480), rotate(angle),
                    translate(-wheelK * wheel.width / 2, -wheelK * wheel.height / 2), fit(wheel, wheelK)),
            wheel.picture, white);
    }

    putFitted(body, PloughArt::body, 1, white);
    const SizedPicture& blade = (*art)[PloughArt::blade];
    // Hung from frame, not body, so the blade keeps to the ground while the body bobs.
    putFitted(then(frame, translate(60, 585), translate(-0.77 * blade.width, -0.77 * blade.height)),
        PloughArt::blade, 0.77, white);

    // Lit for the first half of every 0.5 of age; reduced motion keeps it lit instead of blinking.
    const bool beaconOn = reduceMotion || std::fmod(a, 0.5) < 0.25;
    if (beaconOn)
        run.put(
            then(body, translate(228, -168), scale(4.6875, 4.6875)), art->glow, { 1.0f, 0.7f, 0.2f, 0.55f });
    run.put(then(body, translate(-60, 210), scale(2.8125, 2.8125)), art->glow, { 1.0f, 0.85f, 0.55f, 0.35f });
    const PloughArt::Name beaconName = beaconOn ? PloughArt::beaconOn : PloughArt::beaconOff;
    // The anchor is half way across and 92 % down the picture, so both beacon pictures sit on the
    // same spot even if their sizes differ.
    const SizedPicture& beacon = (*art)[beaconName];
    putFitted(
        then(body, translate(378, 22), translate(-0.5 * 0.68 * beacon.width, -0.92 * 0.68 * beacon.height)),
        beaconName, 0.68, white);

    if (!reduceMotion && plough.isWaving(screenWidth)) {
        // The two arm pictures swap every 0.22 of age, each hung by its own point 85 % across and
        // 90 % down.
        const PloughArt::Name armName
            = static_cast<int>(std::floor(a / 0.22)) % 2 == 1 ? PloughArt::armDown : PloughArt::armUp;
        const SizedPicture& arm = (*art)[armName];
        putFitted(
            then(body, translate(380, 200), translate(-0.85 * 0.75 * arm.width, -0.9 * 0.75 * arm.height)),
            armName, 0.75, white);
    }

    // Snow thrown ahead of the blade, newest chunk first.
    const double load = plough.loadSize();
    if (load > 4 && !plough.airborne) {
        // A chunk starts every 0.12 and lasts 0.55, so at most five are alive: at age 1.0 they are
        // chunks 8 to 4, aged 0.04 to 0.52.
        const int newest = static_cast<int>(std::floor(a / 0.12));
        for (int j = newest; j >= std::max(newest - 4, 0); --j) {
            const double b = a - 0.12 * j;
            if (b < 0 || b >= 0.55)
                continue;
            const SizedPicture& p = (*art)[j % 3 == 0 ? PloughArt::sprayBig : PloughArt::spray];
            // Hashed from the chunk's number, so a chunk keeps the same two values from frame to
            // frame without being stored; a changing random source would make it jitter.
            const double r1 = fract(std::sin(12.9898 * j + 78.233) * 43758.5453);
            const double r2 = fract(std::sin(12.9898 * j + 156.466) * 43758.5453);
            const double cx = x + 29 * d + d * b * (60 + 80 * r2) - 140 * d * b;
            // Height is a throw: with r1 = 0.5 the chunk rises 140b − 300b², about 16 points at
            // its peak near b = 0.23, then falls.
            const double cy = y - load * (0.6 + 0.3 * r1) - (110 + 60 * r1) * b + 300 * b * b;
            const double turn = (r1 - 0.5) * 120 * b * std::numbers::pi / 180;
            const double k = (0.5 + 0.4 * r2) * 0.1;
            run.put(then(translate(cx, cy), rotate(turn), translate(-k * p.width / 2, -k * p.height / 2),
                        fit(p, k)),
                p.picture, { 1, 1, 1, static_cast<float>(1 - b / 0.55) });
        }
    }

    // At most 16 sprites get here (3 puffs, 2 wheels, body, blade, 2 glows, beacon, arm, 5
    // chunks), well within the capacity.
    sprites_.written(slot, run);
    return run.count();
}

} // namespace kelvara::app
