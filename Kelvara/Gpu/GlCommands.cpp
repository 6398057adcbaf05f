/*
 * Carries out GpuCommands calls as OpenGL calls on a window or an offscreen framebuffer, and sets
 * the surface format of overlay windows. A frame asks slotBusy, takes the size from acquireTarget,
 * then runs beginPass, the draws, endPass and commit, whose fence answers the next slotBusy for
 * that slot. usePipeline and bindBuffer leave state that the draw calls turn into attribute
 * pointers, so both must come before a draw from a buffer. Between beginSoftLayer and endSoftLayer
 * the draws go to a smaller layer, which is then laid over the target; this needs setViewSize
 * first.
 */
#include "Kelvara/Gpu/GlCommands.hpp"

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SwapTally.hpp"

#include <QColorSpace>
#include <QImage>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvara::app {
namespace {

Q_LOGGING_CATEGORY(logGl, "kelvara.drawing")

void setBlend(QOpenGLExtraFunctions& gl, Blend blend)
{
    if (blend == Blend::off) {
        gl.glDisable(GL_BLEND);
        return;
    }
    gl.glEnable(GL_BLEND);
    gl.glBlendEquation(GL_FUNC_ADD);
    // Premultiplied colour: "over" keeps what lies beneath by 1 − alpha, "add" keeps all of it.
    const GLenum destination = blend == Blend::over ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
    // Alpha uses the same factors as colour, so the target stays premultiplied: 0.5 laid over 0.5
    // gives 0.5 + 0.5 × 0.5 = 0.75.
    gl.glBlendFuncSeparate(GL_ONE, destination, GL_ONE, destination);
}

const void* byteOffset(std::size_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

} // namespace

int drawableCount(std::optional<long long> debugDrawables)
{
    return debugDrawables && (*debugDrawables == 2 || *debugDrawables == 3)
        ? static_cast<int>(*debugDrawables)
        : 3;
}

QSurfaceFormat overlaySurfaceFormat(std::optional<long long> debugDrawables)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapInterval(0);
    format.setColorSpace(QColorSpace::SRgb);
    format.setSwapBehavior(
        drawableCount(debugDrawables) == 2 ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::TripleBuffer);
    return format;
}

GlWindowTarget::GlWindowTarget(QOpenGLContext& context, QWindow& window)
    : context_(context)
    , window_(window)
{
}

bool GlWindowTarget::makeCurrent()
{
    return context_.makeCurrent(&window_);
}

std::optional<TargetSize> GlWindowTarget::begin()
{
    if (!window_.isExposed() || !context_.makeCurrent(&window_))
        return std::nullopt;
    const qreal ratio = window_.devicePixelRatio();
    return TargetSize { static_cast<int>(window_.width() * ratio + 0.5),
        static_cast<int>(window_.height() * ratio + 0.5) };
}

GLuint GlWindowTarget::framebuffer() const
{
    // Asked of the context, as Qt's default framebuffer is not number 0 on every platform.
    return context_.defaultFramebufferObject();
}

void GlWindowTarget::present()
{
    context_.swapBuffers(&window_);
    tallySwap();
}

GlOffscreenTarget::GlOffscreenTarget(QSize size)
{
    QOpenGLFramebufferObjectFormat format;
    format.setInternalTextureFormat(GL_RGBA8);
    framebuffer_ = std::make_unique<QOpenGLFramebufferObject>(size, format);
}

GlOffscreenTarget::~GlOffscreenTarget() = default;

std::optional<TargetSize> GlOffscreenTarget::begin()
{
    if (!framebuffer_->isValid())
        return std::nullopt;
    return TargetSize { framebuffer_->width(), framebuffer_->height() };
}

GLuint GlOffscreenTarget::framebuffer() const
{
    return framebuffer_->handle();
}

QImage GlOffscreenTarget::read() const
{
    // Premultiplied pixels as stored, rows top first.
    return framebuffer_->toImage(true).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

GlCommands::GlCommands(GpuContext& context, GlTarget& target)
    : context_(context)
    , target_(target)
    , gl_(context.gl())
{
}

GlCommands::~GlCommands()
{
    // Deleting needs a current context; with none, the names are left alone.
    if (QOpenGLContext::currentContext() == nullptr)
        return;
    for (GLsync fence : fences_) {
        if (fence != nullptr)
            gl_.glDeleteSync(fence);
    }
    for (const Buffer& buffer : buffers_)
        if (buffer.name != 0)
            gl_.glDeleteBuffers(1, &buffer.name);
    if (!textures_.empty())
        gl_.glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    softLayer_.release(gl_);
}

GpuBufferId GlCommands::makeBuffer(std::size_t bytes)
{
    // Made at its first use in a pass, when the context is surely current: a window whose context was
    // let go (a screen change, CPU drawing) still gets its buffers.
    buffers_.push_back({ 0, bytes });
    // Ids are the index plus one, so the first buffer is 1 and 0 can mean none.
    return static_cast<GpuBufferId>(buffers_.size());
}

GLuint GlCommands::bufferName(GpuBufferId id)
{
    if (id == 0 || id > buffers_.size())
        return 0;
    Buffer& buffer = buffers_[id - 1];
    // A buffer already made is returned at once. Otherwise old errors are taken first, because
    // glGetError below would report them as this buffer's own.
    if (buffer.name != 0 || !context_.takeStaleErrors())
        return buffer.name;
    GLuint name = 0;
    gl_.glGenBuffers(1, &name);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, name);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes), nullptr, GL_STREAM_DRAW);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (name == 0 || gl_.glGetError() != GL_NO_ERROR) {
        // Tried again at the next use; until then what it holds is not drawn.
        if (name != 0)
            gl_.glDeleteBuffers(1, &name);
        if (!std::exchange(bufferFailed_, true))
            qCWarning(logGl, "A snow buffer of %zu bytes could not be made: what it holds is not drawn",
                buffer.bytes);
        return 0;
    }
    buffer.name = name;
    return name;
}

void GlCommands::upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes)
{
    if (usedBytes == 0)
        return;
    const GLuint name = bufferName(buffer);
    if (name == 0)
        return;
    gl_.glBindBuffer(GL_ARRAY_BUFFER, name);
    // Overwrites from the start of the buffer, leaving what lies past usedBytes. The size must
    // stay within what makeBuffer was given, or OpenGL refuses the whole write.
    gl_.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), bytes);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Makes a texture when given 0, else replaces the picture under the same name. The caller must
// keep the returned id: bad input or a missing context gives back the one passed in, a failed
// making gives 0.
GpuTextureId GlCommands::writeTexture(GpuTextureId texture, int width, int height, const std::uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || rgba == nullptr || !context_.takeStaleErrors())
        return texture;
    const bool made = texture == 0;
    if (made) {
        gl_.glGenTextures(1, &texture);
        if (texture == 0)
            return 0;
    }
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    // One level only: the texture is complete without mipmaps whatever the sampler asks.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    if (made && gl_.glGetError() != GL_NO_ERROR) {
        // Asked for again with 0, as a picture never made.
        gl_.glDeleteTextures(1, &texture);
        return 0;
    }
    if (made)
        textures_.push_back(texture);
    return texture;
}

bool GlCommands::slotBusy(int slot)
{
    GLsync& fence = fences_[static_cast<std::size_t>(slot)];
    // No fence means nothing is pending for the slot, so this answer needs no context.
    if (fence == nullptr)
        return false;
    // Without a current context the fence cannot be asked: treat the slot as busy and skip the frame.
    if (!target_.makeCurrent())
        return true;
    GLint status = GL_UNSIGNALED;
    // Only asks for the state and does not wait. A signalled fence is deleted, so the next call
    // finds the slot free at once.
    gl_.glGetSynciv(fence, GL_SYNC_STATUS, 1, nullptr, &status);
    if (status != GL_SIGNALED)
        return true;
    gl_.glDeleteSync(fence);
    fence = nullptr;
    return false;
}

std::optional<TargetSize> GlCommands::acquireTarget()
{
    auto size = target_.begin();
    // Kept for the viewport, the layer and the cuts of this frame. With no size the caller has to
    // skip the frame, as the old one stays in size_.
    if (size)
        size_ = *size;
    return size;
}

bool GlCommands::prepareTextures()
{
    if (!context_.takeStaleErrors())
        return false;
    context_.prepareSharedTextures();
    context_.prepareTextures();
    return true;
}

void GlCommands::beginPass()
{
    context_.prepareSharedTextures();
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    gl_.glViewport(0, 0, size_.width, size_.height);
    // glClear obeys the scissor box, so one left on would keep old pixels outside it.
    gl_.glDisable(GL_SCISSOR_TEST);
    scissor_.reset();
    inSoftLayer_ = false;
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glClearColor(0, 0, 0, 0);
    gl_.glClear(GL_COLOR_BUFFER_BIT);
    // The core profile takes no attribute pointers or draws without a vertex array bound.
    gl_.glBindVertexArray(context_.vertexArray());
    gl_.glBindBufferBase(GL_UNIFORM_BUFFER, snow_shaders::snowUniformsBinding, context_.snowUniformBuffer());
    gl_.glBindBufferBase(
        GL_UNIFORM_BUFFER, snow_shaders::effectUniformsBinding, context_.effectUniformBuffer());
}

void GlCommands::setScissor(const ScissorBox& box)
{
    scissor_ = box;
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(box.x, box.y, box.width, box.height);
}

void GlCommands::setViewSize(float width, float height)
{
    viewWidth_ = width;
    viewHeight_ = height;
    const float size[4] = { width, height, 0, 0 };
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, context_.snowUniformBuffer());
    gl_.glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(size), size);
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void GlCommands::usePipeline(Pipeline pipeline)
{
    pipeline_ = pipeline;
    const PipelineInfo& info = snow_shaders::info(pipeline);
    gl_.glUseProgram(context_.program(pipeline));
    setBlend(gl_, info.blend);
    for (int unit = 0; unit < 2; ++unit)
        gl_.glBindSampler(
            static_cast<GLuint>(unit), context_.sampler(info.samplers[static_cast<std::size_t>(unit)]));
}

void GlCommands::bindSharedTexture(int unit, SharedTexture texture)
{
    bindTexture(unit, context_.texture(texture));
}

void GlCommands::bindTexture(int unit, GpuTextureId texture)
{
    context_.prepareTexture(texture);
    gl_.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    // Back to unit 0, since writeTexture binds without choosing a unit.
    gl_.glActiveTexture(GL_TEXTURE0);
}

void GlCommands::bindBuffer(GpuBufferId buffer, std::size_t offset)
{
    // Only noted here; the attributes are pointed at the draw, so the order of bindBuffer and
    // usePipeline does not matter. A buffer that cannot be made gives 0, and the draws from
    // buffers then do nothing.
    boundBuffer_ = bufferName(buffer);
    boundOffset_ = offset;
}

void GlCommands::pointAttributes()
{
    const RecordLayout& layout = snow_shaders::layout(snow_shaders::info(pipeline_).records);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, boundBuffer_);
    // Arrays left on by a pipeline with more attributes would still be read, so all eight are
    // turned off first.
    for (GLuint location = 0; location < 8; ++location)
        gl_.glDisableVertexAttribArray(location);
    for (int i = 0; i < layout.attributeCount; ++i) {
        const VertexAttribute& attribute = layout.attributes[static_cast<std::size_t>(i)];
        const auto location = static_cast<GLuint>(attribute.location);
        gl_.glEnableVertexAttribArray(location);
        // The range's start is added to each attribute's offset: a range at byte 480 and an
        // attribute at 16 are read from byte 496.
        gl_.glVertexAttribPointer(location, attribute.components, GL_FLOAT, GL_FALSE, layout.stride,
            byteOffset(boundOffset_ + static_cast<std::size_t>(attribute.offset)));
        // 1 moves to the next record per instance, 0 per vertex. The vertex array remembers the
        // value, so it is set each time.
        gl_.glVertexAttribDivisor(location, layout.instanced ? 1 : 0);
    }
}

void GlCommands::drawQuads(int instances)
{
    if (instances <= 0 || boundBuffer_ == 0)
        return;
    pointAttributes();
    // Four strip vertices make two triangles; with an instanced layout they share one record.
    gl_.glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, instances);
}

void GlCommands::drawInstancedTriangles(int vertices, int instances)
{
    if (instances <= 0 || vertices <= 0 || boundBuffer_ == 0)
        return;
    pointAttributes();
    gl_.glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, instances);
}

void GlCommands::drawStrip(int vertices)
{
    if (vertices <= 0 || boundBuffer_ == 0)
        return;
    pointAttributes();
    gl_.glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
}

void GlCommands::drawTriangles(int vertices)
{
    if (vertices <= 0 || boundBuffer_ == 0)
        return;
    pointAttributes();
    gl_.glDrawArrays(GL_TRIANGLES, 0, vertices);
}

void GlCommands::drawFullView(const void* uniforms, std::size_t bytes)
{
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, context_.effectUniformBuffer());
    gl_.glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uniforms);
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Draws one triangle without any vertex records, so the shader has to place the three corners
    // itself. The next draw from a buffer turns its arrays on again.
    for (GLuint location = 0; location < 8; ++location)
        gl_.glDisableVertexAttribArray(location);
    gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlCommands::beginSoftLayer(int divisor)
{
    // The negated tests refuse NaN as well as 0, since cutOf divides by these sizes. A refused
    // call leaves the draws on the target, and endSoftLayer then does nothing.
    if (divisor <= 1 || inSoftLayer_ || !(viewWidth_ > 0) || !(viewHeight_ > 0))
        return;
    // Rounds up, so a last partial cell is covered: 1921 pixels with a divisor of 4 give 481.
    const TargetSize small { (size_.width + divisor - 1) / divisor, (size_.height + divisor - 1) / divisor };
    // A layer that cannot be made leaves the draws on the target.
    if (!softLayer_.fit(gl_, small, target_.framebuffer()))
        return;
    inSoftLayer_ = true;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, softLayer_.framebuffer());
    gl_.glViewport(0, 0, small.width, small.height);
    // The pass's cut is made when the layer is laid over the target.
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glClearColor(0, 0, 0, 0);
    gl_.glClear(GL_COLOR_BUFFER_BIT);
}

// Rounds outwards, so partly covered pixels are kept. In a 200 × 100 target with a 100 × 50 view,
// x 10.2 to 20.3 and y 5 to 10.1 become columns 20 to 41 and rows 10 to 21 from the top, hence the
// box { 20, 79, 21, 11 }.
ScissorBox GlCommands::cutOf(const kelvara::Rect& box) const
{
    // GL counts rows from the bottom.
    const double sx = size_.width / static_cast<double>(viewWidth_);
    const double sy = size_.height / static_cast<double>(viewHeight_);
    const auto pixel = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const int left = pixel(std::floor(box.minX() * sx), size_.width);
    // Held at left or more, so a box beyond the target's edge gets width 0 and not a negative one,
    // which glScissor refuses.
    const int right = std::max(pixel(std::ceil(box.maxX() * sx), size_.width), left);
    const int top = pixel(std::floor(box.minY() * sy), size_.height);
    const int bottom = std::max(pixel(std::ceil(box.maxY() * sy), size_.height), top);
    ScissorBox cut { left, size_.height - bottom, right - left, bottom - top };
    if (scissor_) {
        // Keeps the overlap of the two boxes: columns 20 to 41 within a scissor of 30 to 100 leave
        // 30 to 41. Boxes that do not meet give a size of 0.
        const int x0 = std::max(cut.x, scissor_->x);
        const int y0 = std::max(cut.y, scissor_->y);
        const int x1 = std::max(std::min(cut.x + cut.width, scissor_->x + scissor_->width), x0);
        const int y1 = std::max(std::min(cut.y + cut.height, scissor_->y + scissor_->height), y0);
        cut = { x0, y0, x1 - x0, y1 - y0 };
    }
    return cut;
}

void GlCommands::endSoftLayer(std::span<const kelvara::Rect> boxes)
{
    if (!std::exchange(inSoftLayer_, false))
        return;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    gl_.glViewport(0, 0, size_.width, size_.height);
    // One sprite over the whole view, upside down: the layer's first row is the view's bottom.
    SpriteInstance sprite;
    sprite.col0 = { 1, 0 };
    sprite.col1 = { 0, -1 };
    sprite.origin = { 0, viewHeight_ };
    sprite.size = { viewWidth_, viewHeight_ };
    sprite.tint = { 1, 1, 1, 1 };
    if (softLayerRecord_ == 0)
        softLayerRecord_ = makeBuffer(sizeof sprite);
    upload(softLayerRecord_, &sprite, sizeof sprite);
    // Replaces the caller's pipeline, buffer and texture on unit 0; draws that follow must set
    // their own.
    usePipeline(Pipeline::sprite);
    bindTexture(0, softLayer_.texture());
    bindBuffer(softLayerRecord_, 0);
    // Only the boxes are laid over: the layer is clear elsewhere.
    gl_.glEnable(GL_SCISSOR_TEST);
    // Pixels shared by two boxes get the layer twice, so the boxes should not overlap.
    for (const kelvara::Rect& box : boxes) {
        const ScissorBox cut = cutOf(box);
        if (cut.width <= 0 || cut.height <= 0)
            continue;
        gl_.glScissor(cut.x, cut.y, cut.width, cut.height);
        drawQuads(1);
    }
    // Puts back the pass's own scissor, which the loop has overwritten.
    if (scissor_)
        gl_.glScissor(scissor_->x, scissor_->y, scissor_->width, scissor_->height);
    else
        gl_.glDisable(GL_SCISSOR_TEST);
}

void GlCommands::endPass()
{
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_.glBindVertexArray(0);
    gl_.glUseProgram(0);
}

void GlCommands::commit(int slot)
{
    GLsync& fence = fences_[static_cast<std::size_t>(slot)];
    if (fence != nullptr)
        gl_.glDeleteSync(fence);
    // The fence follows all draws of the pass. glGetSynciv does not send commands to the GPU
    // itself, so without the flush the fence might stay unsignalled and slotBusy keep saying busy.
    fence = gl_.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_.glFlush();
    target_.present();
}

void GlCommands::finish()
{
    for (GLsync& fence : fences_) {
        if (fence == nullptr)
            continue;
        // Waits at most one second for each fence (the limit is in nanoseconds), then drops it
        // whether or not it was signalled.
        gl_.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        gl_.glDeleteSync(fence);
        fence = nullptr;
    }
}

} // namespace kelvara::app
