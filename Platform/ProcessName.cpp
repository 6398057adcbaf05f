/*
 * Reads the first line of the process's comm entry under /proc, where Linux keeps a shortened
 * program name.
 */
#include "Platform/ProcessName.hpp"

#include <fstream>

namespace kelvara::platform {

std::string processName(std::int32_t pid)
{
    if (pid <= 0)
        return {};
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name))
        return {};
    return name;
}

} // namespace kelvara::platform
