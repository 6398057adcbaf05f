#pragma once
// GpuCommands on OpenGL 3.3: instanced attributes are re-pointed per range (there are no
// base-instance draws), per-slot fences stand in for "the slot's last frame has completed".

#include "Kelvara/Gpu/GlLayer.hpp"
#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/GpuContext.hpp"

#include <QOpenGLContext>
#include <QSize>
#include <QSurfaceFormat>

#include <array>
#include <memory>
#include <vector>

class QOpenGLFramebufferObject;
class QSurface;
class QWindow;

namespace kelvara::app {

// How many drawables an overlay surface keeps: the "debug.drawables" default when it is 2 or 3,
// else 3.
int drawableCount(std::optional<long long> debugDrawables);
// An overlay window's surface: OpenGL 3.3 core with an alpha channel, no depth or stencil, no
// vertical sync (frames are paced by our own clock), double or triple buffered.
QSurfaceFormat overlaySurfaceFormat(std::optional<long long> debugDrawables);

// Where a frame is drawn: a window's back buffer, or an offscreen framebuffer in tests.
class GlTarget {
public:
    virtual ~GlTarget() = default;
    // Makes the context current for work that needs no drawable (fences, uploads).
    virtual bool makeCurrent() = 0;
    // Makes the context current on the target; none when there is nothing to draw into.
    virtual std::optional<TargetSize> begin() = 0;
    virtual GLuint framebuffer() const = 0;
    virtual void present() = 0;
};

class GlWindowTarget final : public GlTarget {
public:
    GlWindowTarget(QOpenGLContext& context, QWindow& window);
    bool makeCurrent() override;
    std::optional<TargetSize> begin() override;
    GLuint framebuffer() const override;
    void present() override;

private:
    QOpenGLContext& context_;
    QWindow& window_;
};

// An offscreen RGBA8 framebuffer of a fixed pixel size (the context must be current to make it).
class GlOffscreenTarget final : public GlTarget {
public:
    explicit GlOffscreenTarget(QSize size);
    ~GlOffscreenTarget() override;
    // The framebuffer lives in the context current when it was made.
    bool makeCurrent() override { return QOpenGLContext::currentContext() != nullptr; }
    std::optional<TargetSize> begin() override;
    GLuint framebuffer() const override;
    void present() override { }
    // The target's pixels, premultiplied, top row first.
    QImage read() const;

private:
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer_;
};

class GlCommands final : public GpuCommands {
public:
    GlCommands(GpuContext& context, GlTarget& target);
    ~GlCommands() override;

    GpuBufferId makeBuffer(std::size_t bytes) override;
    void upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes) override;
    GpuTextureId writeTexture(GpuTextureId texture, int width, int height, const std::uint8_t* rgba) override;
    bool slotBusy(int slot) override;
    std::optional<TargetSize> acquireTarget() override;
    void beginPass() override;
    void setScissor(const ScissorBox& box) override;
    void setViewSize(float width, float height) override;
    void usePipeline(Pipeline pipeline) override;
    void bindSharedTexture(int unit, SharedTexture texture) override;
    void bindTexture(int unit, GpuTextureId texture) override;
    void bindBuffer(GpuBufferId buffer, std::size_t byteOffset) override;
    void drawQuads(int instances) override;
    void drawInstancedTriangles(int vertices, int instances) override;
    void drawStrip(int vertices) override;
    void drawTriangles(int vertices) override;
    void drawFullView(const void* uniforms, std::size_t bytes) override;
    void beginSoftLayer(int divisor) override;
    void endSoftLayer(std::span<const kelvara::Rect> boxes) override;
    void endPass() override;
    void commit(int slot) override;

    // Makes the snow textures and fills the pictures OpenGL has not drawn with yet (on a software
    // rasteriser they wait for OpenGL's first pass); false when no context is current.
    bool prepareTextures();

    // Waits until every committed slot is done (tests and teardown only).
    void finish();

private:
    struct Buffer {
        GLuint name = 0; // 0 until made
        std::size_t bytes = 0;
    };
    // The buffer's OpenGL name, made now when it is not yet; 0 when it cannot be made.
    GLuint bufferName(GpuBufferId id);
    // The target's pixels of a box of the view, within the pass's scissor.
    ScissorBox cutOf(const kelvara::Rect& box) const;
    void pointAttributes();

    GpuContext& context_;
    GlTarget& target_;
    QOpenGLExtraFunctions& gl_;
    std::vector<Buffer> buffers_; // by id − 1
    std::vector<GLuint> textures_;
    bool bufferFailed_ = false; // said once
    std::array<GLsync, 3> fences_ {};
    Pipeline pipeline_ = Pipeline::alpha;
    GLuint boundBuffer_ = 0;
    std::size_t boundOffset_ = 0;
    TargetSize size_;
    float viewWidth_ = 0; // points
    float viewHeight_ = 0;
    std::optional<ScissorBox> scissor_; // of the pass, when set
    GlLayer softLayer_;
    GpuBufferId softLayerRecord_ = 0; // the one sprite that lays the layer over the target
    bool inSoftLayer_ = false;
};

} // namespace kelvara::app
