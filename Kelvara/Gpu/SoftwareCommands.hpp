#pragma once
// GpuCommands on the CPU, drawing straight into the frame the window shows. A pass's draws are kept
// with their records and the box each part (a flake, a ball, a sprite, a triangle of a pile) covers;
// at the commit each part is compared with the same part of the last frame, and only where one changed
// (its box last frame and now) is the frame cleared, drawn again, part by part in order, and put. An
// unchanged pile, a resting fox or a still flake cost neither drawing nor X traffic. Buffers are byte
// arrays; the effect windows' full-view passes stay on OpenGL.

#include "Kelvara/Gpu/SoftwarePipelines.hpp"
#include "Kelvara/Gpu/SoftwareTarget.hpp"
#include "Kelvara/Gpu/TileMarks.hpp"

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
    // Untouched tiles between two changed ones in a row that are put with them rather than apart.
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
        unsigned generation = 0; // counts the writes, so draws of a changed picture are drawn again
    };

    // A buffer's bytes as last uploaded; none for an unknown id.
    std::span<const std::byte> bufferBytes(GpuBufferId buffer) const;
    // A picture made with writeTexture as last written; null for an unknown id.
    const Picture* picture(GpuTextureId texture) const;
    // The window shows something else (frames were drawn elsewhere): the next frame is drawn and
    // presented whole.
    void drawWholeNext() { whole_ = true; }

    // Pixels in the boxes of the last present.
    long long lastPresentedPixels() const { return presentedPixels_; }

private:
    struct Bound {
        bool shared = false;
        SharedTexture sharedTexture = SharedTexture::flakeFar;
        GpuTextureId id = 0;
    };
    // One draw of a pass: what it draws with, where its records sit among the frame's and where its
    // parts' boxes start.
    struct Draw {
        Pipeline pipeline = Pipeline::alpha;
        soft::DrawCall call; // its records and canvas are set when drawn
        std::array<unsigned, 2> generations {};
        std::size_t firstByte = 0;
        int firstPart = 0;
        int parts = 0;
        // Draws alike, part for part: the same pipeline, pictures, clip, scale and assembly.
        bool drawsAlike(const Draw& other) const;
    };
    // What a frame drew: its draws, their records and their parts' boxes.
    struct Frame {
        std::vector<Draw> draws;
        std::vector<std::byte> records;
        std::vector<soft::ClipRect> boxes;
        void clear();
    };
    void resize(TargetSize size);
    soft::Texture textureOf(const Bound& bound) const;
    unsigned generationOf(const Bound& bound) const;
    void draw(soft::Assembly assembly, int vertices, int instances);
    // Marks the changes of the draw just kept against the same draw of the last frame.
    void compareWithLast(std::size_t index);
    void markAll(const Frame& frame, const Draw& draw);
    void mark(const soft::ClipRect& box);
    soft::DrawCall callOf(const Draw& draw) const;
    void drawWhole();
    bool touchesMarks(const soft::ClipRect& box) const;
    // Clears the changed tiles and draws every part over them again, into them alone.
    void drawChanged();
    // Boxes of the marked tiles into boxes_, in pixels: runs merged across gaps of up to `bridgedTiles`.
    void boxesOfMarks();

    SoftwareTarget& target_;
    std::optional<SoftwareFrame> frame_;
    TargetSize size_;
    bool sized_ = false;
    bool whole_ = true;
    TileMarks marks_; // tiles changed this frame
    std::vector<PixelBox> boxes_; // the boxes put
    Frame now_;
    Frame last_;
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
