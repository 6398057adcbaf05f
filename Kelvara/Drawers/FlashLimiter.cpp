#include "Kelvara/Drawers/FlashLimiter.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {
namespace {

// Onsets computed from a clock and an age that both advance by the same steps agree to far better.
constexpr double sameOnset = 1e-4;

} // namespace

bool FlashLimiter::admit(double onset)
{
    int recent = 0;
    for (const Decision& decision : decisions_) {
        if (!decision.used)
            continue;
        if (std::abs(decision.onset - onset) < sameOnset)
            return decision.admitted;
        if (decision.admitted && std::abs(onset - decision.onset) < window)
            ++recent;
    }
    const bool admitted = recent < perSecond;
    // The earliest onset is forgotten first: the flashes still alive are the latest ones.
    Decision* slot = &decisions_[0];
    for (Decision& decision : decisions_) {
        if (!decision.used) {
            slot = &decision;
            break;
        }
        if (decision.onset < slot->onset)
            slot = &decision;
    }
    *slot = { onset, admitted, true };
    return admitted;
}

bool FlashLimiter::isLarge(double diameter, double viewWidth, double viewHeight)
{
    const double side = std::min(viewWidth, viewHeight);
    return side > 0 && diameter >= largeShare * side;
}

void FlashLimiter::reset()
{
    decisions_ = {};
}

} // namespace kelvara::app
