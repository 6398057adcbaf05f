#pragma once

#include <string>
#include <vector>

namespace kelvara::platform {

// Starts another program that outlives this one: the moved or updated copy taking over.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The arguments go as a list, never through a shell. False when the program did not start.
    virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // This process's id.
    virtual long long processId() const = 0;
};

} // namespace kelvara::platform
