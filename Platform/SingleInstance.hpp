#pragma once
// Keeps the program to one running copy per user session.

#include <functional>
#include <string>

namespace kelvara::platform {

enum class InstanceRole {
    primary, // this is the one copy: go on starting
    secondary // another copy runs (and was asked to show itself, where it could be): quit now
};

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Decides once, at start. When no way of coordinating works, answers primary: a second copy
    // is better than none.
    virtual InstanceRole claim() = 0;
    // Runs on the main thread each time a later launch asks this copy to show itself.
    virtual void setShowHandler(std::function<void()> handler) = 0;
};

} // namespace kelvara::platform
