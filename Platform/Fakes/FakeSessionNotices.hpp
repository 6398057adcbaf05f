/*
 * Routes hand-posted events to one Watchers list per notice. The owners map ties the id given to a
 * caller to its notice and inner id, which unwatch needs to find the right list.
 */
#pragma once

#include "Platform/SessionNotices.hpp"

#include <map>
#include <utility>

namespace kelvara::platform {

// Session events posted by hand; remembers every registration.
class FakeSessionNotices final : public SessionNotices {
public:
    Watchers::ID watch(SessionNotice notice, std::function<void()> callback) override
    {
        ++registrations[notice];
        // Ids from separate lists may coincide, so callers get one from a shared counter.
        const Watchers::ID id = ++lastID_;
        owners.emplace(id, std::pair { notice, watchers[notice].add(std::move(callback)) });
        return id;
    }
    void unwatch(Watchers::ID watcher) override
    {
        const auto found = owners.find(watcher);
        // An unknown or already removed id is ignored.
        if (found == owners.end())
            return;
        watchers[found->second.first].remove(found->second.second);
        owners.erase(found);
    }
    void post(SessionNotice notice) { watchers[notice].notify(); }

    // Sums watch calls, so unwatching does not lower it.
    int totalRegistrations() const
    {
        int total = 0;
        for (const auto& [notice, count] : registrations)
            total += count;
        return total;
    }

    std::map<SessionNotice, int> registrations;
    std::map<SessionNotice, Watchers> watchers;
    std::map<Watchers::ID, std::pair<SessionNotice, Watchers::ID>> owners;

private:
    Watchers::ID lastID_ = 0;
};

} // namespace kelvara::platform
