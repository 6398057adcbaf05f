#pragma once
// What one drawing of an aurora window showed, and when the next one differs enough to be drawn. The
// aurora and the fog move a few points a second and are drawn at a quarter of the screen's pixels, so
// most frames would put the same picture again: those are skipped.

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <optional>

namespace kelvara::app {

// The uniforms of each program drawn; none for one not drawn.
struct SkyPicture {
    std::optional<AuroraUniforms> aurora;
    std::optional<FogUniforms> fog;
};

// Whether `next` would look different from `shown`: a program starts or stops, the view or the inset
// changes, a light changes by a few hundredths, or a curtain, a ray or the mist moves by a point or two
// (under half a pixel of the quarter-size drawing).
bool changesVisibly(const SkyPicture& shown, const SkyPicture& next);

} // namespace kelvara::app
