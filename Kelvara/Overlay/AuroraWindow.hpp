#pragma once
// The aurora and the blizzard fog of one screen, drawn in a window of their own just above the
// desktop picture and below every application window. Both are soft: they are drawn at a quarter of
// the screen's pixels each way, stretched with linear filtering, only when the picture would change
// visibly, with at most one frame in flight.

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/SkyPicture.hpp"
#include "Kelvara/View/AuroraPanel.hpp"

#include <memory>
#include <optional>

namespace kelvara {
class Aurora;
class Simulation;
} // namespace kelvara

namespace kelvara::app {

class GpuCommands;

// Fills the effect uniforms and encodes the aurora's one pass.
class AuroraRenderer {
public:
    static constexpr double drawScale = 0.25; // of the screen's pixels, in each direction
    static constexpr double designHeight = 956;
    static constexpr double timeWrap = 86400; // s: keeps the times precise as 32-bit floats

    explicit AuroraRenderer(GpuCommands& gpu)
        : gpu_(gpu)
    {
    }

    // The aurora (when on or still fading) and the fog (when its level is above 0); a frame that would
    // look as the last one drawn, or whose previous frame is still running, is skipped; neither still
    // clears the drawable.
    void drawFrame(const Simulation& simulation, double viewWidth, double viewHeight);
    // The next frame is drawn whatever it shows (the window lost its pixels).
    void forget() { shown_.reset(); }

    static AuroraUniforms auroraUniforms(const Aurora& aurora, double width, double height, double topInset);
    static FogUniforms fogUniforms(const Simulation& simulation, double width, double height);
    // The share of the view's height, from its top, the picture can light: all of it under fog, else
    // down to the night sky's fade or the lowest a curtain's edge can swing, whichever is lower.
    static double litShare(const Simulation& simulation, double viewHeight);

private:
    GpuCommands& gpu_;
    std::optional<SkyPicture> shown_;
};

// The real aurora window on X11.
class AuroraWindow final : public OverlayWindow, public AuroraPanel {
public:
    explicit AuroraWindow(const platform::DesktopRect& screenFrame);
    ~AuroraWindow() override;

    bool isVisible() const override { return QWindow::isVisible(); }
    void orderOut() override;
    void orderFront() override { showOverlay(); }
    void drawFrame(const Simulation& simulation) override;

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    AuroraRenderer renderer_;
};

} // namespace kelvara::app
