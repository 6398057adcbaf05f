#pragma once
// Draws a weather view's debugging views over its world at the end of each frame: the red tint, the surface
// outlines with their labels, the grab zones and the statistics box (in that order, the tint's border last).
// Shapes are flat triangles; texts are pictures rendered when they change and kept as textures.

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kelvara::app {

class GrabZoneLayer;
class StatsLayer;
class SurfaceDebugLayer;

enum class DebugTextKind { stats, label };

// A rendered text box: premultiplied RGBA, top row first, scale pixels per point.
struct TextPicture {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::vector<std::uint8_t> rgba;
};

// Renders a text box with its background; an empty picture when text cannot be rendered.
using TextRaster = std::function<TextPicture(const std::string& text, DebugTextKind kind, double scale)>;

// The statistics box in a monospaced 11-point face, white on translucent black; a label in a 10-point
// semibold face, black on green. Needs the application's GUI; without it the picture is empty.
TextPicture paintDebugText(const std::string& text, DebugTextKind kind, double scale);

class DebugLayerDrawing final : public OverlayLayers {
public:
    static constexpr int vertexCapacity = 12000;
    static constexpr int spriteCapacity = 256;
    static constexpr double tintBorderWidth = 2;

    DebugLayerDrawing(const StatsLayer& stats, const SurfaceDebugLayer& surfaces,
        const GrabZoneLayer& grabZones, TextRaster raster = paintDebugText);

    bool tint = false;
    double topInset = 0; // the view's top panel band: the statistics box sits below it
    double textScale = 2; // pixels per point of the statistics box

    bool isShown() const override;
    void drawOver(
        GpuCommands& gpu, int slot, TargetSize target, double viewWidth, double viewHeight) override;

    // What the last drawOver wrote, for inspection.
    std::span<const PileVertex> vertices() const { return { vertices_.data(), vertexCount_ }; }
    const std::vector<SpriteInstance>& sprites() const { return sprites_; }

private:
    struct TextTexture {
        GpuTextureId texture = 0;
        std::string text;
        double scale = 0; // asked for
        double pictureScale = 1; // rendered at
        int pixelWidth = 0;
        int pixelHeight = 0;
        double width() const { return pixelWidth / pictureScale; } // points
        double height() const { return pixelHeight / pictureScale; }
    };
    struct Run {
        int first = 0;
        int count = 0;
    };

    // Makes or refreshes the texture of a text; false when there is nothing to draw.
    bool prepareText(
        GpuCommands& gpu, TextTexture& cache, const std::string& text, DebugTextKind kind, double scale);
    void addSprite(const TextTexture& cache, double x, double y);
    void drawShapes(GpuCommands& gpu, int slot, Run run);
    void drawSprites(GpuCommands& gpu, int slot, Run run);

    const StatsLayer& stats_;
    const SurfaceDebugLayer& surfaces_;
    const GrabZoneLayer& grabZones_;
    TextRaster raster_;
    std::array<GpuBufferId, SnowRenderer::slotCount> shapeBuffers_ {};
    std::array<GpuBufferId, SnowRenderer::slotCount> spriteBuffers_ {};
    std::vector<PileVertex> vertices_;
    std::size_t vertexCount_ = 0;
    std::vector<SpriteInstance> sprites_;
    std::vector<GpuTextureId> spriteTextures_; // one per sprite record
    TextTexture statsText_;
    std::vector<TextTexture> labelTexts_;
};

} // namespace kelvara::app
