// The frame-cost benchmark's reference: one full-screen transparent overlay window of ours that only
// clears and swaps, 60 times a second, on the same context, window and frame clock as the weather.
#include "Kelvara/Gpu/SwapTally.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Platform/X11/QtFrameClock.hpp"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char** argv)
{
    // As the weather program does, so both pay the same for the software renderer's frame images.
    constexpr int threshold = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, threshold);

    // The reference clears and swaps with OpenGL, whatever the snow window would choose here.
    setenv("KELVARA_DRAWING", "gl", 1);
    QGuiApplication application(argc, argv);
    const QRect box = QGuiApplication::primaryScreen()->geometry();
    kelvara::app::OverlayWindow window(
        { static_cast<double>(box.x()), static_cast<double>(box.y()), static_cast<double>(box.width()),
            static_cast<double>(box.height()) },
        kelvara::app::OverlayWindow::Layer::above);
    window.showOverlay();
    if (!window.isVisible()) {
        std::fprintf(stderr, "bare_overlay: the overlay could not be shown (no compositor?)\n");
        return 1;
    }

    QOpenGLContext& context = kelvara::app::OverlayWindow::sharedContext();
    kelvara::platform::QtFrameClock clock;
    const auto link = clock.makeLink([&](double) {
        if (!window.isExposed() || !context.makeCurrent(&window))
            return;
        QOpenGLFunctions* gl = context.functions();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        context.swapBuffers(&window);
        kelvara::app::tallySwap();
    });
    link->setFrameRateRange({ 60, 60, 60 });
    return QGuiApplication::exec();
}
