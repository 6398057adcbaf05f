/*
 * Decides when and where shells go up and puts them into the spark list. stepLaunches runs the
 * timed show or, when none is running, the automatic one; single shells launch at once, while
 * salvos go through the queue. The different routes all end in launchShell, which aims the shell
 * so that it peaks at the wanted point. The two shows share the nextShell countdown, and spots,
 * patterns and pauses draw from the same generator.
 */
#include "Engine/Weathers/Fireworks.hpp"

#include "Engine/World/WindowMask.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr Rgb risingShellColor { 1.0f, 0.886f, 0.627f };
constexpr double showLength = 60; // the New Year show; its elapsed time is counted from this

} // namespace

// The weights add up to 100, so each reads as a percentage; randomShell sums them itself, so other
// totals work too.
const std::array<Fireworks::ShellWeight, 9>& Fireworks::shellWeights()
{
    static const std::array<ShellWeight, 9> table { {
        { FireworkShell::peony, 20 },
        { FireworkShell::chrysanthemum, 16 },
        { FireworkShell::willow, 12 },
        { FireworkShell::palm, 8 },
        { FireworkShell::ring, 10 },
        { FireworkShell::crossette, 10 },
        { FireworkShell::crackle, 10 },
        { FireworkShell::strobe, 7 },
        { FireworkShell::pistil, 7 },
    } };
    return table;
}

// Timers restart only on the change from off to on. Setting true again leaves the countdowns and
// the generator untouched.
void Fireworks::setAutoShow(bool value)
{
    const bool turnsOn = value && !autoShow_;
    autoShow_ = value;
    if (!turnsOn)
        return;
    prepareStorage();
    nextShell = 0.3;
    finaleIn = 22 + 10 * rng.unit();
}

void Fireworks::launch(double x, double y, double baseY)
{
    // Click points come from outside; a point that is not a number launches nothing.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(baseY))
        return;
    const FireworkShell shell = randomShell();
    launchShell(shell, x, y, baseY);
}

// The spot is drawn before the pattern; swapping the two would change the result for a given seed.
void Fireworks::launchRandom(double width, double height, double topInset, const WindowMask* mask)
{
    const Vec2 spot = randomSpot(width, height, topInset, mask);
    const FireworkShell shell = randomShell();
    launchShell(shell, spot.x, spot.y, height);
}

void Fireworks::startShow(double seconds)
{
    prepareStorage();
    showRemaining = seconds;
    showNextFinale = 15;
    // Zero makes the first step of the show launch a shell right away.
    nextShell = 0;
}

FireworkShell Fireworks::randomShell()
{
    static const double total = [] {
        double sum = 0;
        for (const ShellWeight& entry : shellWeights())
            sum += entry.weight;
        return sum;
    }();
    // Walks the table, taking off each weight until the value drops below zero. For r = 30, peony
    // leaves 10 and chrysanthemum takes it to −6, so chrysanthemum is chosen. Should rounding
    // leave r at zero or above, peony stands.
    double r = rng.unit() * total;
    FireworkShell chosen = FireworkShell::peony;
    for (const ShellWeight& entry : shellWeights()) {
        r -= entry.weight;
        if (r < 0) {
            chosen = entry.shell;
            break;
        }
    }
    // Swapped after the draw, so the setting does not alter how many numbers this method uses.
    if (chosen == FireworkShell::strobe && reduceFlashing)
        return FireworkShell::peony;
    return chosen;
}

// Tries one spot in the normal band, then up to 16 in a taller one, and finally settles for a
// strip 30 to 90 points below the top inset without asking the mask. For height 900 and inset 30
// the normal band is 126 to 360. The number of draws therefore depends on the windows.
Vec2 Fireworks::randomSpot(double width, double height, double topInset, const WindowMask* mask)
{
    const double margin = std::min(0.12 * width, 160.0);
    const double yLo = std::max(topInset + 40, 0.14 * height);
    const double yHi = std::max(yLo + 1, 0.4 * height);
    Vec2 spot { margin + rng.unit() * (width - 2 * margin), 0 };
    spot.y = yLo + rng.unit() * (yHi - yLo);

    const WindowMask* windows = mask;
    if (!windows || !windows->isActive() || windows->isVisible(spot.x, spot.y))
        return spot;

    // A taller band gives more room between the windows.
    const double lo = topInset + 30;
    const double range = std::max(topInset + 31, 0.6 * height) - lo;
    for (int attempt = 0; attempt < 16; ++attempt) {
        spot.x = margin + rng.unit() * (width - 2 * margin);
        spot.y = lo + rng.unit() * range;
        if (!windows->isActive() || windows->exposure(spot.x, spot.y) >= 1)
            return spot;
    }
    spot.x = margin + rng.unit() * (width - 2 * margin);
    spot.y = topInset + 30 + 60 * rng.unit();
    return spot;
}

void Fireworks::launchShell(FireworkShell shell, double x, double y, double baseY)
{
    prepareStorage();
    // Drawn before the capacity check, so a dropped shell advances the generator as far as a
    // launched one.
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    const double u3 = rng.unit();
    if (sparks.size() >= maxSparks)
        return;
    // The minimum of 120 keeps the root and the division below valid when the target is level with
    // or below the base; such a shell peaks above its target.
    const double climb = std::max(baseY - y, 120.0);
    // 720 is twice shellGravity, so the shell runs out of upward speed after exactly climb points.
    // A climb of 500 gives speed 600 and a flight of 1.67 s.
    const double speed = std::sqrt(720 * climb);
    const double flight = speed / shellGravity;
    const double startX = x + 80 * u1 - 40;

    FireworkSpark s;
    s.kind = FireworkSpark::Kind::shell;
    s.x = startX;
    s.y = baseY;
    // Covers the sideways offset of up to 40 points in the time of the climb, so the shell is at x
    // when it peaks.
    s.vx = (x - startX) / flight;
    s.vy = -speed;
    s.life = 10;
    s.damp = 1;
    s.gravity = shellGravity;
    s.color = risingShellColor;
    s.size = 1;
    s.seed = static_cast<float>(u2);
    s.shell = shell;
    s.palette = static_cast<std::uint8_t>(
        std::min<std::size_t>(static_cast<std::size_t>(u3 * paletteCount), paletteCount - 1));
    sparks.push_back(s);
}

void Fireworks::singleLaunch(const FireworksInputs& in)
{
    const WeatherScreen& screen = in.screen;
    const Vec2 spot = randomSpot(screen.width, screen.height, screen.topInset, in.mask);
    const FireworkShell shell = randomShell();
    launchShell(shell, spot.x, spot.y, screen.height);
    // Set afresh rather than added to, so an overdue countdown causes one launch and no catching
    // up. A show counts down at 3 per second at scale 1, which turns 1.1 to 2.8 into gaps of 0.37
    // to 0.93 s.
    nextShell = 1.1 + 1.7 * rng.unit();
}

void Fireworks::salvo(int count, double gap, const WeatherScreen& screen)
{
    const double width = screen.width;
    const double height = screen.height;
    const double topInset = screen.topInset;
    const double margin = std::min(0.14 * width, 200.0);
    const double yLo = std::max(topInset + 30, 0.12 * height);
    const double yHi = std::max(yLo + 1, 0.35 * height);
    for (int k = 0; k < count; ++k) {
        if (queue.size() >= maxQueue)
            continue;
        QueuedLaunch entry;
        // The first entry is due now and goes up in the same stepLaunches call, as the queue is
        // served last. Six shells at 0.22 s end 1.1 s later.
        entry.at = time + k * gap;
        entry.x = margin + rng.unit() * (width - 2 * margin);
        entry.y = yLo + rng.unit() * (yHi - yLo);
        queue.push_back(entry);
    }
}

void Fireworks::stepLaunches(const FireworksInputs& in)
{
    const double dt = in.dt;
    const double rateScale = in.rateScale;
    const double densityScale = in.densityScale;
    if (showRemaining > 0) {
        const double previous = showRemaining;
        showRemaining = std::max(previous - dt, 0.0);
        nextShell -= 3 * dt * rateScale * densityScale;
        if (nextShell <= 0)
            singleLaunch(in);
        // In a 60 s show the salvos come at 15, 30 and 45 s; the limit of 8 keeps them clear of
        // the finale.
        if (showRemaining > 8 && showLength - showRemaining >= showNextFinale) {
            salvo(6, 0.22, in.screen);
            showNextFinale += 15;
        }
        // Tests the crossing of 6 s, so the finale fires once. stopShow jumps to 0 outside this
        // branch and triggers none.
        if (previous > 6 && showRemaining <= 6)
            salvo(14, 0.18, in.screen);
    } else if (autoShow_) {
        nextShell -= (amount + 0.5) * dt * rateScale * densityScale;
        if (nextShell <= 0)
            singleLaunch(in);
        finaleIn -= dt * rateScale;
        if (finaleIn <= 0) {
            salvo(6, 0.22, in.screen);
            finaleIn = 24 + 10 * rng.unit();
        }
    }

    std::size_t i = 0;
    // Runs with or without a show, so queued shells still go up after one stops. Removal moves the
    // last entry into slot i, which is why i stays put: that entry has yet to be checked.
    while (i < queue.size()) {
        if (queue[i].at > time) {
            ++i;
            continue;
        }
        const QueuedLaunch entry = queue[i];
        queue[i] = queue.back();
        queue.pop_back();
        const FireworkShell shell = randomShell();
        launchShell(shell, entry.x, entry.y, in.screen.height);
    }
}

} // namespace kelvara
