#pragma once

#include "Platform/UserNotices.hpp"

#include <string>
#include <vector>

namespace kelvara::platform {

// Records what was shown; `showable` false plays a desktop with nowhere to show messages.
class FakeUserNotices final : public UserNotices {
public:
    struct Shown {
        std::string title;
        std::string body;
    };
    std::vector<Shown> shown;
    bool showable = true;

protected:
    bool show(const std::string& title, const std::string& body) override
    {
        if (!showable)
            return false;
        shown.push_back({ title, body });
        return true;
    }
};

} // namespace kelvara::platform
