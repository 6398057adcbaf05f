#pragma once
// One OpenGL 3.3 core context on an offscreen surface, made on first use and shared by the
// pixel tests; tests skip with the reason when it cannot be made.

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/GpuContext.hpp"

#include <QImage>
#include <QString>

#include <string>

namespace kelvara::app::testing {

class GpuTestEnvironment {
public:
    static inline std::string skipReason;
    static inline std::string buildError; // a context exists but the programs or textures failed
    // Null with skipReason set when there is no usable context.
    static GpuContext* context();
    static void release();
};

#define KELVARA_REQUIRE_GPU(context)                                                                         \
    GpuContext* context = ::kelvara::app::testing::GpuTestEnvironment::context();                            \
    if (context == nullptr && !::kelvara::app::testing::GpuTestEnvironment::buildError.empty())              \
        GTEST_FAIL() << ::kelvara::app::testing::GpuTestEnvironment::buildError;                             \
    if (context == nullptr)                                                                                  \
    GTEST_SKIP() << ::kelvara::app::testing::GpuTestEnvironment::skipReason

// Saves a rendered picture as <name>.png in the folder named by KELVARA_SAVE_RENDERS, when set,
// so a person can look at it.
inline void saveOnRequest(const QImage& image, const char* name)
{
    const QByteArray folder = qgetenv("KELVARA_SAVE_RENDERS");
    if (folder.isEmpty())
        return;
    image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name)
        + QStringLiteral(".png"));
}

// Straight (not premultiplied) view of one pixel of a premultiplied RGBA8888 image.
struct Rgba {
    int r, g, b, a;
};
inline Rgba pixelAt(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + x * 4;
    return { p[0], p[1], p[2], p[3] };
}

} // namespace kelvara::app::testing
