/*
 * Connects the simulation to its weathers, which live together in weathers_. For each step it
 * packs the world's wind, screen, pointer and piles into small input structs, so a weather gets
 * just what its struct carries. stepWeathers drives them once per simulation step, and the foliage
 * methods pass pile movements from the window sync on to resting petals and leaves.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Weathers/WorldWeathers.hpp"

namespace kelvara {

namespace {

WeatherScreen screenOf(const Simulation& world)
{
    return { world.width, world.height, world.topInset };
}

WeatherPointer pointerOf(const Simulation& world)
{
    return { world.pointer.present, world.pointer.x, world.pointer.y, world.pointer.vx, world.pointer.vy };
}

} // namespace

// The accessors hand out references into weathers_, so callers must not keep one beyond the life
// of that object.
Fireworks& Simulation::fireworks()
{
    return weathers_->fireworks;
}
const Fireworks& Simulation::fireworks() const
{
    return weathers_->fireworks;
}
Rain& Simulation::rain()
{
    return weathers_->rain;
}
const Rain& Simulation::rain() const
{
    return weathers_->rain;
}
Sakura& Simulation::sakura()
{
    return weathers_->sakura;
}
const Sakura& Simulation::sakura() const
{
    return weathers_->sakura;
}
Leaves& Simulation::leaves()
{
    return weathers_->leaves;
}
const Leaves& Simulation::leaves() const
{
    return weathers_->leaves;
}
Fireflies& Simulation::fireflies()
{
    return weathers_->fireflies;
}
const Fireflies& Simulation::fireflies() const
{
    return weathers_->fireflies;
}
Starfall& Simulation::starfall()
{
    return weathers_->starfall;
}
const Starfall& Simulation::starfall() const
{
    return weathers_->starfall;
}
Aurora& Simulation::aurora()
{
    return weathers_->aurora;
}
const Aurora& Simulation::aurora() const
{
    return weathers_->aurora;
}

// Fireworks get the two scales apart, where rain and foliage get their product. With densityScale
// 1.5 and spawnScale 2, fireworks see 1.5 and 2, while rain sees 3.
FireworksInputs Simulation::fireworksInputs() const
{
    FireworksInputs in;
    in.dt = fixedStep;
    in.wind = wind;
    in.screen = screenOf(*this);
    in.rateScale = spawnScale;
    in.densityScale = densityScale();
    in.mask = windowMask.get();
    return in;
}

RainInputs Simulation::rainInputs() const
{
    RainInputs in;
    in.dt = fixedStep;
    in.wind = wind;
    in.screen = screenOf(*this);
    in.rateScale = densityScale() * spawnScale;
    // The view borrows pointers to the piles, so it is built for this step and must not be stored
    // past it.
    in.piles = pileView();
    return in;
}

FoliageInputs Simulation::foliageInputs() const
{
    FoliageInputs in;
    in.dt = fixedStep;
    in.wind = wind;
    in.screen = screenOf(*this);
    in.rateScale = densityScale() * spawnScale;
    in.pointer = pointerOf(*this);
    in.piles = pileView();
    return in;
}

// Fireflies take neither wind nor piles, and their rate ignores densityScale.
FirefliesInputs Simulation::firefliesInputs() const
{
    FirefliesInputs in;
    in.dt = fixedStep;
    in.screen = screenOf(*this);
    in.rateScale = spawnScale;
    in.pointer = pointerOf(*this);
    return in;
}

StarfallInputs Simulation::starfallInputs() const
{
    StarfallInputs in;
    in.dt = fixedStep;
    in.screen = screenOf(*this);
    in.rateScale = spawnScale;
    in.densityScale = densityScale();
    // These are the windows as the last syncWindows left them, not a fresh poll.
    in.windows = lastWindows;
    in.mask = windowMask.get();
    in.windowsVersion = poll.index;
    return in;
}

// Idle weathers are skipped before their inputs are built, which saves making a pile view for
// nothing. It runs after the piles and toys have moved, so rain and foliage see this step's snow.
void Simulation::stepWeathers()
{
    WorldWeathers& weathers = *weathers_;
    if (!weathers.sakura.isIdle())
        weathers.sakura.step(foliageInputs());
    if (!weathers.leaves.isIdle())
        weathers.leaves.step(foliageInputs());
    if (!weathers.fireflies.isIdle())
        weathers.fireflies.step(firefliesInputs());
    // After being switched off, the aurora keeps stepping until its level is down to zero, so it
    // can fade out.
    if (weathers.aurora.isOn || weathers.aurora.level > 0)
        weathers.aurora.step(fixedStep);
    if (!weathers.starfall.isIdle())
        weathers.starfall.step(starfallInputs());
    if (!weathers.rain.isIdle())
        weathers.rain.step(rainInputs());
    if (!weathers.fireworks.isIdle())
        weathers.fireworks.step(fireworksInputs());
}

// Must run after visiblePiles, hitBoxes and the spans are rebuilt, because the view is taken from
// them.
void Simulation::followPilesWithFoliage()
{
    if (weathers_->sakura.hasResting())
        weathers_->sakura.followPiles(pileView());
    if (weathers_->leaves.hasResting())
        weathers_->leaves.followPiles(pileView());
}

// syncWindows passes the same share and velocity it gives to the snow, so foliage and snow leave a
// dragged window together.
void Simulation::flingFoliage(const Pile& pile, double share, double vx, double vy)
{
    if (weathers_->sakura.hasResting())
        weathers_->sakura.flingResting(pile, share, vx, vy);
    if (weathers_->leaves.hasResting())
        weathers_->leaves.flingResting(pile, share, vx, vy);
}

// The pile must still exist here, so syncWindows calls this before removePile.
void Simulation::dropFoliage(const Pile& pile)
{
    if (weathers_->sakura.hasResting())
        weathers_->sakura.dropResting(pile);
    if (weathers_->leaves.hasResting())
        weathers_->leaves.dropResting(pile);
}

} // namespace kelvara
