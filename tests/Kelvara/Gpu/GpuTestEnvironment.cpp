/*
 * Makes the OpenGL context, its offscreen surface and the GpuContext once per process and hands
 * out the same pointer afterwards. The first failure ends the attempt and leaves its text in
 * skipReason or buildError for the tests to report.
 */
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

namespace kelvara::app::testing {
namespace {

struct Shared {
    std::unique_ptr<QOpenGLContext> gl;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<GpuContext> context;
    bool tried = false;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

} // namespace

GpuContext* GpuTestEnvironment::context()
{
    Shared& s = shared();
    if (s.tried)
        return s.context.get();
    // Set before anything can fail, so a failed attempt is not repeated and later calls return
    // null at once.
    s.tried = true;
    if (!skipReason.empty())
        return nullptr;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setAlphaBufferSize(8);
    s.gl = std::make_unique<QOpenGLContext>();
    s.gl->setFormat(format);
    s.surface = std::make_unique<QOffscreenSurface>();
    s.surface->setFormat(format);
    s.surface->create();
    if (!s.gl->create() || !s.gl->makeCurrent(s.surface.get())) {
        skipReason = "No OpenGL 3.3 core context can be made here";
        return nullptr;
    }
    GpuContext::Made made = GpuContext::make();
    if (!made.context) {
        buildError = made.error;
        return nullptr;
    }
    s.context = std::move(made.context);
    return s.context.get();
}

void GpuTestEnvironment::release()
{
    Shared& s = shared();
    // The GpuContext goes before doneCurrent(), and the surface only after it. tried stays true,
    // so context() returns null from here on.
    s.context.reset();
    if (s.gl)
        s.gl->doneCurrent();
    s.surface.reset();
    s.gl.reset();
}

} // namespace kelvara::app::testing
