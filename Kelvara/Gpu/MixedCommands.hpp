#pragma once
// GpuCommands that draw each frame either with OpenGL or on the CPU. Plain snow drawn on the CPU and
// put box by box costs the desktop about a third less than OpenGL's whole-window swaps on a software
// rasteriser; layered smoke, trails and flashes cost the CPU several times what llvmpipe's vector
// units pay. So frames go to the CPU until one of those pipelines is used, then to OpenGL until none
// has been for a while.
//
// Both sides hold every buffer and picture under ids of our own. Uploads and pictures always reach the
// CPU's copy, which is the truth: OpenGL's buffers and pictures are filled from it only when frames go
// to OpenGL, so a window drawn on the CPU asks nothing of OpenGL. A buffer goes up when OpenGL first
// draws from it, and only the bytes last written: after a switch, only what is in use.

#include "Kelvara/Gpu/GpuCommands.hpp"

#include <vector>

namespace kelvara::app {

class GlCommands;
class SoftwareCommands;

// Pipelines whose pixels cost the CPU far more than OpenGL on a software rasteriser.
bool costlyOnCpu(Pipeline pipeline);

// Where frames are drawn, and how many frames since a costly pipeline was last used.
struct MixedDrawing {
    // Frames without a costly pipeline before the CPU draws again: two seconds at 30 frames a second.
    static constexpr int calmFramesForCpu = 60;
    bool onCpu = true;
    int calmFrames = 0;
};

// Where the frame after one drawn with (or without) a costly pipeline is drawn.
void afterFrame(MixedDrawing& drawing, bool usedCostly);

class MixedCommands final : public GpuCommands {
public:
    // Ids of our own pictures start here, above OpenGL's names of the context's pictures.
    static constexpr GpuTextureId firstOwnTexture = 0x20000000u;

    MixedCommands(GlCommands& gl, SoftwareCommands& cpu);

    // Whether the next frame (or the one being drawn) is drawn on the CPU.
    bool drawsOnCpu() const { return state_.onCpu; }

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
    void expectCostlyDraws() override;
    void endPass() override;
    void commit(int slot) override;

private:
    struct Pair {
        std::uint32_t gl = 0;
        std::uint32_t cpu = 0;
        std::size_t used = 0; // bytes of the last upload
        bool glStale = false; // OpenGL's buffer is not the CPU's
    };
    struct TexturePair {
        GpuTextureId gl = 0; // 0 until OpenGL draws with it
        GpuTextureId cpu = 0;
        bool glStale = true; // OpenGL's picture is not the CPU's
    };
    GpuCommands& active();
    // Fills OpenGL's pictures from the CPU's copies, which took every write since OpenGL last drew.
    void refillGl();
    void writeGlTexture(TexturePair& pair);

    GlCommands& gl_;
    SoftwareCommands& cpu_;
    std::vector<Pair> buffers_;
    std::vector<TexturePair> textures_;
    MixedDrawing state_;
    bool usedCostly_ = false;
    bool glStale_ = false;
    bool costlyExpected_ = false;
    bool glReady_ = false; // OpenGL's textures and pictures were made ahead of its first frame
};

} // namespace kelvara::app
