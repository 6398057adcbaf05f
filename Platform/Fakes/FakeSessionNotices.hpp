#pragma once

#include "Platform/SessionNotices.hpp"

#include <map>
#include <utility>

namespace kelvara::platform {

// Session events posted by hand; remembers every registration and every question asked.
class FakeSessionNotices final : public SessionNotices {
public:
    Watchers::ID watch(SessionNotice notice, std::function<void()> callback) override
    {
        ++registrations[notice];
        const Watchers::ID id = ++lastID_;
        owners.emplace(id, std::pair { notice, watchers[notice].add(std::move(callback)) });
        return id;
    }
    void unwatch(Watchers::ID watcher) override
    {
        const auto found = owners.find(watcher);
        if (found == owners.end())
            return;
        watchers[found->second.first].remove(found->second.second);
        owners.erase(found);
    }
    void pollDisplayPower() override
    {
        ++powerPolls;
        if (displaysAsleep == toldAsleep)
            return;
        toldAsleep = displaysAsleep;
        post(displaysAsleep ? SessionNotice::screensDidSleep : SessionNotice::screensDidWake);
    }
    std::optional<bool> screenSaverActive() override
    {
        ++screenSaverAsks;
        return screenSaver;
    }
    void allowSleep() override { sleepWaits = false; }

    void post(SessionNotice notice)
    {
        if (notice == SessionNotice::willSleep)
            sleepWaits = true;
        watchers[notice].notify();
    }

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

    // What the system would answer.
    bool displaysAsleep = false;
    std::optional<bool> screenSaver = false;
    // What has been asked and what waits.
    bool toldAsleep = false;
    int powerPolls = 0;
    int screenSaverAsks = 0;
    bool sleepWaits = false; // a willSleep was posted and allowSleep has not been called since

private:
    Watchers::ID lastID_ = 0;
};

} // namespace kelvara::platform
