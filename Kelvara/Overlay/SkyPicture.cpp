#include "Kelvara/Overlay/SkyPicture.hpp"

#include <cmath>

namespace kelvara::app {
namespace {

// Steps of the clocks and lights that stay below what shows at a quarter of the pixels, where a pixel
// spans four points at one pixel per point: each keeps a move under half a pixel there. The curtains' lower
// edges move at most about 6 points a second, the rays 2.7 points per unit of their clock (which runs up to
// three times as fast in a surge), the mist 0.75 to 2.4 points per point of drift and at most 5 points a
// second of its own time outside a surge.
constexpr float curtainSeconds = 0.25f;
constexpr float rayClockStep = 0.5f;
constexpr float lightStep = 0.03f;
constexpr float fogSeconds = 0.1f;
constexpr float driftStep = 0.5f;
constexpr float surgeStep = 0.03f;

bool moved(float a, float b, float step)
{
    return !(std::fabs(a - b) < step);
}

bool auroraChanges(const AuroraUniforms& a, const AuroraUniforms& b)
{
    // The design scale follows the view's height.
    return a.viewSize != b.viewSize || a.topInset != b.topInset || moved(a.time, b.time, curtainSeconds)
        || moved(a.rayClock, b.rayClock, rayClockStep) || moved(a.strength, b.strength, lightStep)
        || moved(a.sky, b.sky, lightStep);
}

bool fogChanges(const FogUniforms& a, const FogUniforms& b)
{
    return a.viewSize != b.viewSize || a.topInset != b.topInset || moved(a.time, b.time, fogSeconds)
        || moved(a.drift, b.drift, driftStep) || moved(a.level, b.level, lightStep)
        || moved(a.surge, b.surge, surgeStep);
}

template <class Uniforms>
bool partChanges(const std::optional<Uniforms>& shown, const std::optional<Uniforms>& next,
    bool (*changes)(const Uniforms&, const Uniforms&))
{
    if (shown.has_value() != next.has_value())
        return true;
    return shown && changes(*shown, *next);
}

} // namespace

bool changesVisibly(const SkyPicture& shown, const SkyPicture& next)
{
    return partChanges(shown.aurora, next.aurora, auroraChanges)
        || partChanges(shown.fog, next.fog, fogChanges);
}

} // namespace kelvara::app
