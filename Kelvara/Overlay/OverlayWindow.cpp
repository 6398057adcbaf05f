#include "Kelvara/Overlay/OverlayWindow.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"
#include "Kelvara/Gpu/SwapTally.hpp"
#include "Kelvara/View/PetCursor.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/UserNotices.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>

#include <cmath>
#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logOverlay, "kelvara.overlay")

platform::OverlayLayer platformLayer(OverlayWindow::Layer layer)
{
    return layer == OverlayWindow::Layer::above ? platform::OverlayLayer::above
                                                : platform::OverlayLayer::below;
}

int pixels(double points, double scale)
{
    return std::max(1, static_cast<int>(std::lround(points * scale)));
}

} // namespace

GlScaledWindowTarget::GlScaledWindowTarget(QOpenGLContext& context, QWindow& window)
    : context_(context)
    , window_(window)
{
}

GlScaledWindowTarget::~GlScaledWindowTarget()
{
    if (framebuffer_ == 0 || !context_.makeCurrent(&window_))
        return;
    QOpenGLExtraFunctions* gl = context_.extraFunctions();
    gl->glDeleteFramebuffers(1, &framebuffer_);
    gl->glDeleteTextures(1, &texture_);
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

    QOpenGLExtraFunctions* gl = context_.extraFunctions();
    if (framebuffer_ == 0) {
        gl->glGenFramebuffers(1, &framebuffer_);
        gl->glGenTextures(1, &texture_);
    }
    GLint width = 0;
    GLint height = 0;
    gl->glBindTexture(GL_TEXTURE_2D, texture_);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != drawn_.width || height != drawn_.height) {
        gl->glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGBA8, drawn_.width, drawn_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        const bool complete = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, context_.defaultFramebufferObject());
        if (!complete) {
            gl->glBindTexture(GL_TEXTURE_2D, 0);
            return std::nullopt;
        }
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return drawn_;
}

GLuint GlScaledWindowTarget::framebuffer() const
{
    return offscreen_ ? framebuffer_ : context_.defaultFramebufferObject();
}

void GlScaledWindowTarget::present()
{
    if (offscreen_) {
        QOpenGLExtraFunctions* gl = context_.extraFunctions();
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_.defaultFramebufferObject());
        gl->glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, 0, 0, shown_.width, shown_.height,
            GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, context_.defaultFramebufferObject());
    }
    context_.swapBuffers(&window_);
    tallySwap();
}

OverlayWindow::OverlayWindow(const platform::DesktopRect& screenFrame, Layer layer)
    : layer_(layer)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(sharedContext().format());
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
        | (layer == Layer::above ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint));
    setGeometry(QRect(static_cast<int>(std::lround(screenFrame.x)),
        static_cast<int>(std::lround(screenFrame.y)), static_cast<int>(std::lround(screenFrame.width)),
        static_cast<int>(std::lround(screenFrame.height))));
    create();
    platform::prepareOverlayWindow(winId(), platformLayer(layer_));
    platform::setOverlayInputShape(winId(), false);
    target_ = std::make_unique<GlScaledWindowTarget>(sharedContext(), *this);
    target_->makeCurrent();
    commands_ = std::make_unique<GlCommands>(GpuContext::shared(), *target_);
}

OverlayWindow::~OverlayWindow()
{
    // The GPU objects go while their context is current on this window.
    if (target_)
        target_->makeCurrent();
    commands_.reset();
    target_.reset();
    if (QOpenGLContext::currentContext() == &sharedContext())
        sharedContext().doneCurrent();
    if (handle() != nullptr)
        platform::processWindowStack().withdraw(winId());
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

bool OverlayWindow::compositorPresent()
{
    const bool present = platform::compositorRunning();
    static bool logged = false;
    if (present)
        return true;
    const char* const why = "No compositing manager is running, so the weather windows stay hidden: without "
                            "one they would cover the desktop in black. Start a compositor (such as picom or "
                            "xcompmgr) to see the weather.";
    if (!std::exchange(logged, true))
        qCWarning(logOverlay, "%s", why);
    if (userNotices != nullptr)
        userNotices->tell("no compositor", "Kelvara's weather is hidden", why);
    return false;
}

void OverlayWindow::showOverlay()
{
    if (QWindow::isVisible() || !compositorPresent())
        return;
    // The window manager drops the states when a window is withdrawn: write them again before mapping.
    platform::prepareOverlayWindow(winId(), platformLayer(layer_));
    show();
    platform::requestOverlayStates(winId(), platformLayer(layer_));
    platform::setOverlayInputShape(winId(), !ignoresMouse_);
    // A mapped overlay may land above the panels: the stack puts them back on top.
    if (layer_ == Layer::above)
        platform::processWindowStack().enroll(
            winId(), platform::StackTier::overlay, platform::StackKind::managed);
}

void OverlayWindow::hideOverlay()
{
    hide();
}

bool OverlayWindow::isStranded() const
{
    return platform::overlayOnOtherWorkspace(winId()).value_or(false);
}

void OverlayWindow::rejoinAllWorkspaces()
{
    if (!QWindow::isVisible()) {
        platform::prepareOverlayWindow(winId(), platformLayer(layer_));
        return;
    }
    hideOverlay();
    showOverlay(); // writes the states again before mapping
}

void OverlayWindow::recreate(const platform::DesktopRect& screenFrame)
{
    hideOverlay();
    // The GPU objects belong to the shared context, not to the native window: only the surface is new.
    if (QOpenGLContext::currentContext() == &sharedContext() && sharedContext().surface() == this)
        sharedContext().doneCurrent();
    platform::processWindowStack().withdraw(winId());
    destroy();
    setGeometry(QRect(static_cast<int>(std::lround(screenFrame.x)),
        static_cast<int>(std::lround(screenFrame.y)), static_cast<int>(std::lround(screenFrame.width)),
        static_cast<int>(std::lround(screenFrame.height))));
    create();
    platform::prepareOverlayWindow(winId(), platformLayer(layer_));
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

void OverlayWindow::setDrawableScale(double scale)
{
    if (!target_)
        return;
    if (std::abs(scale - devicePixelRatio()) < 1e-9)
        target_->setScale(std::nullopt);
    else
        target_->setScale(scale);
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
