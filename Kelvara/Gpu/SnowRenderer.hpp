#pragma once
// Turns one screen's world into one GPU frame. Three frame slots, each with its own buffers; a
// slot is reused only after the GPU is done with it. Records are written into CPU staging arrays
// first (SnowBuffers.hpp, DecorDrawing.hpp) and only the used bytes are uploaded.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara::app {

// What one frame holds; ranges of the snow buffer are half open and follow each other.
struct RenderCounts {
    int splatStart = 0;
    int splatEnd = 0;
    int layer0End = 0;
    int pileFlakesEnd = 0; // middle flakes, then flakes resting on piles
    int glintsEnd = 0;
    int layer2End = 0; // the number of snow records in all
    int pileVertices = 0;
    int splatShadows = 0;
    int balls = 0; // ball records after the splat shadows
    int decorVertices = 0;
    std::array<DrawerCounts, drawerKindCount> drawers {};
    double topInset = 0;
    // The world's bottom when it ends above the view's (a panel across the bottom is the floor): nothing
    // is drawn below it.
    std::optional<double> floor;

    DrawerCounts& operator[](DrawerKind kind) { return drawers[static_cast<std::size_t>(kind)]; }
    const DrawerCounts& operator[](DrawerKind kind) const { return drawers[static_cast<std::size_t>(kind)]; }
    // Nothing to draw. Range starts, splat shadows, the fairy-light halos and the inset do not count.
    bool isEmpty() const;
};

// One surface sample of the pile mesh: x, snow height, base line.
struct SurfaceSample {
    double x = 0;
    double height = 0;
    double base = 0;
};

// The renderer's own records of the frame being written.
struct SnowStaging {
    std::vector<SnowInstance> snow;
    std::vector<PileVertex> pile;
    std::vector<BallInstance> balls;
    std::vector<PileVertex> decor;
    std::vector<SurfaceSample> samples;
};

// Pixel scissor that keeps the band above the top inset (the menu bar) and the rows below the floor (a
// panel across the bottom) free; none for inset 0 and no floor.
std::optional<ScissorBox> worldBandScissor(
    double topInset, std::optional<double> floor, double viewWidth, TargetSize target);

// Views drawn over the world at the end of a frame's pass, for debugging.
class OverlayLayers {
public:
    virtual ~OverlayLayers() = default;
    // Whether anything is shown: a frame with an empty world is then still drawn.
    virtual bool isShown() const = 0;
    // Draws over the whole target, the top band included.
    virtual void drawOver(GpuCommands& gpu, int slot, TargetSize target, double viewWidth, double viewHeight)
        = 0;
};

class SnowRenderer {
public:
    static constexpr int glintQuota = 64;
    static constexpr int pileFlakeQuota = 1536;
    static constexpr int splatPartQuota = 192;
    static constexpr int extraRecords = glintQuota + pileFlakeQuota + splatPartQuota;
    static constexpr int pileVertexCapacity = 48000;
    static constexpr int splatShadowQuota = 192;
    static constexpr int ballQuota = 95;
    static constexpr int decorVertexCapacity = 8000;
    static constexpr int sampleCapacity = 2100;
    static constexpr int slotCount = 3;

    // particleCapacity: how many particles the world's three layers can hold together.
    SnowRenderer(int particleCapacity, GpuCommands& gpu);

    // Until a drawer is set, its slot writes and draws nothing.
    void setDrawer(DrawerKind kind, std::unique_ptr<SpriteDrawer> drawer);
    SpriteDrawer* drawer(DrawerKind kind) const { return drawers_[static_cast<std::size_t>(kind)].get(); }

    // Draws one frame of the world. True when handled (drawn, or an empty frame repeated); false
    // when skipped: the slot is still busy or there is no target.
    bool render(const Simulation& simulation, double viewWidth, double viewHeight);
    // Writes the slot's records from the world and asks the drawers to write theirs.
    RenderCounts update(const Simulation& simulation, int slot, double viewWidth, double viewHeight);

    // One frame around an update step (slot → RenderCounts, writing the staging arrays and the
    // drawers). False when skipped: the slot is still busy or there is no target.
    template <class Update> bool renderFrame(Update&& update, double viewWidth, double viewHeight)
    {
        const int slot = bufferIndex_;
        if (gpu_.slotBusy(slot))
            return false;
        const RenderCounts counts = update(slot);
        return present(counts, slot, viewWidth, viewHeight);
    }

    // Asks each drawer present to write its slot; fills the drawer counts and the inset.
    void writeDrawers(
        const Simulation& simulation, int slot, double viewWidth, double viewHeight, RenderCounts& counts);

    // Encodes the frame's one pass in the fixed depth order.
    void encode(const RenderCounts& counts, int slot, TargetSize target, double viewWidth, double viewHeight);

    int capacity() const { return capacity_; }
    int bufferIndex() const { return bufferIndex_; }
    bool lastFrameWasEmpty() const { return lastFrameWasEmpty_; }
    SnowStaging& staging() { return staging_; }
    GpuCommands& gpu() { return gpu_; }

    // How far ahead along its velocity a falling flake is drawn, seconds; set before each frame.
    double flakeLead = 0;
    // Whether the fairy lights write this frame.
    bool showFairyLights = false;
    // Drawn last when set; not owned.
    OverlayLayers* overlayLayers = nullptr;

private:
    bool present(const RenderCounts& counts, int slot, double viewWidth, double viewHeight);
    void drawerPass(DrawerKind kind, DrawerPass pass, const RenderCounts& counts, int slot);
    void snowDraw(int start, int end, Pipeline pipeline, SharedTexture texture, int slot);
    void rebindSnow(int slot);

    struct SlotBuffers {
        GpuBufferId snow = 0;
        GpuBufferId pile = 0;
        GpuBufferId decor = 0;
        GpuBufferId balls = 0;
    };

    GpuCommands& gpu_;
    int capacity_;
    std::array<SlotBuffers, slotCount> buffers_ {};
    std::array<std::unique_ptr<SpriteDrawer>, drawerKindCount> drawers_;
    SnowStaging staging_;
    int bufferIndex_ = 0;
    bool lastFrameWasEmpty_ = false;
};

} // namespace kelvara::app
