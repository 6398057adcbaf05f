#pragma once
// The wavy snow drift along the bottom of a stage: a slow swell of 1.6 waves (6 px) with a quicker
// ripple (3 px), its crest about 12 px below the top of its rect. Shared by the Snow Play stage and the
// onboarding's welcome picture.

#include "Kelvara/Previews/PreviewCanvas.hpp"

#include <array>

namespace kelvara::app {

using SnowDriftOutline = std::array<QPointF, 44>;

// The closed outline in `rect`: bottom-left, up the left edge, 41 crest points, bottom-right.
SnowDriftOutline snowDriftOutline(const QRectF& rect);

// The drift filled white at the top to a cold blue at the bottom, with a soft line along its crest.
void drawSnowDrift(PreviewCanvas& canvas, const QRectF& rect);

} // namespace kelvara::app
