#pragma once
// The repeatable randomness of the preview sketches: every flake, drop or spark is a function of its
// index, so a sketch keeps no particle state and can be paused, resumed or redrawn at any moment.

#include <cstdint>

namespace kelvara::app {

// A number in [0, 1) in steps of one millionth for an item index (any, negative too) and a salt 0…6.
double previewHash(std::int64_t index, int salt);

// The remainder of v by m moved into [0, m).
double wrapValue(double v, double m);

} // namespace kelvara::app
