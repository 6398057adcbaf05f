#pragma once
// The GPU as the renderer and the sprite drawers see it: buffers, the per-slot frame rule and the
// commands of one render pass. The OpenGL implementation is GlCommands; tests record the calls.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Gpu/SnowShaders.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvara::app {

// The textures every screen shares (computed at start by the GPU context).
enum class SharedTexture { flakeFar, flakeMiddle, flakeClose, glint, ballShade, ballSpeckle };

// A GPU buffer or texture made through GpuCommands; 0 is none.
using GpuBufferId = std::uint32_t;
using GpuTextureId = std::uint32_t;

struct TargetSize {
    int width = 0; // pixels
    int height = 0;
};

// Pixels, in GL's bottom-left origin.
struct ScissorBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScissorBox&) const = default;
};

// Pixels of the target, origin top-left, y down.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelBox&) const = default;
};

class GpuCommands {
public:
    virtual ~GpuCommands() = default;

    // A vertex or instance buffer of a fixed size, made once and never resized.
    virtual GpuBufferId makeBuffer(std::size_t bytes) = 0;
    // Copies only the used bytes of a CPU staging array to the start of the buffer.
    virtual void upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes) = 0;
    // Replaces a changing picture (premultiplied RGBA, top row first, no mipmaps), making the texture when
    // it is 0; answers the texture, 0 when it cannot be made. Called within a pass, like upload. Targets that
    // draw no pictures make none.
    virtual GpuTextureId writeTexture(
        GpuTextureId /*texture*/, int /*width*/, int /*height*/, const std::uint8_t* /*rgba*/)
    {
        return 0;
    }

    // Whether the work last committed with this slot's buffers may still be running.
    virtual bool slotBusy(int slot) = 0;
    // The frame's drawable, or none when there is no target to draw into.
    virtual std::optional<TargetSize> acquireTarget() = 0;
    // Starts the pass: clears the target to transparent.
    virtual void beginPass() = 0;
    virtual void setScissor(const ScissorBox& box) = 0;
    // The view size in points, read by every program of the pass.
    virtual void setViewSize(float width, float height) = 0;
    virtual void usePipeline(Pipeline pipeline) = 0;
    virtual void bindSharedTexture(int unit, SharedTexture texture) = 0;
    virtual void bindTexture(int unit, GpuTextureId texture) = 0;
    // Vertex buffer 0 for the following draws, starting at the byte offset.
    virtual void bindBuffer(GpuBufferId buffer, std::size_t byteOffset) = 0;
    // Instanced 4-vertex triangle strips, one instance per record.
    virtual void drawQuads(int instances) = 0;
    // Instanced triangle lists of the given vertex count (leaves and petals).
    virtual void drawInstancedTriangles(int vertices, int instances) = 0;
    virtual void drawStrip(int vertices) = 0;
    virtual void drawTriangles(int vertices) = 0;
    // The pass of the effect windows: one triangle over the view, reading these uniform bytes.
    virtual void drawFullView(const void* uniforms, std::size_t bytes) = 0;
    // Soft, blurred draws (smoke) may go to a layer of 1/divisor of the target's pixels each way: the
    // draws until endSoftLayer land there, cleared first, and endSoftLayer lays the layer over the
    // target within the boxes (points of the view, not overlapping), stretched with linear filtering. Targets
    // without such layers draw them directly. A pipeline and its buffer are bound again after endSoftLayer.
    virtual void beginSoftLayer(int /*divisor*/) { }
    virtual void endSoftLayer(std::span<const kelvara::Rect> /*boxes*/) { }
    // Smoke, trails or flashes may be drawn soon. A target that draws them by other means than the frames
    // before readies those means within its next frame, so the first frame that draws them pays nothing
    // for it.
    virtual void expectCostlyDraws() { }
    virtual void endPass() = 0;
    // Marks the slot busy until the GPU is done with it, and shows the frame.
    virtual void commit(int slot) = 0;
};

} // namespace kelvara::app
