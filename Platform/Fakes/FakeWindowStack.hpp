#pragma once

#include "Platform/WindowStack.hpp"

namespace kelvara::platform {

// A window stack that remembers each order it was asked to apply.
class FakeWindowStack final : public WindowStack {
public:
    std::vector<std::vector<StackEntry>> applied;

protected:
    void apply(const std::vector<StackEntry>& bottomUp) override { applied.push_back(bottomUp); }
};

} // namespace kelvara::platform
