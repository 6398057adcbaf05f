// The snow window drawn on the CPU over a real desktop (Xvfb, openbox, xcompmgr): it keeps a 32-bit
// ARGB visual, what is drawn reaches the window and the screen, a moved shape leaves nothing behind,
// and drawing goes on after hiding, recreating and resizing the window; mixed, it hands frames to
// OpenGL and back. Every test runs in a process of its own with the drawing it asks for; one run also
// goes without MIT-SHM, as a remote display would.

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/MixedCommands.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

constexpr std::uint32_t red = 0xffff0000u; // premultiplied ARGB, as the window stores it

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

struct Geometry {
    int depth = 0;
    int width = 0;
    int height = 0;
};

std::optional<Geometry> geometryOf(unsigned long window)
{
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        connection(), xcb_get_geometry(connection(), static_cast<xcb_window_t>(window)), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const Geometry geometry { reply->depth, reply->width, reply->height };
    std::free(reply);
    return geometry;
}

// The window's own pixels in the box (from its pixmap: the compositor redirects it), as ARGB words.
std::vector<std::uint32_t> windowPixels(unsigned long window, const QRect& box)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window),
            static_cast<std::int16_t>(box.x()), static_cast<std::int16_t>(box.y()),
            static_cast<std::uint16_t>(box.width()), static_cast<std::uint16_t>(box.height()), ~0u),
        nullptr);
    if (reply == nullptr)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(box.width() * box.height()));
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) >= pixels.size() * 4)
        std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
    else
        pixels.clear();
    std::free(reply);
    return pixels;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) < 25 && qBlue(pixel) < 25;
}

// Whether the screen shows red all over the box, or nowhere in it.
bool screenShowsRed(const QRect& box, bool shown)
{
    const QImage screen = OverlayDesktop::grabScreen();
    if (screen.isNull())
        return false;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (isRed(screen.pixel(x, y)) != shown)
                return false;
    return true;
}

bool waitFor(const std::function<bool()>& condition)
{
    return OverlayDesktop::processEventsUntil(condition, 20000);
}

class CpuSnowWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const OverlayDesktop::Readiness ready = desktop_.startUnlessMissing(overlaySkipReason);
        if (!ready.skip.empty())
            GTEST_SKIP() << ready.skip;
        ASSERT_TRUE(ready.failure.isEmpty()) << ready.failure.toStdString();
        const QRect box = QGuiApplication::primaryScreen()->geometry();
        screen_ = { 0, 0, static_cast<double>(box.width()), static_cast<double>(box.height()) };
        // Read once per process, when the first snow window is made.
        qputenv("KELVARA_DRAWING", drawingName(drawing_));
        window_ = std::make_unique<OverlayWindow>(screen_, OverlayWindow::Layer::above);
        ASSERT_EQ(window_->drawing(), drawing_)
            << "KELVARA_DRAWING=" << drawingName(drawing_) << " was not taken";
        strip_ = window_->gpu().makeBuffer(4 * sizeof(PileVertex));
        show();
    }

    void show()
    {
        window_->showOverlay();
        ASSERT_TRUE(waitFor([this] { return window_->isExposed(); })) << "the snow window never showed";
    }

    // One frame with a red rectangle (points, which are the window's pixels here), or nothing, and with
    // smoke (of nothing) when asked; false when the window never had a frame to draw into.
    bool draw(std::optional<QRect> box, bool withSmoke = false)
    {
        GpuCommands& gpu = window_->gpu();
        std::optional<TargetSize> size;
        if (!waitFor([&] { return (size = gpu.acquireTarget()).has_value(); }))
            return false;
        gpu.beginPass();
        gpu.setViewSize(static_cast<float>(size->width), static_cast<float>(size->height));
        if (box) {
            const auto x0 = static_cast<float>(box->left());
            const auto y0 = static_cast<float>(box->top());
            const auto x1 = static_cast<float>(box->right() + 1);
            const auto y1 = static_cast<float>(box->bottom() + 1);
            const PileVertex corners[] = { { { 1, 0, 0, 1 }, { x0, y0 } }, { { 1, 0, 0, 1 }, { x0, y1 } },
                { { 1, 0, 0, 1 }, { x1, y0 } }, { { 1, 0, 0, 1 }, { x1, y1 } } };
            gpu.upload(strip_, corners, sizeof corners);
            gpu.usePipeline(Pipeline::pile);
            gpu.bindBuffer(strip_, 0);
            gpu.drawStrip(4);
        }
        if (withSmoke)
            gpu.usePipeline(Pipeline::smoke);
        gpu.endPass();
        gpu.commit(0);
        return true;
    }

    // Draws the same frame, as the view does at every tick, until the screen shows it: a window shown
    // again may take the first frames before the compositor has it back.
    bool drawUntilShown(const QRect& box)
    {
        return waitFor([&] { return draw(box) && screenShowsRed(onScreen(box), true); });
    }

    // Whether the window holds red in the box and nothing in the frame around it.
    bool windowHolds(const QRect& box)
    {
        const QRect around = box.adjusted(-6, -6, 6, 6);
        std::vector<std::uint32_t> ring = windowPixels(window_->winId(), around);
        if (ring.empty())
            return false;
        for (int y = 0; y < around.height(); ++y)
            for (int x = 0; x < around.width(); ++x) {
                const bool inside = box.contains(around.x() + x, around.y() + y);
                if (ring[static_cast<std::size_t>(y * around.width() + x)] != (inside ? red : 0u))
                    return false;
            }
        return true;
    }

    // A box of the window where the screen shows it.
    QRect onScreen(const QRect& box) const
    {
        const platform::DesktopRect frame = OverlayDesktop::clientFrame(window_->winId());
        return box.translated(static_cast<int>(frame.x), static_cast<int>(frame.y));
    }

    Drawing drawing_ = Drawing::cpu;
    OverlayDesktop desktop_;
    platform::DesktopRect screen_;
    std::unique_ptr<OverlayWindow> window_;
    GpuBufferId strip_ = 0;
};

TEST_F(CpuSnowWindow, KeepsA32BitVisualWhileTheAuroraStaysOnOpenGl)
{
    const std::optional<Geometry> geometry = geometryOf(window_->winId());
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->depth, 32);
    EXPECT_EQ(geometry->width, static_cast<int>(screen_.width));
    AuroraWindow aurora(screen_);
    EXPECT_EQ(aurora.drawing(), Drawing::gl);
    // Any depth-32 visual would do for the X server; xwininfo sees what the window manager sees.
    EXPECT_TRUE(OverlayDesktop::run(
        QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window_->winId()) })
                    .contains(QStringLiteral("Depth: 32")));
}

TEST_F(CpuSnowWindow, DrawnBoxesLandInTheWindowAndOnTheScreen)
{
    const QRect box(100, 80, 60, 40);
    ASSERT_TRUE(draw(box));
    EXPECT_TRUE(waitFor([&] { return windowHolds(box); }));
    EXPECT_TRUE(waitFor([&] { return screenShowsRed(box, true); })) << "the compositor never showed it";
    const bool remote = std::getenv("KELVARA_TEST_XVFB_WITHOUT") != nullptr;
    EXPECT_EQ(window_->sharesMemory(), !remote);
}

TEST_F(CpuSnowWindow, AMovedShapeLeavesNoTrail)
{
    const QRect first(100, 80, 60, 40);
    const QRect moved(130, 100, 60, 40);
    ASSERT_TRUE(draw(first));
    ASSERT_TRUE(waitFor([&] { return screenShowsRed(first, true); }));
    ASSERT_TRUE(draw(moved));
    EXPECT_TRUE(waitFor([&] { return windowHolds(moved); }));
    // Where the shape was and is no longer: the desktop again, on the screen as in the window.
    const QRect left = QRect(first.left(), first.top(), moved.left() - first.left(), first.height());
    const QRect above = QRect(first.left(), first.top(), first.width(), moved.top() - first.top());
    EXPECT_TRUE(waitFor([&] { return screenShowsRed(moved, true); }));
    EXPECT_TRUE(screenShowsRed(left, false));
    EXPECT_TRUE(screenShowsRed(above, false));
    ASSERT_TRUE(draw(std::nullopt));
    EXPECT_TRUE(waitFor([&] { return screenShowsRed(moved, false); })) << "an emptied frame left the shape";
}

TEST_F(CpuSnowWindow, DrawsAgainAfterHidingRecreatingAndResizing)
{
    const QRect box(100, 80, 60, 40);
    ASSERT_TRUE(draw(box));
    ASSERT_TRUE(waitFor([&] { return screenShowsRed(box, true); }));

    window_->hideOverlay();
    ASSERT_TRUE(waitFor([&] { return screenShowsRed(box, false); }));
    show();
    // The same picture again: the window holds none of it after mapping, so it is sent whole.
    EXPECT_TRUE(drawUntilShown(box)) << "nothing drawn after showing again";

    window_->recreate({ 40, 30, 400, 300 });
    show();
    EXPECT_TRUE(drawUntilShown(box)) << "nothing drawn in the recreated window";
    EXPECT_TRUE(windowHolds(box));

    window_->resize(220, 160);
    ASSERT_TRUE(waitFor([&] {
        const auto geometry = geometryOf(window_->winId());
        return geometry && geometry->width == 220 && geometry->height == 160;
    }));
    const QRect inside(150, 100, 50, 40);
    EXPECT_TRUE(drawUntilShown(inside)) << "nothing drawn after resizing";
    EXPECT_TRUE(windowHolds(inside));
}

// Mixed drawing on a real window: the CPU's boxes, then OpenGL's whole swaps once smoke shows, then the
// CPU again with a whole frame, each leaving nothing of the others on the screen.
class MixedSnowWindow : public CpuSnowWindow {
protected:
    MixedSnowWindow() { drawing_ = Drawing::mixed; }
};

TEST_F(MixedSnowWindow, HandsFramesToOpenGlAndBackLeavingNothingBehind)
{
    const QRect first(100, 80, 60, 40);
    const QRect second(300, 200, 50, 30);
    const QRect third(520, 90, 40, 40);
    ASSERT_TRUE(drawUntilShown(first));
    ASSERT_TRUE(draw(first, true));
    ASSERT_TRUE(drawUntilShown(second)) << "OpenGL's frame never showed";
    EXPECT_TRUE(screenShowsRed(onScreen(first), false));
    // OpenGL's frames until the CPU takes over; its first frame draws elsewhere.
    for (int i = 0; i <= MixedDrawing::calmFramesForCpu && !window_->drawsOnCpu(); ++i)
        ASSERT_TRUE(draw(second));
    ASSERT_TRUE(window_->drawsOnCpu());
    ASSERT_TRUE(drawUntilShown(third)) << "the CPU's frame never showed";
    EXPECT_TRUE(screenShowsRed(onScreen(second), false)) << "OpenGL's last frame stayed on the screen";
    EXPECT_TRUE(windowHolds(third));
}

} // namespace
} // namespace kelvara::app::testing
