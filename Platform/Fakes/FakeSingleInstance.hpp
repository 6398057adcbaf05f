#pragma once
// Single instance for tests: the role is set by hand and a later launch is simulated by askToShow.

#include "Platform/SingleInstance.hpp"

namespace kelvara::platform {

class FakeSingleInstance final : public SingleInstance {
public:
    InstanceRole role = InstanceRole::primary;
    int claims = 0;

    InstanceRole claim() override
    {
        ++claims;
        return role;
    }
    void setShowHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    void askToShow()
    {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
};

} // namespace kelvara::platform
