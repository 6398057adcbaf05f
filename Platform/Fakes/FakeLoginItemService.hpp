#pragma once
// Scriptable login-item service: tests set what the next calls answer.

#include "Platform/LoginItemService.hpp"

namespace kelvara::platform {

class FakeLoginItemService final : public LoginItemService {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    // The status a successful register leaves (enabled, or requiresApproval to mimic a prompt).
    LoginItemStatus statusAfterRegister = LoginItemStatus::enabled;
    std::string nextError; // a failure for every following call while non-empty
    int registerCalls = 0;
    int unregisterCalls = 0;

    LoginItemStatus status() const override { return currentStatus; }

    LoginItemResult registerItem() override
    {
        ++registerCalls;
        if (!nextError.empty())
            return { nextError };
        currentStatus = statusAfterRegister;
        return {};
    }

    LoginItemResult unregisterItem() override
    {
        ++unregisterCalls;
        if (!nextError.empty())
            return { nextError };
        currentStatus = LoginItemStatus::notRegistered;
        return {};
    }
};

} // namespace kelvara::platform
