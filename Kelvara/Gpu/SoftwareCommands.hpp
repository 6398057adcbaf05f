#pragma once
// GpuCommands on the CPU: each frame is drawn into a canvas of our own, then only the tiles whose
// pixels differ from the frame the window shows are copied into it and presented, merged into boxes.
// Candidates are the tiles drawn this frame or the last, so an unchanged pile costs drawing but no
// X traffic. Buffers are byte arrays; the effect windows' full-view passes stay on OpenGL.

#include "Kelvara/Gpu/SoftwarePipelines.hpp"
#include "Kelvara/Gpu/SoftwareTarget.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace kelvara::app {

class SoftwareCommands final : public GpuCommands {
public:
    // Damage tiles are 1 << tileShift pixels square.
    static constexpr int tileShift = 3;
    // Unchanged tiles between two changed ones in a row that are sent with them rather than apart.
    static constexpr int bridgedTiles = 12;
    // Our own textures' ids start here, far above the names OpenGL hands out.
    static constexpr GpuTextureId firstOwnTexture = 0x40000000u;

    explicit SoftwareCommands(SoftwareTarget& target);

    GpuBufferId makeBuffer(std::size_t bytes) override;
    void upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes) override;
    GpuTextureId writeTexture(GpuTextureId texture, int width, int height, const std::uint8_t* rgba) override;
    bool slotBusy(int) override { return false; }
    std::optional<TargetSize> acquireTarget() override;
    void beginPass() override;
    void setScissor(const ScissorBox& box) override;
    void setViewSize(float width, float height) override;
    void usePipeline(Pipeline pipeline) override { pipeline_ = pipeline; }
    void bindSharedTexture(int unit, SharedTexture texture) override;
    void bindTexture(int unit, GpuTextureId texture) override;
    void bindBuffer(GpuBufferId buffer, std::size_t byteOffset) override;
    void drawQuads(int instances) override;
    void drawInstancedTriangles(int vertices, int instances) override;
    void drawStrip(int vertices) override;
    void drawTriangles(int vertices) override;
    void drawFullView(const void*, std::size_t) override { }
    void endPass() override { }
    void commit(int slot) override;

    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    // A buffer's bytes as last uploaded; none for an unknown id.
    std::span<const std::byte> bufferBytes(GpuBufferId buffer) const;
    // A picture made with writeTexture as last written; null for an unknown id.
    const Picture* picture(GpuTextureId texture) const;
    // The window shows something else (frames were drawn elsewhere): the next frame is drawn and
    // presented whole.
    void drawWholeNext() { clearAll_ = true; }

    // Pixels in the boxes of the last present.
    long long lastPresentedPixels() const { return presentedPixels_; }

private:
    struct Bound {
        bool shared = false;
        SharedTexture sharedTexture = SharedTexture::flakeFar;
        GpuTextureId id = 0;
    };
    void resize(TargetSize size);
    soft::Texture textureOf(const Bound& bound) const;
    void draw(soft::Assembly assembly, int vertices, int instances);
    void clearTiles(const std::vector<std::uint8_t>& tiles);
    bool copyIfChanged(int column, int row);
    void addRun(int row, int from, int to);
    void presentAll();

    SoftwareTarget& target_;
    std::optional<SoftwareFrame> frame_;
    TargetSize size_;
    bool sized_ = false;
    bool clearAll_ = true;
    std::vector<std::uint32_t> canvas_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint8_t> drawnNow_;
    std::vector<std::uint8_t> drawnLast_;
    std::vector<PixelBox> boxes_; // tile units until presented
    std::vector<std::size_t> open_; // boxes that reach the previous tile row, left to right
    std::vector<std::size_t> stillOpen_;
    long long presentedPixels_ = 0;

    // Each buffer holds what was uploaded, growing up to the capacity it was made with: most are
    // made for far more records than are ever drawn.
    std::vector<std::vector<std::byte>> buffers_;
    std::vector<std::size_t> capacities_;
    std::vector<Picture> pictures_;
    // Levels of the pictures made by the GPU context, made on first use.
    mutable std::map<GpuTextureId, soft::Mipmaps> pictureMipmaps_;
    std::optional<ScissorBox> scissor_;
    float viewWidth_ = 0;
    float viewHeight_ = 0;
    Pipeline pipeline_ = Pipeline::alpha;
    std::array<Bound, 2> bound_ {};
    GpuBufferId boundBuffer_ = 0;
    std::size_t boundOffset_ = 0;
};

} // namespace kelvara::app
