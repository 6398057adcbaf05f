// The debug options on every overlay: levels (tint, debugging views, Santa hats) written afresh at each
// application, requests (fill, clear, lightning, the New Year show) served once per change of their counter.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/DebugOptions.hpp"

namespace kelvara::app {

void OverlayController::applyDebugOptions()
{
    const DebugLayerFlags layers { debug_.tintOverlay(), debug_.showStats(), debug_.showSurfaces(),
        debug_.showGrabZones() };
    const std::optional<GregorianMoment> today
        = ChristmasSeason::gregorianMoment(services_.wallClock(), services_.calendar);
    const bool december = today && today->month == 12;
    const bool fill = debug_.fillPilesRequests() != handledFillRequests;
    const bool clear = debug_.clearPilesRequests() != handledClearRequests;
    for (Overlay& overlay : overlays_) {
        overlay.view->setDebugLayers(layers);
        Simulation& world = overlay.view->world();
        world.toys.santaHats = december || debug_.santaHat();
        // Short timers reach the self-building snowmen, the fox's visits and Santa's.
        applyPlayTimers(world);
        applySantaVisits(overlay);
        // Fill and clear reach stopped screens too.
        if (fill)
            world.fillPiles();
        if (clear)
            world.clearPiles();
    }
    // Served here once, so overlays built later do not repeat an old request.
    handledFillRequests = debug_.fillPilesRequests();
    handledClearRequests = debug_.clearPilesRequests();

    if (takeRequest(debug_.lightningRequests(), handledLightningRequests)) {
        // Every world has its rain, whatever the effect: the bolt strikes on every running screen.
        for (Overlay& overlay : overlays_) {
            if (!overlay.view->isRunning())
                continue;
            Simulation& world = overlay.view->world();
            world.rain().strikeLightning(world.width, world.height, world.topInset);
        }
    }
    // A show asked for by hand does not count as this year's.
    if (takeRequest(debug_.newYearShowRequests(), handledNewYearRequests))
        startNewYearShow();
}

} // namespace kelvara::app
