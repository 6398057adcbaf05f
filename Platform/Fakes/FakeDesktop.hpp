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
  void watch(std::function<void()> changed) override { onChange = std::move(changed); }
  void change(bool value) {
    reduce = value;
    if (onChange) onChange();
  }
  bool reduce = false;
  std::function<void()> onChange;
};

class FakePowerSource final : public PowerSource {
public:
  bool isOnBattery() override { return onBattery; }
  bool isLowPowerMode() override { return lowPowerMode; }
  void watch(std::function<void()> changed) override {
    ++watchCalls;
    onChange = std::move(changed);
  }
  void changed() {
    if (onChange) onChange();
  }
  bool onBattery = false;
  bool lowPowerMode = false;
  int watchCalls = 0;
  std::function<void()> onChange;
};

class FakeSessionSource final : public SessionSource {
public:
  std::optional<LoginSession> loginSession() override { return session; }
  bool displayAsleep() override { return asleep; }
  std::optional<LoginSession> session = LoginSession{false, true};
  bool asleep = false;
};

class FakeScreenSource final : public ScreenSource {
public:
  std::vector<ScreenInfo> screens() override { return list; }
  void watch(std::function<void()> changed) override { onChange = std::move(changed); }
  void changed() {
    if (onChange) onChange();
  }
  std::vector<ScreenInfo> list;
  std::function<void()> onChange;
};

class FakeModifierKeys final : public ModifierKeys {
public:
  bool isOptionDown() override { return optionDown; }
  bool optionDown = false;
};

} // namespace kelvara::platform
