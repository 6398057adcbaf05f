#include "Platform/WindowStack.hpp"

#include <algorithm>

namespace kelvara::platform {

void WindowStack::enroll(std::uintptr_t window, StackTier tier, StackKind kind)
{
    if (window == 0)
        return;
    std::erase_if(order_, [window](const StackEntry& entry) { return entry.window == window; });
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
