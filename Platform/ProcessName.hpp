#pragma once
// The short name of a running process, for telling screen-capture helpers apart. Reads only the name.
#include <cstdint>
#include <string>

namespace kelvara::platform {

// The process's command name; empty when the process is gone or cannot be read.
std::string processName(std::int32_t pid);

} // namespace kelvara::platform
