#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

// Snowmen written to and read back from the snow-play file: a standing snowman becomes its place, position,
// radii, facing and hat; a saved one becomes three stacked balls again where it still fits.

namespace kelvara {

namespace {

constexpr std::size_t mostStanding = 5;

// Where a restored snowman goes: a pile and the x along it.
struct Spot {
    Pile* pile = nullptr;
    double x = 0;
};

bool validShape(const SavedSnowman& saved)
{
    if (saved.radii.size() != 3 || !std::isfinite(saved.x) || !std::isfinite(saved.offset))
        return false;
    return std::all_of(
        saved.radii.begin(), saved.radii.end(), [](double r) { return std::isfinite(r) && r > 1; });
}

// The pile itself at the saved offset, when the offset still lies on its visible snow.
std::optional<Spot> onPile(Pile* pile, double offset)
{
    if (!pile)
        return std::nullopt;
    const double x = offset + pile->originX;
    if (!pile->isInSpans(x))
        return std::nullopt;
    return Spot { pile, x };
}

} // namespace

std::optional<SavedSnowman> savedSnowman(const Simulation& sim, const Snowman& snowman)
{
    const Snowball* bottom = findBall(sim, snowman.bottomID);
    const Snowball* middle = findBall(sim, snowman.middleID);
    const Snowball* top = findBall(sim, snowman.topID);
    if (!bottom || bottom->state == Snowball::State::melting || !middle || !top)
        return std::nullopt;
    SavedSnowman saved;
    saved.x = bottom->x;
    saved.offset = bottom->offset;
    saved.radii = { bottom->radius, middle->radius, top->radius };
    saved.facing = snowman.facing;
    saved.hat = snowman.hat;
    const auto arrival = std::find_if(sim.toys.arrivals.begin(), sim.toys.arrivals.end(),
        [&snowman](const SnowmanArrival& a) { return a.snowmanID == snowman.id; });
    if (arrival != sim.toys.arrivals.end()) {
        // Still walking in: saved where it was going.
        saved.place = SavedSnowman::Place::ground();
        saved.x = arrival->toX;
        saved.offset = arrival->toX - sim.ground->originX;
        return saved;
    }
    const auto surface = bottom->surfaceID.value_or(groundWindowID);
    if (surface == groundWindowID) {
        saved.place = SavedSnowman::Place::ground();
    } else if (surface == dockWindowID) {
        saved.place = SavedSnowman::Place::dock();
    } else {
        saved.place = SavedSnowman::Place::window(surface);
        if (const auto found = sim.piles.find(surface); found != sim.piles.end())
            saved.windowWidth = found->second->lastFrame.width;
    }
    return saved;
}

std::vector<SavedSnowman> savedSnowmen(const Simulation& sim)
{
    std::vector<SavedSnowman> saved;
    saved.reserve(sim.toys.snowmen.size());
    for (const Snowman& snowman : sim.toys.snowmen) {
        if (auto one = savedSnowman(sim, snowman))
            saved.push_back(std::move(*one));
    }
    return saved;
}

int restoreSnowmen(Simulation& sim, std::span<const SavedSnowman> saved)
{
    sim.toys.unplacedSnowmen.clear();
    // Nothing may stand now; every saved snowman is kept so that the next save loses none.
    if (!sim.piling() || sim.snowPlayMelts) {
        sim.toys.unplacedSnowmen.assign(saved.begin(), saved.end());
        return 0;
    }
    const auto findPile = [&sim](std::uint32_t id) -> Pile* {
        const auto found = sim.piles.find(id);
        return found == sim.piles.end() ? nullptr : found->second.get();
    };
    int placed = 0;
    for (const SavedSnowman& s : saved) {
        if (!validShape(s))
            continue;
        // No room while five stand: it waits with the others for a later start.
        if (sim.toys.snowmen.size() >= mostStanding) {
            sim.toys.unplacedSnowmen.push_back(s);
            continue;
        }
        const double rb = std::min(s.radii[0], SnowballRules::maxRadius);
        const double rm = std::min(s.radii[1], rb);
        const double rt = std::min(s.radii[2], rm);

        std::optional<Spot> spot;
        if (s.place.kind == SavedSnowman::Place::Kind::dock) {
            spot = onPile(findPile(dockWindowID), s.offset);
        } else if (s.place.kind == SavedSnowman::Place::Kind::window) {
            Pile* window = findPile(s.place.windowID);
            // A window whose width changed sends its snowmen to the ground; the offset is never scaled.
            const bool sameWidth
                = window && (!s.windowWidth || std::fabs(*s.windowWidth - window->lastFrame.width) < 1);
            if (sameWidth)
                spot = onPile(window, s.offset);
        }
        if (!spot) {
            if (!sim.bottomDrift || !sim.ground->hasSpans() || !(sim.width > 0)) {
                sim.toys.unplacedSnowmen.push_back(s);
                continue;
            }
            // The free ground spot nearest the saved x.
            const double c = std::min(std::max(s.x, rb + 10), sim.width - rb - 10);
            if (groundSpotFree(sim, c, rb))
                spot = Spot { sim.ground.get(), c };
            for (double d = 6; !spot && d < sim.width; d += 6) {
                if (groundSpotFree(sim, c - d, rb))
                    spot = Spot { sim.ground.get(), c - d };
                else if (groundSpotFree(sim, c + d, rb))
                    spot = Spot { sim.ground.get(), c + d };
            }
            if (!spot) {
                sim.toys.unplacedSnowmen.push_back(s);
                continue;
            }
        }

        Pile& p = *spot->pile;
        const double px = spot->x;
        const auto s0 = p.surfaceY(px);
        if (!s0) {
            sim.toys.unplacedSnowmen.push_back(s);
            continue;
        }
        // It stands on the highest snow under its middle.
        double y0 = *s0;
        for (double w = -0.7 * rb; w <= 0.7 * rb; w += 2) {
            if (const auto y = p.surfaceY(px + w))
                y0 = std::min(y0, *y);
        }

        Snowball bottom;
        bottom.x = px;
        bottom.y = y0 - rb + SnowballRules::sinkDepth(rb);
        bottom.radius = rb;
        bottom.state = Snowball::State::resting;
        bottom.surfaceID = p.windowID;
        bottom.offset = px - p.originX;
        const std::uint32_t n = addSnowmanBalls(sim, bottom, rm, rt);

        const std::uint32_t id = addSnowman(sim, n, n + 1, n + 2, false, false, px);
        if (Snowman* snowman = findSnowman(sim, id)) {
            snowman->facing = s.facing < 0 ? -1 : 1;
            snowman->age = Snowman::growTime;
            if (s.hat)
                snowman->hat = *s.hat;
        }
        placed += 1;
    }
    return placed;
}

} // namespace kelvara
