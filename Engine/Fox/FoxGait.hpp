#pragma once

#include <span>

// The fox's two animated movements as channel values for its rig (slots by motion channel). Both
// write zeros throughout when the buffer holds fewer than all 14 channels or the strength is not
// positive.
namespace kelvara::FoxGait {

// Points walked per trot cycle.
inline constexpr double strideLength = 29.0;

// The trot at `phase` radians: diagonal leg pairs swing together, the body bobs twice per cycle.
void trot(std::span<double> channels, double phase, double strength);

// A 9 Hz shake of the whole body `time` seconds into it.
void shake(std::span<double> channels, double time, double strength);

} // namespace kelvara::FoxGait
