#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvara {

std::optional<PileHit> Simulation::pileAt(double x, double y, double prevY)
{
    double reach = 1.5 * maxPileHeight_;
    if (bottomDrift)
        reach = std::max(reach, 1.5 * bottomDriftMaxHeight_);
    reach += 2;
    if (hitBoxes.empty())
        return std::nullopt;

    std::optional<PileHit> best;
    double bestTop = std::numeric_limits<double>::infinity();
    for (const PileHitBox& box : hitBoxes) {
        if (!(box.minX <= x && x < box.maxX && y >= box.edgeY - reach
                && prevY <= box.edgeY + cornerRadius + 1))
            continue;
        if (box.index < 0 || static_cast<std::size_t>(box.index) >= visiblePiles.size())
            continue;
        Pile& candidate = *visiblePiles[static_cast<std::size_t>(box.index)];
        auto c = candidate.column(x);
        if (!c)
            continue;
        if (!candidate.isInSpans(x)) {
            // A flake striking the ground where the Dock stands goes to the ground just beyond the Dock.
            if (&candidate != ground.get() || !dockBox || !candidate.hasSpans())
                continue;
            const WindowRect& dock = *dockBox;
            if (!(dock.x <= x && x < dock.x + dock.width))
                continue;
            const double aim = x < dock.x + dock.width / 2 ? dock.x - 4 : dock.x + dock.width + 4;
            const auto span = std::find_if(candidate.spans.begin(), candidate.spans.end(),
                [aim](const Span& s) { return s.contains(aim); });
            if (span == candidate.spans.end())
                continue;
            c = candidate.column(aim);
            if (!c)
                continue;
        }
        const double top = candidate.columnTopY(*c);
        if (prevY <= top + 1 && y >= top && top < bestTop) {
            best = PileHit { &candidate, *c };
            bestTop = top;
        }
    }
    return best;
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
        if (base - h - 4 <= y && y <= base - 1)
            return PileHit { &candidate, *c };
    }
    return std::nullopt;
}

Pile* Simulation::pile(std::uint32_t id)
{
    if (id == groundWindowID)
        return ground.get();
    const auto found = piles.find(id);
    return found == piles.end() ? nullptr : found->second.get();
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
