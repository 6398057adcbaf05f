#include "Kelvara/Overlay/OverlayWindow.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"
#include "Kelvara/Gpu/MixedCommands.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"
#include "Kelvara/Gpu/SwapTally.hpp"
#include "Kelvara/Overlay/ShmWindowTarget.hpp"
#include "Kelvara/View/PetCursor.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/UserNotices.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logOverlay, "kelvara.overlay")
Q_LOGGING_CATEGORY(logDrawing, "kelvara.drawing")

platform::OverlayLayer platformLayer(OverlayWindow::Layer layer)
{
    return layer == OverlayWindow::Layer::above ? platform::OverlayLayer::above
                                                : platform::OverlayLayer::below;
}

int pixels(double points, double scale)
{
    return std::max(1, static_cast<int>(std::lround(points * scale)));
}

QRect windowBox(const platform::DesktopRect& frame)
{
    return QRect(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
        static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

// Where the shared context is current when no window draws with it: pictures are still made with
// OpenGL (their pixels kept for the CPU) while the snow window draws on the CPU.
void parkSharedContext()
{
    QOpenGLContext& context = OverlayWindow::sharedContext();
    static QOffscreenSurface* const surface = [&context] {
        auto* made = new QOffscreenSurface; // lives as long as the context
        made->setFormat(context.format());
        made->create();
        return made;
    }();
    if (QOpenGLContext::currentContext() != &context)
        context.makeCurrent(surface);
}

// Leaves the shared context current on no window of ours.
void letContextGo()
{
    if (OverlayWindow::snowDrawing() != Drawing::gl)
        parkSharedContext();
    else
        OverlayWindow::sharedContext().doneCurrent();
}

// Frames on the CPU into the window's shared memory. Pictures made between frames need the shared
// context current, and a window that drew with it may have let it go.
class CpuWindowTarget final : public SoftwareTarget {
public:
    explicit CpuWindowTarget(ShmWindowTarget& target)
        : target_(target)
    {
    }
    std::optional<SoftwareFrame> begin() override
    {
        parkSharedContext();
        return target_.begin();
    }
    void present(std::span<const PixelBox> changed) override { target_.present(changed); }

private:
    ShmWindowTarget& target_;
};

// Every overlay window of the process, for the compositor's comings and goings.
std::vector<OverlayWindow*>& overlayWindows()
{
    static std::vector<OverlayWindow*> windows;
    return windows;
}

} // namespace

GlScaledWindowTarget::GlScaledWindowTarget(QOpenGLContext& context, QWindow& window, SwapSource source)
    : context_(context)
    , window_(window)
    , source_(source)
{
}

GlScaledWindowTarget::~GlScaledWindowTarget()
{
    if (scaled_.isMade() && context_.makeCurrent(&window_))
        scaled_.release(*context_.extraFunctions());
}

bool GlScaledWindowTarget::makeCurrent()
{
    return context_.makeCurrent(&window_);
}

std::optional<TargetSize> GlScaledWindowTarget::begin()
{
    if (!window_.isExposed() || !context_.makeCurrent(&window_))
        return std::nullopt;
    const double ratio = window_.devicePixelRatio();
    shown_ = { pixels(window_.width(), ratio), pixels(window_.height(), ratio) };
    const double scale = scale_.value_or(ratio);
    drawn_ = { pixels(window_.width(), scale), pixels(window_.height(), scale) };
    offscreen_ = drawn_.width != shown_.width || drawn_.height != shown_.height;
    if (!offscreen_)
        return shown_;

    if (!scaled_.fit(*context_.extraFunctions(), drawn_, context_.defaultFramebufferObject()))
        return std::nullopt;
    return drawn_;
}

GLuint GlScaledWindowTarget::framebuffer() const
{
    return offscreen_ ? scaled_.framebuffer() : context_.defaultFramebufferObject();
}

void GlScaledWindowTarget::present()
{
    if (offscreen_) {
        QOpenGLExtraFunctions* gl = context_.extraFunctions();
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.framebuffer());
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_.defaultFramebufferObject());
        // Stretching costs a software rasteriser per pixel shown: rows that stay clear are only cleared.
        // GL counts rows from the bottom.
        const int lit = litShare_
            ? std::clamp(static_cast<int>(std::ceil(*litShare_ * shown_.height)), 0, shown_.height)
            : shown_.height;
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(0, 0, shown_.width, shown_.height - lit);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glScissor(0, shown_.height - lit, shown_.width, lit);
        gl->glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, 0, 0, shown_.width, shown_.height,
            GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, context_.defaultFramebufferObject());
    }
    context_.swapBuffers(&window_);
    tallySwap(source_);
}

OverlayWindow::OverlayWindow(const platform::DesktopRect& screenFrame, Layer layer)
    : layer_(layer)
    , drawing_(layer == Layer::above ? snowDrawing() : Drawing::gl)
{
    // Either way the window keeps a 32-bit ARGB visual: the format asks for an alpha channel.
    setSurfaceType(drawing_ == Drawing::cpu ? QSurface::RasterSurface : QSurface::OpenGLSurface);
    setFormat(sharedContext().format());
    // The snow window is override-redirect: no window manager places it (xfwm4 would keep a managed one
    // inside the work area, under a top panel), grabs its clicks (mutter decides where a press goes from
    // the input shape a managed window had when it was mapped), frames it, focuses it, lists it or leaves
    // it on one workspace. The stack keeps it above the frames. The aurora window is managed, below them.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
        | (layer == Layer::above ? Qt::X11BypassWindowManagerHint : Qt::WindowStaysOnBottomHint));
    setGeometry(windowBox(screenFrame));
    create();
    prepareNative();
    platform::setOverlayInputShape(winId(), false);
    if (overlayWindows().empty())
        platform::watchCompositor(&OverlayWindow::compositorChanged);
    overlayWindows().push_back(this);
    if (drawing_ != Drawing::gl) {
        shmTarget_ = std::make_unique<ShmWindowTarget>(*this);
        cpuTarget_ = std::make_unique<CpuWindowTarget>(*shmTarget_);
        cpuCommands_ = std::make_unique<SoftwareCommands>(*cpuTarget_);
        commands_ = cpuCommands_.get();
    }
    // On the CPU alone the window is never made current nor swapped by OpenGL.
    if (drawing_ == Drawing::cpu)
        return;
    target_ = std::make_unique<GlScaledWindowTarget>(
        sharedContext(), *this, layer == Layer::below ? SwapSource::aurora : SwapSource::snow);
    target_->makeCurrent();
    glCommands_ = std::make_unique<GlCommands>(GpuContext::shared(), *target_);
    commands_ = glCommands_.get();
    if (drawing_ == Drawing::mixed) {
        mixedCommands_ = std::make_unique<MixedCommands>(*glCommands_, *cpuCommands_);
        commands_ = mixedCommands_.get();
    }
}

OverlayWindow::~OverlayWindow()
{
    std::erase(overlayWindows(), this);
    // The GPU objects go while their context is current on this window.
    if (target_)
        target_->makeCurrent();
    commands_ = nullptr;
    mixedCommands_.reset();
    glCommands_.reset();
    cpuCommands_.reset();
    cpuTarget_.reset();
    shmTarget_.reset();
    target_.reset();
    if (QOpenGLContext::currentContext() == &sharedContext() && sharedContext().surface() == this)
        letContextGo();
    if (handle() != nullptr)
        platform::processWindowStack().withdraw(winId());
}

bool OverlayWindow::sharesMemory() const
{
    return shmTarget_ && shmTarget_->sharesMemory();
}

bool OverlayWindow::drawsOnCpu() const
{
    return drawing_ == Drawing::cpu || (mixedCommands_ && mixedCommands_->drawsOnCpu());
}

Drawing OverlayWindow::snowDrawing()
{
    static const Drawing drawing = [] {
        // The renderer decides, so the shared objects are made first, in the parked context.
        parkSharedContext();
        const GpuContext& gpu = GpuContext::shared();
        const char* request = std::getenv("KELVARA_DRAWING");
        const DrawingChoice choice = chooseDrawing(
            request != nullptr ? std::optional<std::string_view>(request) : std::nullopt, gpu.renderer());
        if (choice.unknownRequest)
            qCWarning(logDrawing, "KELVARA_DRAWING=%s is none of gl, cpu and mixed: ignored", request);
        static constexpr const char* how[] = { "with OpenGL", "with the CPU",
            "frame by frame with the CPU, or with OpenGL while smoke, trails or flashes show" };
        qCInfo(logDrawing, "The renderer is \"%s\" (%s): the snow is drawn %s", gpu.renderer().c_str(),
            choice.softwareRenderer ? "software" : "hardware", how[static_cast<int>(choice.drawing)]);
        // Pictures made from here on keep their pixels for the CPU only where it may draw them.
        GpuContext::keepPictureCopies(keepsPictureCopies(choice.drawing));
        if (choice.drawing == Drawing::gl)
            sharedContext().doneCurrent();
        return choice.drawing;
    }();
    return drawing;
}

QOpenGLContext& OverlayWindow::sharedContext()
{
    static QOpenGLContext* context = [] {
        auto* made = new QOpenGLContext; // lives as long as the windows that draw with it
        made->setFormat(overlaySurfaceFormat(std::nullopt));
        made->create();
        return made;
    }();
    return *context;
}

namespace {

platform::UserNotices* userNotices = nullptr;

} // namespace

void OverlayWindow::setUserNotices(platform::UserNotices* notices)
{
    userNotices = notices;
}

namespace {

void tellNoCompositor()
{
    static bool logged = false;
    const char* const why = "No compositing manager is running, so the weather windows stay hidden: without "
                            "one they would cover the desktop in black. Start a compositor (such as picom or "
                            "xcompmgr) to see the weather.";
    if (!std::exchange(logged, true))
        qCWarning(logOverlay, "%s", why);
    if (userNotices != nullptr)
        userNotices->tell("no compositor", "Kelvara's weather is hidden", why);
}

} // namespace

bool OverlayWindow::compositorPresent()
{
    if (platform::compositorRunning())
        return true;
    tellNoCompositor();
    return false;
}

void OverlayWindow::compositorChanged()
{
    // The server says what holds now: a notice may come after another compositor took over.
    if (!platform::compositorRunning()) {
        bool wanted = false;
        for (OverlayWindow* window : overlayWindows()) {
            wanted = wanted || window->wanted_;
            window->hide(); // still wanted: shown again with the next compositor
        }
        if (wanted)
            tellNoCompositor();
        return;
    }
    bool shown = false;
    for (OverlayWindow* window : overlayWindows()) {
        if (window->wanted_ && !window->QWindow::isVisible()) {
            window->showOverlay();
            shown = true;
        }
    }
    if (shown)
        qCInfo(logOverlay, "A compositing manager runs again: the weather shows");
}

void OverlayWindow::showOverlay()
{
    wanted_ = true;
    if (QWindow::isVisible() || !compositorPresent())
        return;
    // The window manager drops the states when a window is withdrawn: write them again before mapping.
    prepareNative();
    show();
    platform::setOverlayInputShape(winId(), !ignoresMouse_);
    if (layer_ == Layer::below) {
        platform::requestOverlayStates(winId(), platformLayer(layer_));
        // The states went with the map request; where the window manager put the window shows only once it
        // has taken it: looked at then, and once more a little later.
        for (const int ms : { 500, 2000 })
            QTimer::singleShot(ms, this, [this] { keepBelow(); });
        return;
    }
    // Mapped on top of everything, the panels and the bubble among it: the stack puts the snow window under
    // them again, and keeps it above every frame from now on.
    platform::processWindowStack().enroll(
        winId(), platform::StackTier::overlay, platform::StackKind::overrideRedirect);
}

void OverlayWindow::hideOverlay()
{
    wanted_ = false;
    hide();
}

void OverlayWindow::keepBelow()
{
    if (layer_ != Layer::below || !QWindow::isVisible())
        return;
    if (platform::keepUnderOrdinaryWindows(winId()))
        qCInfo(logOverlay,
            "The aurora window was found above other windows: the window manager was asked "
            "again to keep it below them");
}

bool OverlayWindow::isStranded() const
{
    // No window manager puts an override-redirect window on a workspace.
    if (layer_ == Layer::above)
        return false;
    return platform::overlayOnOtherWorkspace(winId()).value_or(false);
}

void OverlayWindow::prepareNative()
{
    if (layer_ == Layer::below)
        platform::prepareOverlayWindow(winId(), platformLayer(layer_));
}

void OverlayWindow::rejoinAllWorkspaces()
{
    if (!QWindow::isVisible()) {
        prepareNative();
        return;
    }
    hideOverlay();
    showOverlay(); // writes the states again before mapping
}

void OverlayWindow::recreate(const platform::DesktopRect& screenFrame)
{
    hideOverlay();
    // The GPU objects belong to the shared context, not to the native window: only the surface is new.
    // The CPU target sees the new window at its next frame and shows that frame whole.
    if (QOpenGLContext::currentContext() == &sharedContext() && sharedContext().surface() == this)
        letContextGo();
    platform::processWindowStack().withdraw(winId());
    destroy();
    setGeometry(windowBox(screenFrame));
    create();
    prepareNative();
    platform::setOverlayInputShape(winId(), !ignoresMouse_);
}

platform::DesktopRect OverlayWindow::frame() const
{
    const QRect box = geometry();
    return platform::DesktopRect { static_cast<double>(box.x()), static_cast<double>(box.y()),
        static_cast<double>(box.width()), static_cast<double>(box.height()) };
}

double OverlayWindow::backingScale() const
{
    return devicePixelRatio();
}

double OverlayWindow::refreshRate() const
{
    return screen() != nullptr ? screen()->refreshRate() : 0;
}

void OverlayWindow::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == ignoresMouse_)
        return;
    ignoresMouse_ = ignores;
    platform::setOverlayInputShape(winId(), !ignores);
}

void OverlayWindow::setCursorShape(CursorShape shape)
{
    cursor_ = shape;
    switch (shape) {
    case CursorShape::arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case CursorShape::openHand:
        setCursor(Qt::OpenHandCursor);
        break;
    case CursorShape::closedHand:
        setCursor(Qt::ClosedHandCursor);
        break;
    case CursorShape::pointingHand:
        setCursor(Qt::PointingHandCursor);
        break;
    case CursorShape::openPet:
        setCursor(petCursor(false));
        break;
    case CursorShape::pressedPet:
        setCursor(petCursor(true));
        break;
    }
}

void OverlayWindow::setLitShare(std::optional<double> share)
{
    if (target_)
        target_->setLitShare(share);
}

void OverlayWindow::setDrawableScale(double scale)
{
    // On the CPU the frame is always drawn at the window's own pixels: the view's points map onto
    // whatever size the target has, and stretching a smaller frame would cost what it saves.
    if (!target_)
        return;
    if (std::abs(scale - devicePixelRatio()) < 1e-9)
        target_->setScale(std::nullopt);
    else
        target_->setScale(scale);
}

void OverlayWindow::exposeEvent(QExposeEvent* event)
{
    // A window mapped again holds none of the pixels put before.
    if (shmTarget_ && isExposed())
        shmTarget_->showWholeNext();
    QWindow::exposeEvent(event);
}

void OverlayWindow::mousePressEvent(QMouseEvent* event)
{
    if (view_ == nullptr)
        return QWindow::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        view_->mouseDown();
    } else if (event->button() == Qt::RightButton) {
        if (!view_->rightMouseDown())
            QWindow::mousePressEvent(event);
    }
}

void OverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (view_ != nullptr && (event->buttons() & Qt::LeftButton) != 0)
        view_->mouseDragged();
    else
        QWindow::mouseMoveEvent(event);
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (view_ != nullptr && event->button() == Qt::LeftButton)
        view_->mouseUp();
    else
        QWindow::mouseReleaseEvent(event);
}

} // namespace kelvara::app
