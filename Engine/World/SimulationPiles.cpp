/*
 * Answers questions about the snow piles and keeps their shared state in order. Queries go through
 * a PileView built afresh from the current piles, except snowAt, which walks visiblePiles itself
 * with the grab band that forEachGrabZone also uses. Window snow may be shared between worlds, so
 * settleSharedPiles decides which one settles it.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

PileView Simulation::pileView() const
{
    PileView view;
    view.hitBoxes = hitBoxes;
    view.visible = visiblePiles;
    view.byID = &piles;
    // The ground, the Dock box and the pile map are lent by pointer, so a view must not be kept
    // across syncWindows, which resets dockBox and edits the map.
    view.ground = ground.get();
    view.dock = dockBox ? &*dockBox : nullptr;
    // With a highest pile of 40 and no bottom drift, reach is 1.5 * 40 + 2 = 62.
    double reach = 1.5 * maxPileHeight_;
    if (bottomDrift)
        reach = std::max(reach, 1.5 * bottomDriftMaxHeight_);
    view.reach = reach + 2;
    view.cornerRadius = cornerRadius;
    return view;
}

std::optional<PileHit> Simulation::pileAt(double x, double y, double prevY)
{
    return pileView().pileAt(x, y, prevY);
}

std::optional<PileHit> Simulation::snowAt(double x, double y)
{
    for (const auto& visible : visiblePiles) {
        Pile& candidate = *visible;
        if (!(candidate.originX <= x && x < candidate.maxX()))
            continue;
        const auto c = candidate.column(x);
        if (!c)
            continue;
        const double h = candidate.heights()[static_cast<std::size_t>(*c)];
        if (!(h >= leastGrabDepth) || !candidate.isInSpans(x))
            continue;
        const double base = candidate.baseY(x);
        // With base 100 and snow 10 deep, y from 86 to 99 counts as a hit.
        if (base - h - 4 <= y && y <= base - 1)
            return PileHit { &candidate, *c };
    }
    return std::nullopt;
}

Pile* Simulation::pile(std::uint32_t id)
{
    return pileView().pile(id);
}

void Simulation::removePile(std::uint32_t id, bool keep)
{
    const auto found = piles.find(id);
    if (found == piles.end())
        return;
    piles.erase(found);
    if (id != dockWindowID && snowStore)
        snowStore->release(id, keep);
}

void Simulation::settleSharedPiles()
{
    for (const auto& visible : visiblePiles) {
        Pile& candidate = *visible;
        if (candidate.windowID == dockWindowID || &candidate == ground.get())
            continue;
        PileSnow& snow = *candidate.snow;
        const Simulation* other = snow.liveSettler();
        // Another world keeps the settling only while it still shows this window's pile; otherwise
        // this world takes over.
        if (other && other != this) {
            const auto theirs = other->piles.find(candidate.windowID);
            if (theirs != other->piles.end() && theirs->second->hasSpans()) {
                candidate.settlesHere = false;
                continue;
            }
        }
        snow.settler = handle_;
        candidate.settlesHere = true;
    }
}

void Simulation::clearPiles()
{
    for (auto& [id, held] : piles)
        held->clear();
    ground->clear();
    clearSnowToys(*this);
}

} // namespace kelvara
