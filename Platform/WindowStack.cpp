/*
 * Keeps the program's windows sorted by tier and works out where its override-redirect windows
 * belong among the children of the root. Enrolling a window changes the order and hands it to the
 * subclass through apply, while withdrawing one changes the order alone. The free functions only
 * calculate, from that order and a bottom-to-top list of the root's children, and move no window
 * themselves. The restack budget is separate and works on times given by its caller.
 */
#include "Platform/WindowStack.hpp"

#include <algorithm>

namespace kelvara::platform {

void WindowStack::enroll(std::uintptr_t window, StackTier tier, StackKind kind)
{
    if (window == 0)
        return;
    // Dropping an old entry first keeps each window in the order once, so enrolling it again is a
    // move.
    std::erase_if(order_, [window](const StackEntry& entry) { return entry.window == window; });
    // The first entry of a higher tier marks the end of this one: with card, card, panel in the
    // order, a new card or overlay goes in before the panel.
    const auto above = std::find_if(
        order_.begin(), order_.end(), [tier](const StackEntry& entry) { return entry.tier > tier; });
    order_.insert(above, StackEntry { window, tier, kind });
    restack();
}

void WindowStack::withdraw(std::uintptr_t window)
{
    std::erase_if(order_, [window](const StackEntry& entry) { return entry.window == window; });
}

void WindowStack::restack()
{
    if (!order_.empty())
        apply(order_);
}

} // namespace kelvara::platform

namespace kelvara::platform {

namespace {

// Whether the top-level must stay under the program's override-redirect windows of the tier.
bool staysUnder(const TopLevel& top, StackTier tier)
{
    // A frame that holds a panel stays under panels and bubbles but not under an overlay; a frame
    // that holds none of the program's windows stays under every tier.
    return top.mapped && !top.overrideRedirect && (!top.holds || *top.holds <= tier);
}

} // namespace

std::vector<Placement> overrideRedirectPlacements(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren)
{
    std::vector<Placement> placements;
    std::optional<std::uintptr_t> lastAnchor;
    for (const StackEntry& entry : bottomUp) {
        // A window not (or no longer) a child of the root is not restacked.
        if (entry.kind != StackKind::overrideRedirect
            || std::none_of(rootChildren.begin(), rootChildren.end(),
                [&entry](const TopLevel& top) { return top.window == entry.window; }))
            continue;
        // Searched from the top down, so the first match is the highest such frame.
        const auto anchor = std::find_if(rootChildren.rbegin(), rootChildren.rend(),
            [&entry](const TopLevel& top) { return staysUnder(top, entry.tier); });
        const std::uintptr_t anchorWindow = anchor != rootChildren.rend() ? anchor->window : 0;
        // One after another above the same frame, or each on top in turn: the order holds either way.
        if (!placements.empty() && lastAnchor == anchorWindow && anchorWindow != 0) {
            // Two windows A and B over frame F become A above F, then B above A. Putting B above F
            // as well would slip it in under A and reverse their order.
            placements.push_back(Placement { entry.window, placements.back().window });
            continue;
        }
        lastAnchor = anchorWindow;
        if (anchorWindow != 0) {
            placements.push_back(Placement { entry.window, anchorWindow });
            continue;
        }
        // No anchor means that every mapped managed frame holds a tier above this entry's, so the
        // lowest one found is the ceiling without comparing tiers again.
        const auto ceiling = std::find_if(rootChildren.begin(), rootChildren.end(),
            [](const TopLevel& top) { return top.mapped && !top.overrideRedirect && top.holds; });
        if (ceiling != rootChildren.end())
            placements.push_back(Placement { entry.window, ceiling->window, true });
        else
            placements.push_back(Placement { entry.window, 0 });
    }
    return placements;
}

bool overrideRedirectCovered(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren)
{
    for (auto top = rootChildren.begin(); top != rootChildren.end(); ++top) {
        const auto entry = std::find_if(bottomUp.begin(), bottomUp.end(), [&top](const StackEntry& e) {
            return e.window == top->window && e.kind == StackKind::overrideRedirect;
        });
        if (entry == bottomUp.end() || !top->mapped)
            continue;
        const StackTier tier = entry->tier;
        // Only what stands above the window counts, so the search starts one place after it in the
        // bottom-to-top list.
        if (std::any_of(
                top + 1, rootChildren.end(), [tier](const TopLevel& t) { return staysUnder(t, tier); }))
            return true;
    }
    return false;
}

std::vector<Overlap> higherFramesUnder(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren)
{
    std::vector<Overlap> overlaps;
    for (auto top = rootChildren.begin(); top != rootChildren.end(); ++top) {
        const auto entry = std::find_if(bottomUp.begin(), bottomUp.end(), [&top](const StackEntry& e) {
            return e.window == top->window && e.kind == StackKind::overrideRedirect;
        });
        if (entry == bottomUp.end() || !top->mapped)
            continue;
        Overlap overlap { top->window, {} };
        for (auto under = rootChildren.begin(); under != top; ++under)
            if (under->mapped && !under->overrideRedirect && under->holds && *under->holds > entry->tier)
                overlap.framesUnder.push_back(under->window);
        // Added even when no frame is under it, so every mapped override-redirect window of the
        // order that is in the list gets a result.
        overlaps.push_back(std::move(overlap));
    }
    return overlaps;
}

bool RestackBudget::spend(double now)
{
    // Times leave the queue once they are a full second old, which relies on `now` not running
    // backwards. After restacks at 0, 0.1, 0.2, 0.3 and 0.4, one at 0.5 is refused and not
    // counted; at 1 the first time drops out and one may run.
    while (!spent_.empty() && now - spent_.front() >= 1)
        spent_.pop_front();
    if (static_cast<int>(spent_.size()) >= perSecond)
        return false;
    spent_.push_back(now);
    return true;
}

double RestackBudget::nextAllowed(double now) const
{
    if (static_cast<int>(spent_.size()) < perSecond)
        return now;
    // The fifth latest restack decides: with the times 0 to 0.4 above, the answer at 0.5 is 1. Old
    // times are not removed here, so max keeps the answer from lying in the past.
    return std::max(now, spent_[spent_.size() - perSecond] + 1);
}

} // namespace kelvara::platform
