#pragma once
// Records what would have been started, and starts nothing.

#include "Platform/ProcessLauncher.hpp"

#include <functional>

namespace kelvara::platform {

class FakeProcessLauncher final : public ProcessLauncher {
public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Start> starts;
    bool succeeds = true;
    long long pid = 4242;
    std::function<void()> onStart; // runs at each start, before it answers

    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override
    {
        starts.push_back({ program, arguments });
        if (onStart)
            onStart();
        return succeeds;
    }
    long long processId() const override { return pid; }
};

} // namespace kelvara::platform
