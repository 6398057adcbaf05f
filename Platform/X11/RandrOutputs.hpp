#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara::platform {

struct RandrOutput {
    std::uint32_t id = 0; // the output's X id
    std::string name; // the connector, e.g. "eDP-1", "HDMI-2"
    std::string edid; // raw bytes; empty when the output has none
};

// The RandR outputs of the X display named by DISPLAY; empty without a display or RandR.
std::vector<RandrOutput> readRandrOutputs();

} // namespace kelvara::platform
