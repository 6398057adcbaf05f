#include "Kelvara/Overlay/AuroraWindow.hpp"

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Gpu/GpuCommands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara::app {

namespace {

struct CurtainTriples {
    std::array<Float4, 3> shape;
    std::array<Float4, 3> look;
};

// The curtain presets as the shader reads them; computed once per process.
const CurtainTriples& curtainTriples()
{
    static const CurtainTriples triples = [] {
        CurtainTriples made {};
        const auto& curtains = Aurora::curtains();
        for (std::size_t k = 0; k < 3; ++k) {
            const Aurora::Curtain& c = curtains[k];
            made.shape[k] = { static_cast<float>(c.y0), static_cast<float>(c.amplitude),
                static_cast<float>(c.frequency), static_cast<float>(c.speed) };
            made.look[k] = { static_cast<float>(c.height), static_cast<float>(c.brightness),
                static_cast<float>(c.seed), 0 };
        }
        return made;
    }();
    return triples;
}

float wrapped(double seconds)
{
    return static_cast<float>(std::fmod(seconds, AuroraRenderer::timeWrap));
}

} // namespace

AuroraUniforms AuroraRenderer::auroraUniforms(
    const Aurora& aurora, double width, double height, double topInset)
{
    AuroraUniforms u {};
    u.viewSize = { static_cast<float>(width), static_cast<float>(height) };
    u.designScale = static_cast<float>(std::max(height, 1.0) / designHeight);
    u.time = wrapped(aurora.time);
    u.rayClock = wrapped(aurora.rayClock);
    u.strength = static_cast<float>((aurora.surge * 0.75 + 1) * aurora.brightness * aurora.level);
    u.sky = aurora.nightSky ? static_cast<float>(aurora.level) : 0.0f;
    u.topInset = static_cast<float>(topInset);
    const CurtainTriples& triples = curtainTriples();
    std::copy(triples.shape.begin(), triples.shape.end(), u.shape);
    std::copy(triples.look.begin(), triples.look.end(), u.look);
    return u;
}

FogUniforms AuroraRenderer::fogUniforms(const Simulation& simulation, double width, double height)
{
    FogUniforms u {};
    u.viewSize = { static_cast<float>(width), static_cast<float>(height) };
    u.time = wrapped(simulation.time);
    u.drift = static_cast<float>(simulation.fogDrift);
    u.level = static_cast<float>(simulation.fogLevel);
    u.surge = static_cast<float>(simulation.blizzardSurge);
    u.topInset = static_cast<float>(simulation.topInset);
    u.unused = 0;
    return u;
}

double AuroraRenderer::litShare(const Simulation& simulation, double viewHeight)
{
    const Aurora& aurora = simulation.aurora();
    if (simulation.fogLevel > 0 || !(viewHeight > 0))
        return 1;
    if (!aurora.isOn && !(aurora.level > 0))
        return 0;
    // The shader's sky fades out at 0.7 of the height; a curtain lights down to 4 design points below
    // its edge, which swings by up to 1.4 of its amplitude. A few points more for the stretch's filter.
    double share = aurora.nightSky ? 0.7 : 0;
    for (const Aurora::Curtain& curtain : Aurora::curtains())
        share = std::max(share, (curtain.y0 + 1.4 * curtain.amplitude + 4) / designHeight);
    return std::min(share + 8 / viewHeight, 1.0);
}

void AuroraRenderer::drawFrame(const Simulation& simulation, double viewWidth, double viewHeight)
{
    const Aurora& aurora = simulation.aurora();
    SkyPicture next;
    if (aurora.isOn || aurora.level > 0) // still fading out
        next.aurora = auroraUniforms(aurora, viewWidth, viewHeight, simulation.topInset);
    if (simulation.fogLevel > 0)
        next.fog = fogUniforms(simulation, viewWidth, viewHeight);
    // The window keeps showing the last picture put.
    if (shown_ && !changesVisibly(*shown_, next))
        return;
    // One frame in flight: slot 0 is the only slot.
    if (gpu_.slotBusy(0))
        return;
    if (!gpu_.acquireTarget())
        return;
    gpu_.beginPass();
    if (next.aurora) {
        gpu_.usePipeline(Pipeline::aurora);
        gpu_.drawFullView(&*next.aurora, sizeof *next.aurora);
    }
    if (next.fog) {
        // Over the aurora.
        gpu_.usePipeline(Pipeline::fog);
        gpu_.drawFullView(&*next.fog, sizeof *next.fog);
    }
    gpu_.endPass();
    gpu_.commit(0);
    shown_ = next;
}

AuroraWindow::AuroraWindow(const platform::DesktopRect& screenFrame)
    : OverlayWindow(screenFrame, Layer::below)
    , renderer_(gpu())
{
    setDrawableScale(backingScale() * AuroraRenderer::drawScale);
}

AuroraWindow::~AuroraWindow() = default;

void AuroraWindow::orderOut()
{
    hideOverlay();
    renderer_.forget();
}

void AuroraWindow::exposeEvent(QExposeEvent* event)
{
    // A window mapped again may hold none of the pixels put before.
    renderer_.forget();
    OverlayWindow::exposeEvent(event);
}

void AuroraWindow::drawFrame(const Simulation& simulation)
{
    // The drawable follows the window's backing scale, at a quarter of its pixels each way.
    setDrawableScale(backingScale() * AuroraRenderer::drawScale);
    setLitShare(AuroraRenderer::litShare(simulation, height()));
    renderer_.drawFrame(simulation, width(), height());
}

} // namespace kelvara::app
