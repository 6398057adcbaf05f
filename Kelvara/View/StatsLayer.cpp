/*
 * Sums frame and poll figures over windows of about half a second and turns them into the text of
 * the statistics box. Ticks and polls add to shared totals, and the tick that fills the window
 * formats them, raises the text version and clears them. The window and surface counts and the
 * note outlast that reset.
 */
#include "Kelvara/View/StatsLayer.hpp"

#include <cstdio>

namespace kelvara::app {

void StatsLayer::setShown(bool shown)
{
    shown_ = shown;
    if (shown)
        restart();
}

void StatsLayer::restart()
{
    frames = 0;
    elapsed = 0;
    simTotal = 0;
    drawTotal = 0;
    polls = 0;
    pollTotal = 0;
    pollMax = 0;
}

void StatsLayer::tick(double dt, double stepTime, double drawTime, const StatsFigures& figures)
{
    // Stored before formatting, because format reads this member and not the figures' own flag.
    smoothing = figures.smoothing;
    ++frames;
    elapsed += dt;
    simTotal += stepTime;
    drawTotal += drawTime;
    if (elapsed < refreshInterval)
        return;
    // The text must be made before restart clears the totals it reads.
    text_ = format(figures);
    ++textVersion_;
    restart();
}

void StatsLayer::poll(double duration, int windows, int surfaces)
{
    ++polls;
    pollTotal += duration;
    if (duration > pollMax)
        pollMax = duration;
    windowCount = windows;
    surfaceCount = surfaces;
}

std::string StatsLayer::format(const StatsFigures& figures) const
{
    // Turns a total in seconds into milliseconds per frame: 0.06 s over 30 frames gives 2 ms.
    const double perFrame = frames > 0 ? 1000.0 / frames : 0;
    const double pollAverage = polls > 0 ? pollTotal / polls * 1000 : 0;
    const double seconds = elapsed > 0 ? elapsed : 1;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
        "  %.0f/%.0f fps%s \u00b7 %lld flakes \u00b7 snow %.0f%% \u00b7 sim %.2f ms \u00b7 draw %.2f ms "
        "\u00b7 wind %+.0f  \n"
        "  poll %.2f ms (max %.2f, %.0f/s) \u00b7 %lld windows \u00b7 %lld surfaces  ",
        frames / seconds, figures.targetFPS, smoothing ? " smooth" : "", figures.flakes, figures.share * 100,
        simTotal * perFrame, drawTotal * perFrame, figures.wind, pollAverage, pollMax * 1000, polls / seconds,
        static_cast<long long>(windowCount), static_cast<long long>(surfaceCount));
    std::string text = buffer;
    if (!note.empty())
        text += "\n  " + note + "  ";
    return text;
}

} // namespace kelvara::app
