#pragma once
// One pass drawn twice, by OpenGL into an offscreen target and by SoftwareCommands into a memory
// target, and the two pictures compared channel by channel. llvmpipe filters and blends in 8-bit fixed
// point, so channels may differ a little, and pixels on a triangle's edge may fall either way.

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"
#include "tests/Kelvara/Gpu/MemorySoftwareTarget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace kelvara::app::testing {

// The draws of one pass; buffers and textures are made through the commands given.
using PassDraws = std::function<void(GpuCommands& gpu)>;

// A whole frame: target, pass (view size = target size in points unless the draws set another), commit.
inline void drawPass(GpuCommands& gpu, const PassDraws& draws)
{
    const auto size = gpu.acquireTarget();
    ASSERT_TRUE(size.has_value());
    gpu.beginPass();
    gpu.setViewSize(static_cast<float>(size->width), static_cast<float>(size->height));
    draws(gpu);
    gpu.endPass();
    gpu.commit(0);
}

struct DrawnBoth {
    QImage gl;
    QImage cpu;
};

// Whole frames, made by the callable (acquire, pass, commit), drawn by both; the last one is compared.
inline DrawnBoth drawFramesBoth(
    GpuContext& context, QSize size, const std::function<void(GpuCommands&)>& frames)
{
    GlOffscreenTarget glTarget(size);
    GlCommands gl(context, glTarget);
    frames(gl);
    gl.finish();
    MemorySoftwareTarget memory({ size.width(), size.height() });
    SoftwareCommands cpu(memory);
    frames(cpu);
    return { glTarget.read(), memory.image() };
}

inline DrawnBoth drawBoth(GpuContext& context, QSize size, const PassDraws& draws)
{
    return drawFramesBoth(context, size, [&](GpuCommands& gpu) { drawPass(gpu, draws); });
}

struct Likeness {
    int drawn = 0; // pixels not transparent in either picture
    int off = 0; // pixels with a channel beyond the tolerance
    int worst = 0; // largest channel difference
    int x = -1; // the first pixel off
    int y = -1;
};

inline Likeness compare(const QImage& gl, const QImage& cpu, int tolerance)
{
    Likeness likeness;
    for (int y = 0; y < gl.height(); ++y) {
        for (int x = 0; x < gl.width(); ++x) {
            const Rgba a = pixelAt(gl, x, y);
            const Rgba b = pixelAt(cpu, x, y);
            if (a.a == 0 && b.a == 0 && a.r == 0 && b.r == 0 && a.g == 0 && b.g == 0 && a.b == 0 && b.b == 0)
                continue;
            ++likeness.drawn;
            const int d = std::max(
                { std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
            likeness.worst = std::max(likeness.worst, d);
            if (d > tolerance && likeness.off++ == 0) {
                likeness.x = x;
                likeness.y = y;
            }
        }
    }
    return likeness;
}

// Alike when something was drawn and at most `edgeFraction` of the drawn pixels differ by more than
// `tolerance` in a channel.
inline ::testing::AssertionResult alike(const DrawnBoth& both, int tolerance = 3, double edgeFraction = 0.01)
{
    if (both.gl.size() != both.cpu.size())
        return ::testing::AssertionFailure() << "the pictures differ in size";
    const Likeness likeness = compare(both.gl, both.cpu, tolerance);
    std::ostringstream text;
    text << likeness.drawn << " pixels drawn, " << likeness.off << " beyond " << tolerance << ", worst "
         << likeness.worst;
    if (likeness.off > 0) {
        const Rgba a = pixelAt(both.gl, likeness.x, likeness.y);
        const Rgba b = pixelAt(both.cpu, likeness.x, likeness.y);
        text << "; first at (" << likeness.x << ", " << likeness.y << "): GL " << a.r << ' ' << a.g << ' '
             << a.b << ' ' << a.a << ", CPU " << b.r << ' ' << b.g << ' ' << b.b << ' ' << b.a;
    }
    if (likeness.drawn == 0)
        return ::testing::AssertionFailure() << "nothing was drawn";
    if (likeness.off > static_cast<int>(edgeFraction * likeness.drawn))
        return ::testing::AssertionFailure() << text.str();
    return ::testing::AssertionSuccess() << text.str();
}

// A buffer holding the records, made and filled through the commands given.
template <class Record> GpuBufferId bufferOf(GpuCommands& gpu, const std::vector<Record>& records)
{
    const GpuBufferId buffer = gpu.makeBuffer(records.size() * sizeof(Record));
    gpu.upload(buffer, records.data(), records.size() * sizeof(Record));
    return buffer;
}

} // namespace kelvara::app::testing
