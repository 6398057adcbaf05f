/*
 * Turns a bottom-left scissor box into the top-left, half-open pixel bounds that the triangle and
 * rectangle drawing clip to.
 */
#include "Kelvara/Gpu/SoftwareRaster.hpp"

namespace kelvara::app::soft {

ClipRect clipOf(TargetSize target, const ScissorBox* scissor)
{
    ClipRect clip { 0, 0, std::max(target.width, 0), std::max(target.height, 0) };
    if (scissor == nullptr)
        return clip;
    // GL counts scissor rows from the bottom.
    clip.left = std::max(clip.left, scissor->x);
    clip.right = std::min(clip.right, scissor->x + std::max(scissor->width, 0));
    // Target height 100, scissor y 10 and height 20 give rows 70 up to 90.
    clip.top = std::max(clip.top, target.height - scissor->y - std::max(scissor->height, 0));
    clip.bottom = std::min(clip.bottom, target.height - scissor->y);
    // A scissor wholly off the target leaves left >= right or top >= bottom, which empty()
    // reports.
    return clip;
}

} // namespace kelvara::app::soft
