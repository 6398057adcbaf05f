// Mixed drawing over a real OpenGL context and a CPU target in memory: a frame with smoke hands the
// next frames to OpenGL, which must find every buffer and picture made and filled while the CPU drew,
// and the CPU's first frame after OpenGL is presented whole.

#include "Kelvara/Gpu/MixedCommands.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGl.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGlRecords.hpp"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::app {
namespace {

using testing::alike;
using testing::bufferOf;
using testing::drawPass;

constexpr int side = 96;

// What a drawer makes once and then only draws: flakes, and a picture drawn as a sprite.
struct Made {
    GpuBufferId flakes = 0;
    GpuBufferId sprites = 0;
    GpuTextureId picture = 0;
};

std::vector<std::uint8_t> gradientPicture()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int a = 120 + 8 * y;
            rgba.insert(rgba.end(),
                { static_cast<std::uint8_t>(x * 15 * a / 255), static_cast<std::uint8_t>(90 * a / 255),
                    static_cast<std::uint8_t>(a / 2), static_cast<std::uint8_t>(a) });
        }
    }
    return rgba;
}

void drawScene(GpuCommands& gpu, Made& made, bool withSmoke)
{
    if (made.flakes == 0) {
        made.flakes = bufferOf(gpu,
            std::vector<SnowInstance> { { { 20.3f, 24.6f }, 14, 0.9f, { 0, 0 } },
                { { 61.7f, 30.2f }, 22, 0.7f, { 0, 0 } }, { { 44.1f, 70.8f }, 9, 1, { 0, 0 } } });
        made.sprites = bufferOf(gpu,
            std::vector<SpriteInstance> {
                { { 2, 0 }, { 0, 2 }, { 50.4f, 50.2f }, { 16, 16 }, { 1, 1, 1, 1 } } });
        const std::vector<std::uint8_t> picture = gradientPicture();
        made.picture = gpu.writeTexture(0, 16, 16, picture.data());
    }
    gpu.usePipeline(Pipeline::alpha);
    gpu.bindSharedTexture(0, SharedTexture::flakeMiddle);
    gpu.bindBuffer(made.flakes, 0);
    gpu.drawQuads(3);
    gpu.usePipeline(Pipeline::sprite);
    gpu.bindTexture(0, made.picture);
    gpu.bindBuffer(made.sprites, 0);
    gpu.drawQuads(1);
    if (withSmoke)
        testing::drawQuadsOf(gpu, Pipeline::smoke, testing::someGlows());
}

// The calm scene as the CPU alone draws it.
testing::MemorySoftwareTarget calmScene()
{
    testing::MemorySoftwareTarget memory({ side, side });
    SoftwareCommands reference(memory);
    Made own;
    drawPass(reference, [&](GpuCommands& gpu) { drawScene(gpu, own, false); });
    return memory;
}

// Mixed commands over an offscreen OpenGL target and a CPU target in memory.
struct Rig {
    GlOffscreenTarget glTarget { QSize(side, side) };
    GlCommands gl;
    testing::MemorySoftwareTarget memory { TargetSize { side, side } };
    SoftwareCommands cpu { memory };
    MixedCommands mixed { gl, cpu };
    Made made;

    explicit Rig(GpuContext& context)
        : gl(context, glTarget)
    {
    }
    void frame(bool withSmoke)
    {
        drawPass(mixed, [this, withSmoke](GpuCommands& gpu) { drawScene(gpu, made, withSmoke); });
    }
};

TEST(MixedCommands, OpenGlTakesOverWithWhatTheCpuWasGivenAndHandsBackAWholeFrame)
{
    KELVARA_REQUIRE_GPU(context);
    Rig rig(*context);

    testing::MemorySoftwareTarget referenceMemory = calmScene();

    rig.frame(false);
    ASSERT_TRUE(rig.mixed.drawsOnCpu());
    EXPECT_EQ(rig.memory.presents, 1);
    rig.frame(true);
    EXPECT_EQ(rig.memory.presents, 2) << "the frame with smoke is still the CPU's";
    ASSERT_FALSE(rig.mixed.drawsOnCpu());

    rig.frame(false);
    rig.gl.finish();
    EXPECT_EQ(rig.memory.presents, 2);
    EXPECT_TRUE(alike({ rig.glTarget.read(), referenceMemory.image() }))
        << "OpenGL drew without the buffers or the picture filled while the CPU drew";

    for (int i = 1; i < MixedDrawing::calmFramesForCpu; ++i)
        rig.frame(false);
    ASSERT_TRUE(rig.mixed.drawsOnCpu());
    rig.frame(false);
    EXPECT_EQ(rig.memory.presents, 3);
    EXPECT_EQ(rig.memory.presentedPixels(), static_cast<long long>(side) * side)
        << "the window showed OpenGL's frames: the CPU's first one goes whole";
    const testing::Likeness likeness = testing::compare(rig.memory.image(), referenceMemory.image(), 0);
    EXPECT_GT(likeness.drawn, 0);
    EXPECT_EQ(likeness.off, 0);
}

// While frames go to the CPU OpenGL is asked for nothing, so its context may be let go meanwhile (a
// screen change, another window drawing): OpenGL still takes over with everything made and filled.
TEST(MixedCommands, FramesOnTheCpuNeedNoOpenGlContext)
{
    KELVARA_REQUIRE_GPU(context);
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QSurface* surface = current->surface();
    Rig rig(*context);

    current->doneCurrent();
    rig.frame(false);
    rig.frame(true);
    ASSERT_TRUE(current->makeCurrent(surface));
    EXPECT_EQ(rig.memory.presents, 2);
    ASSERT_FALSE(rig.mixed.drawsOnCpu());
    rig.frame(false);
    rig.gl.finish();
    EXPECT_TRUE(alike({ rig.glTarget.read(), calmScene().image() }));
}

// A picture's level-0 width in OpenGL: 0 until its pixels are filled.
int filledWidth(GpuContext& context, GLuint texture)
{
    QOpenGLExtraFunctions& gl = context.gl();
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return width;
}

// Filling OpenGL's pictures costs a software rasteriser a few tenths of a second the first time: once
// costly draws are expected it is done in a frame on the CPU, and never for plain snow.
TEST(MixedCommands, ExpectedCostlyDrawsFillOpenGlsPicturesWhileTheCpuDraws)
{
    KELVARA_REQUIRE_GPU(context);
    GpuContext::keepPictureCopies(true);
    QImage image(16, 16, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(40, 80, 120, 200));
    const GLuint picture = context->makeTexture(image);
    GpuContext::keepPictureCopies(false);
    ASSERT_NE(picture, 0u);
    Rig rig(*context);

    rig.frame(false);
    EXPECT_EQ(filledWidth(*context, picture), 0) << "plain snow on the CPU filled OpenGL's picture";
    rig.mixed.expectCostlyDraws();
    rig.frame(false);
    ASSERT_TRUE(rig.mixed.drawsOnCpu());
    EXPECT_EQ(filledWidth(*context, picture), 16);
    context->gl().glDeleteTextures(1, &picture);
}

} // namespace
} // namespace kelvara::app
