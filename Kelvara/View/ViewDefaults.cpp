/*
 * Reads the debugging defaults into a plain struct and derives from it the frame rate a view asks
 * for.
 */
#include "Kelvara/View/ViewDefaults.hpp"

#include "Platform/Defaults.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

ViewDefaults ViewDefaults::read(const platform::Defaults& defaults)
{
    ViewDefaults values;
    const double fps = defaults.doubleValue("debug.fps");
    // A NaN fails this test too and stays unset; 0.5 becomes 1 and 500 becomes 240.
    if (fps > 0)
        values.fps = std::clamp(fps, minFPS, maxFPS);
    const double scale = defaults.doubleValue("debug.renderScale");
    if (scale > 0)
        values.renderScale = std::clamp(scale, minRenderScale, maxRenderScale);
    values.keepPilesFull = defaults.boolValue("debug.keepPilesFull");
    if (const auto stored = defaults.object("debug.frameLog");
        stored && std::holds_alternative<std::string>(*stored)) {
        const std::string& path = std::get<std::string>(*stored);
        if (!path.empty())
            values.frameLogPath = path;
    }
    return values;
}

const ViewDefaults& ViewDefaults::shared(const platform::Defaults& defaults)
{
    // Later calls get these values whatever defaults they pass.
    static const ViewDefaults values = read(defaults);
    return values;
}

double ViewDefaults::rate(bool powerSaving) const
{
    // A debug rate skips power saving and the cap.
    if (fps > 0)
        return fps;
    const double full = displayRate > 0 ? std::min(displayRate, maxFPS) : 60;
    // A 144 Hz display gives 144, or 30 in power saving; a 24 Hz one stays at 24.
    const double wanted = powerSaving ? std::min(30.0, full) : full;
    return rendererCap > 0 ? std::min(wanted, rendererCap) : wanted;
}

} // namespace kelvara::app
