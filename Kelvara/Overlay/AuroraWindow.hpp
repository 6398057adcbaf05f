#pragma once
// The aurora and the blizzard fog of one screen, drawn in a window of their own just above the
// desktop picture and below every application window, at half the screen's pixels, with at most
// one frame in flight.

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/View/AuroraPanel.hpp"

#include <memory>

namespace kelvara {
class Aurora;
class Simulation;
} // namespace kelvara

namespace kelvara::app {

class GpuCommands;

// Fills the effect uniforms and encodes the aurora's one pass.
class AuroraRenderer {
public:
    static constexpr double drawScale = 0.5; // of the screen's pixels, in each direction
    static constexpr double designHeight = 956;
    static constexpr double timeWrap = 86400; // s: keeps the times precise as 32-bit floats

    explicit AuroraRenderer(GpuCommands& gpu)
        : gpu_(gpu)
    {
    }

    // The aurora (when on or still fading) and the fog (when its level is above 0); the previous
    // frame still running skips the frame; neither still clears the drawable.
    void drawFrame(const Simulation& simulation, double viewWidth, double viewHeight);

    static AuroraUniforms auroraUniforms(const Aurora& aurora, double width, double height, double topInset);
    static FogUniforms fogUniforms(const Simulation& simulation, double width, double height);

private:
    GpuCommands& gpu_;
};

// The real aurora window on X11.
class AuroraWindow final : public OverlayWindow, public AuroraPanel {
public:
    explicit AuroraWindow(const platform::DesktopRect& screenFrame);
    ~AuroraWindow() override;

    bool isVisible() const override { return QWindow::isVisible(); }
    void orderOut() override { hideOverlay(); }
    void orderFront() override { showOverlay(); }
    void drawFrame(const Simulation& simulation) override;

private:
    AuroraRenderer renderer_;
};

} // namespace kelvara::app
