/*
 * Draws each frame wholly with OpenGL or wholly on the CPU, and changes sides only between frames.
 * Calls go to active(), while uploads and pictures always reach the CPU side, whose copy later
 * refills whatever OpenGL missed. A frame runs from acquireTarget, which clears the note of costly
 * pipelines, through usePipeline, which sets it, to commit, which picks the side of the next
 * frame. Buffers and pictures therefore have ids of their own here, mapped to the active side's
 * when bound.
 */
#include "Kelvara/Gpu/MixedCommands.hpp"

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"

#include <QLoggingCategory>

#include <algorithm>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logMixed, "kelvara.drawing")

} // namespace

bool costlyOnCpu(Pipeline pipeline)
{
    switch (pipeline) {
    case Pipeline::smoke:
    case Pipeline::trail:
    case Pipeline::flash:
    case Pipeline::glowOver:
        return true;
    default:
        return false;
    }
}

// One costly frame moves the next to OpenGL: if frame 10 draws smoke on the CPU, frame 11 is
// OpenGL's. Going back takes calmFramesForCpu calm frames in a row, so effects that come and go do
// not switch sides each time.
void afterFrame(MixedDrawing& drawing, bool usedCostly)
{
    if (usedCostly) {
        drawing.onCpu = false;
        drawing.calmFrames = 0;
        return;
    }
    // Calm frames are counted only while OpenGL draws; on the CPU the test stops before the
    // increment.
    if (!drawing.onCpu && ++drawing.calmFrames >= MixedDrawing::calmFramesForCpu) {
        drawing.onCpu = true;
        drawing.calmFrames = 0;
    }
}

MixedCommands::MixedCommands(GlCommands& gl, SoftwareCommands& cpu)
    : gl_(gl)
    , cpu_(cpu)
{
}

GpuCommands& MixedCommands::active()
{
    return state_.onCpu ? static_cast<GpuCommands&>(cpu_) : static_cast<GpuCommands&>(gl_);
}

GpuBufferId MixedCommands::makeBuffer(std::size_t bytes)
{
    buffers_.push_back({ gl_.makeBuffer(bytes), cpu_.makeBuffer(bytes) });
    // The id is the place in buffers_ plus one, so the first buffer is 1 and 0 stays free to mean
    // none.
    return static_cast<GpuBufferId>(buffers_.size());
}

void MixedCommands::upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes)
{
    if (buffer == 0 || buffer > buffers_.size())
        return;
    Pair& pair = buffers_[buffer - 1];
    cpu_.upload(pair.cpu, bytes, usedBytes);
    pair.used = usedBytes;
    // On the CPU's frames OpenGL's buffer falls behind and is only marked; bindBuffer brings it up
    // to date if OpenGL comes to draw from it.
    pair.glStale = state_.onCpu;
    if (!state_.onCpu)
        gl_.upload(pair.gl, bytes, usedBytes);
}

GpuTextureId MixedCommands::writeTexture(
    GpuTextureId texture, int width, int height, const std::uint8_t* rgba)
{
    if (texture == 0) {
        const GpuTextureId cpu = cpu_.writeTexture(0, width, height, rgba);
        if (cpu == 0)
            return 0;
        textures_.push_back({ 0, cpu });
        // Own ids count up from firstOwnTexture, the third picture being firstOwnTexture + 2,
        // which keeps them apart from the context's texture names.
        texture = firstOwnTexture + static_cast<GpuTextureId>(textures_.size() - 1);
    } else if (texture < firstOwnTexture || texture - firstOwnTexture >= textures_.size()) {
        return 0;
    } else {
        cpu_.writeTexture(textures_[texture - firstOwnTexture].cpu, width, height, rgba);
    }
    TexturePair& pair = textures_[texture - firstOwnTexture];
    pair.glStale = true;
    if (!state_.onCpu)
        writeGlTexture(pair);
    else
        glStale_ = true;
    return texture;
}

void MixedCommands::writeGlTexture(TexturePair& pair)
{
    const SoftwareCommands::Picture* picture = cpu_.picture(pair.cpu);
    if (picture == nullptr)
        return;
    // Not made now (no context, or no memory): made at the next refill.
    pair.gl = gl_.writeTexture(pair.gl, picture->width, picture->height, picture->rgba.data());
    pair.glStale = pair.gl == 0;
    glStale_ = glStale_ || pair.glStale;
}

bool MixedCommands::slotBusy(int slot)
{
    return active().slotBusy(slot);
}

void MixedCommands::refillGl()
{
    // Cleared before the loop, since writeGlTexture sets it again for a texture that could not be
    // made; clearing it afterwards would lose that retry.
    glStale_ = false;
    for (TexturePair& pair : textures_)
        if (pair.glStale)
            writeGlTexture(pair);
}

std::optional<TargetSize> MixedCommands::acquireTarget()
{
    usedCostly_ = false;
    const std::optional<TargetSize> size = active().acquireTarget();
    if (!size)
        return size;
    // On a software rasteriser OpenGL's first texture fills cost a few tenths of a second: made as soon as
    // costly draws are expected (again next frame when no context is current), they stay out of the
    // first frame that draws them.
    if (costlyExpected_ && !glReady_ && gl_.prepareTextures()) {
        glReady_ = true;
        refillGl();
    } else if (!state_.onCpu && glStale_) {
        refillGl();
    }
    return size;
}

void MixedCommands::expectCostlyDraws()
{
    costlyExpected_ = true;
}

void MixedCommands::beginPass()
{
    active().beginPass();
}

void MixedCommands::setScissor(const ScissorBox& box)
{
    active().setScissor(box);
}

void MixedCommands::setViewSize(float width, float height)
{
    active().setViewSize(width, height);
}

void MixedCommands::usePipeline(Pipeline pipeline)
{
    // Only noted here. The side stays as it is for the rest of the frame, because the target and
    // the pass were begun on it.
    usedCostly_ = usedCostly_ || costlyOnCpu(pipeline);
    active().usePipeline(pipeline);
}

void MixedCommands::bindSharedTexture(int unit, SharedTexture texture)
{
    active().bindSharedTexture(unit, texture);
}

void MixedCommands::bindTexture(int unit, GpuTextureId texture)
{
    // The context's pictures go by OpenGL's names on both sides; ours by our ids.
    if (texture >= firstOwnTexture && texture - firstOwnTexture < textures_.size()) {
        const TexturePair& pair = textures_[texture - firstOwnTexture];
        texture = state_.onCpu ? pair.cpu : pair.gl;
    }
    active().bindTexture(unit, texture);
}

void MixedCommands::bindBuffer(GpuBufferId buffer, std::size_t byteOffset)
{
    // Stays 0, no buffer, for an id that makeBuffer did not give out.
    GpuBufferId mapped = 0;
    if (buffer != 0 && buffer <= buffers_.size()) {
        Pair& pair = buffers_[buffer - 1];
        mapped = state_.onCpu ? pair.cpu : pair.gl;
        if (!state_.onCpu && pair.glStale) {
            const std::span<const std::byte> bytes = cpu_.bufferBytes(pair.cpu);
            // Sends only the bytes last uploaded, not the whole buffer, and never more than the
            // CPU side holds.
            gl_.upload(pair.gl, bytes.data(), std::min(pair.used, bytes.size()));
            pair.glStale = false;
        }
    }
    active().bindBuffer(mapped, byteOffset);
}

void MixedCommands::drawQuads(int instances)
{
    active().drawQuads(instances);
}

void MixedCommands::drawInstancedTriangles(int vertices, int instances)
{
    active().drawInstancedTriangles(vertices, instances);
}

void MixedCommands::drawStrip(int vertices)
{
    active().drawStrip(vertices);
}

void MixedCommands::drawTriangles(int vertices)
{
    active().drawTriangles(vertices);
}

void MixedCommands::drawFullView(const void* uniforms, std::size_t bytes)
{
    active().drawFullView(uniforms, bytes);
}

void MixedCommands::beginSoftLayer(int divisor)
{
    active().beginSoftLayer(divisor);
}

void MixedCommands::endSoftLayer(std::span<const kelvara::Rect> boxes)
{
    active().endSoftLayer(boxes);
}

void MixedCommands::endPass()
{
    active().endPass();
}

void MixedCommands::commit(int slot)
{
    // The side that drew the frame has to commit it, so this comes before afterFrame, which may
    // change what active() answers.
    active().commit(slot);
    const bool wasOnCpu = state_.onCpu;
    afterFrame(state_, usedCostly_);
    // The window shows what OpenGL drew last: the CPU's first frame is written and shown whole.
    if (state_.onCpu && !wasOnCpu)
        cpu_.drawWholeNext();
    if (state_.onCpu != wasOnCpu)
        qCDebug(logMixed, "Frames are drawn %s from now", state_.onCpu ? "with the CPU" : "with OpenGL");
}

} // namespace kelvara::app
