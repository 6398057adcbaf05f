#pragma once

#include "Platform/SessionNotices.hpp"

namespace kelvara::platform {

// Notices sent by hand: post() tells the observers at once, as the real sources do on the main thread.
class FakeSessionNotices final : public SessionNotices {
public:
    Watchers::ID observe(SystemNotice notice, std::function<void()> handler) override
    {
        return observers.add(notice, std::move(handler));
    }
    void removeObserver(Watchers::ID observer) override { observers.remove(observer); }

    void pollDisplayPower() override
    {
        ++powerPolls;
        if (displaysAsleep == toldAsleep)
            return;
        toldAsleep = displaysAsleep;
        post(displaysAsleep ? SystemNotice::screensDidSleep : SystemNotice::screensDidWake);
    }
    std::optional<bool> screenSaverActive() override
    {
        ++screenSaverAsks;
        return screenSaver;
    }
    void allowSleep() override { sleepWaits = false; }

    void post(SystemNotice notice)
    {
        if (notice == SystemNotice::willSleep)
            sleepWaits = true;
        observers.notify(notice);
    }

    // What the system would answer.
    bool displaysAsleep = false;
    std::optional<bool> screenSaver = false;
    // What has been asked and what waits.
    bool toldAsleep = false;
    int powerPolls = 0;
    int screenSaverAsks = 0;
    bool sleepWaits = false; // a willSleep was posted and allowSleep has not been called since
    NoticeObservers observers;
};

} // namespace kelvara::platform
