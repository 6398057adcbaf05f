/*
 * Answers desktop queries straight from public fields, so a test decides each answer by
 * assignment. Motion, power and screen sources also keep a Watchers list and call it back on
 * demand. Session and modifier-key sources have no such list, so a new value there is seen only at
 * the next query.
 */
#pragma once

#include "Platform/ModifierKeys.hpp"
#include "Platform/MotionPreference.hpp"
#include "Platform/PowerSource.hpp"
#include "Platform/ScreenSource.hpp"
#include "Platform/SessionSource.hpp"

#include <utility>

namespace kelvara::platform {

// Scriptable stand-ins for the desktop facts: set a field, then call changed() where a real source would
// call back.

class FakeMotionPreference final : public MotionPreference {
public:
    bool reduceMotion() const override { return reduce; }
    Watchers::ID watch(std::function<void()> changed) override { return watchers.add(std::move(changed)); }
    void unwatch(Watchers::ID watcher) override { watchers.remove(watcher); }
    void change(bool value)
    {
        // The field is set before notifying, so a callback that calls reduceMotion() already reads
        // the new value.
        reduce = value;
        watchers.notify();
    }
    bool reduce = false;
    Watchers watchers;
};

class FakePowerSource final : public PowerSource {
public:
    bool isOnBattery() override { return onBattery; }
    bool isLowPowerMode() override { return lowPowerMode; }
    Watchers::ID watch(std::function<void()> changed) override
    {
        // Grows with each watch and does not fall on unwatch, so it counts calls, not live
        // watchers.
        ++watchCalls;
        return watchers.add(std::move(changed));
    }
    void unwatch(Watchers::ID watcher) override { watchers.remove(watcher); }
    // Only notifies; set onBattery or lowPowerMode first, or watchers will read the old values.
    void changed() { watchers.notify(); }
    bool onBattery = false;
    bool lowPowerMode = false;
    int watchCalls = 0;
    Watchers watchers;
};

class FakeSessionSource final : public SessionSource {
public:
    std::optional<LoginSession> loginSession() override { return session; }
    bool displayAsleep() override { return asleep; }
    // A session exists by default; assign nullopt to play its absence.
    std::optional<LoginSession> session = LoginSession { false, true };
    bool asleep = false;
};

class FakeScreenSource final : public ScreenSource {
public:
    // Returns a copy, so later edits to list do not reach a caller's earlier result.
    std::vector<ScreenInfo> screens() override { return list; }
    Watchers::ID watch(std::function<void()> changed) override { return watchers.add(std::move(changed)); }
    void unwatch(Watchers::ID watcher) override { watchers.remove(watcher); }
    void changed() { watchers.notify(); }
    std::vector<ScreenInfo> list;
    Watchers watchers;
};

class FakeModifierKeys final : public ModifierKeys {
public:
    bool isOptionDown() override { return optionDown; }
    bool isShiftDown() override { return shiftDown; }
    bool optionDown = false;
    bool shiftDown = false;
};

} // namespace kelvara::platform
