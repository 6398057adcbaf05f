/*
 * Counts the users of each window's snow and decides what survives when the count reaches zero. A
 * claim takes an idle id off the parked list, and a last release with keep puts it back at the
 * end. Each claim therefore needs one matching release.
 */
#include "Engine/World/SnowStore.hpp"

#include <algorithm>

namespace kelvara {

Simulation* PileSnow::liveSettler() const
{
    // The lock ends on return, so the pointer does not keep the world alive.
    const auto handle = settler.lock();
    return handle ? handle->world : nullptr;
}

std::shared_ptr<PileSnow> SnowStore::claim(std::uint32_t id)
{
    auto& entry = snow[id];
    if (!entry)
        entry = std::make_shared<PileSnow>();
    if (entry->users == 0)
        unpark(id);
    entry->users += 1;
    return entry;
}

void SnowStore::release(std::uint32_t id, bool keep)
{
    const auto found = snow.find(id);
    if (found == snow.end())
        return;
    PileSnow& pileSnow = *found->second;
    // Already idle: a second release must not park the id twice.
    if (pileSnow.users <= 0)
        return;
    pileSnow.users -= 1;
    if (pileSnow.users > 0)
        return;
    if (!keep) {
        snow.erase(found);
        unpark(id);
        return;
    }
    // With 64 parked, the push makes 65, which fits the reserved storage, before the front is
    // dropped.
    const bool full = parked.size() >= maxParked;
    parked.push_back(id);
    if (full) {
        const std::uint32_t oldest = parked.front();
        parked.erase(parked.begin());
        // The oldest may have been claimed again meanwhile; only idle snow is forgotten.
        const auto old = snow.find(oldest);
        if (old != snow.end() && old->second->users <= 0)
            snow.erase(old);
    }
}

void SnowStore::unpark(std::uint32_t id)
{
    const auto at = std::find(parked.begin(), parked.end(), id);
    if (at != parked.end())
        parked.erase(at);
}

} // namespace kelvara
