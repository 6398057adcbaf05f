#pragma once

#include <string_view>

namespace kelvara {

// Constants of the model as a whole.
struct EngineInfo {
    static constexpr std::string_view version = "0.1.0";
    // The world's fixed step in seconds; every rule that reasons about whole steps uses this one value.
    static constexpr double fixedStep = 1.0 / 60.0;
};

// The model's version, for logs and the saved files' writers.
const char* engineVersion();

} // namespace kelvara
