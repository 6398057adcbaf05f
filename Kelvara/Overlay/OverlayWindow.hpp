#pragma once
// A transparent, frameless, unfocusable window covering one screen from its origin, on every workspace
// and out of taskbars, pagers and switchers: the snow window, override-redirect and kept above every frame
// by the window stack, or the aurora window, managed, sticky and below the normal windows.
// Click-through unless told to take clicks. Without a compositing manager it is never shown: every
// overlay window is withdrawn when the compositor goes, and those that were asked to show come back
// when one returns.
// The aurora window draws with OpenGL; the snow window as the drawing rule says: by default frame by
// frame with OpenGL or on the CPU, whichever costs less for what the frame holds.

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/GlLayer.hpp"
#include "Kelvara/Gpu/SwapTally.hpp"
#include "Kelvara/Overlay/DrawingChoice.hpp"
#include "Kelvara/View/ViewWindow.hpp"

#include <QWindow>

#include <memory>
#include <optional>

class QOpenGLContext;

namespace kelvara::platform {
class UserNotices;
}

namespace kelvara::app {

class MixedCommands;
class ShmWindowTarget;
class SoftwareCommands;
class SoftwareTarget;
class WeatherView;

// Draws into a window at a drawing scale of its own: directly when the scale is the window's, else
// into a framebuffer of that size stretched onto the window when shown.
class GlScaledWindowTarget final : public GlTarget {
public:
    GlScaledWindowTarget(QOpenGLContext& context, QWindow& window, SwapSource source);
    ~GlScaledWindowTarget() override;
    // Pixels per point; none draws at the window's own pixels.
    void setScale(std::optional<double> scale) { scale_ = scale; }
    // The share of the window's height, from its top, that a stretched drawing can light; the rest is
    // cleared without stretching anything there. None: all of it.
    void setLitShare(std::optional<double> share) { litShare_ = share; }
    bool makeCurrent() override;
    std::optional<TargetSize> begin() override;
    GLuint framebuffer() const override;
    void present() override;

private:
    QOpenGLContext& context_;
    QWindow& window_;
    SwapSource source_;
    std::optional<double> scale_;
    std::optional<double> litShare_;
    GlLayer scaled_; // the drawing at its own scale
    TargetSize drawn_;
    TargetSize shown_;
    bool offscreen_ = false;
};

class OverlayWindow : public QWindow, public ViewWindow {
public:
    enum class Layer { above, below };

    // screenFrame: the screen in global points.
    OverlayWindow(const platform::DesktopRect& screenFrame, Layer layer);
    ~OverlayWindow() override;

    GpuCommands& gpu() { return *commands_; }
    // How this window draws: OpenGL, on the CPU into shared memory put to the X server, or mixed.
    Drawing drawing() const { return drawing_; }
    // Whether the next frame is drawn on the CPU.
    bool drawsOnCpu() const;
    // Whether CPU frames reach the X server through shared memory (false before the first frame, with
    // OpenGL, and on a server that cannot share memory).
    bool sharesMemory() const;
    // The view whose presses this window passes on; not owned.
    void setView(WeatherView* view) { view_ = view; }

    // Shows the window without taking focus; without a compositing manager (said once) only once one
    // runs.
    void showOverlay();
    void hideOverlay();
    // Whether the window manager left the window on another workspace; false when that cannot be read,
    // and always for the snow window, which no window manager puts on a workspace.
    bool isStranded() const;
    // The aurora window: when the window manager lists it above an ordinary window, asks it again to keep
    // the window below them. After each map and workspace switch.
    void keepBelow();
    // Asks again for the window to be on every workspace; a shown window is hidden and shown for it.
    void rejoinAllWorkspaces();
    // Drops the native window and makes a new one, hidden, on the frame (global points).
    void recreate(const platform::DesktopRect& screenFrame);

    platform::DesktopRect frame() const override;
    double backingScale() const override;
    double refreshRate() const override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setCursorShape(CursorShape shape) override;
    void setDrawableScale(double scale) override;
    // See GlScaledWindowTarget::setLitShare.
    void setLitShare(std::optional<double> share);

    bool ignoresMouseEvents() const { return ignoresMouse_; }
    std::optional<CursorShape> cursorShape() const { return cursor_; }

    // The OpenGL context every overlay window draws with.
    static QOpenGLContext& sharedContext();
    // How snow windows draw in this process: the drawing rule on KELVARA_DRAWING, decided once. CPU
    // and mixed drawing keep the pixels of the pictures made with OpenGL.
    static Drawing snowDrawing();
    // Whether overlay windows may be shown; tells the user once when they may not.
    static bool compositorPresent();
    // After the compositing manager came or went: without one every overlay window is withdrawn (and the
    // user told once); with one those asked to show are shown again.
    static void compositorChanged();
    // Where that message goes besides the log; none: the log alone. For the whole process.
    static void setUserNotices(platform::UserNotices* notices);

protected:
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Before mapping: the states a window manager reads as it takes the aurora window.
    void prepareNative();

    Layer layer_;
    Drawing drawing_ = Drawing::gl;
    std::unique_ptr<GlScaledWindowTarget> target_; // OpenGL drawing
    std::unique_ptr<ShmWindowTarget> shmTarget_; // CPU drawing
    std::unique_ptr<SoftwareTarget> cpuTarget_;
    std::unique_ptr<GlCommands> glCommands_;
    std::unique_ptr<SoftwareCommands> cpuCommands_;
    std::unique_ptr<MixedCommands> mixedCommands_;
    GpuCommands* commands_ = nullptr;
    WeatherView* view_ = nullptr;
    bool ignoresMouse_ = true;
    bool wanted_ = false; // asked to show (and not hidden since)
    std::optional<CursorShape> cursor_;
};

} // namespace kelvara::app
