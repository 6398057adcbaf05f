/*
 * Takes a frame of snow from CPU staging arrays to the screen. The caller picks a slot, fills the
 * staging arrays and lets the drawers write theirs for that slot; present then uploads the used
 * part of each array, encodes the draws from back to front and commits. RenderCounts ties the
 * steps together: its end indices and counts say which records each draw reads, so they must
 * describe the same slot and staging contents. Frames that stay empty are skipped after the first
 * one.
 */
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <cmath>
#include <numeric>

namespace kelvara::app {
namespace {

// Adds only the first `used` counts, which must not exceed the array's size. With used = 2, counts
// of 0, 0, 4 give 0, so the third alone does not make a frame worth drawing.
int sum(const DrawerCounts& counts, int used)
{
    return std::accumulate(counts.begin(), counts.begin() + used, 0);
}

// How many of each drawer's counts say whether it draws anything (the third fairy-light count,
// the halos, does not).
constexpr std::array<int, drawerKindCount> countsThatDraw { 3, 2, 6, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3 };

} // namespace

bool RenderCounts::isEmpty() const
{
    // Snow records lie end to end in one buffer, so layer2End covers splats, flakes and glints at
    // once. Splat shadows need no test of their own, because they come from the same unhidden
    // splats as the splat parts.
    if (layer2End != 0 || pileVertices != 0 || balls != 0 || decorVertices != 0)
        return false;
    for (std::size_t kind = 0; kind < drawers.size(); ++kind) {
        if (sum(drawers[kind], countsThatDraw[kind]) != 0)
            return false;
    }
    return true;
}

// Turns the world's top and bottom limits, in points from the top, into a pixel box. With a view
// 1000 points wide, a 2000 × 1600 target, topInset 25 and floor 700, the scale is 2, the kept rows
// are 50 to 1400 from the top, and the box is { 0, 200, 2000, 1350 }. No cut, or a view without
// width, gives no box; a negative floor counts as no cut.
std::optional<ScissorBox> worldBandScissor(
    double topInset, std::optional<double> floor, double viewWidth, TargetSize target)
{
    const bool cutsTop = topInset > 0;
    const bool cutsBottom = floor && *floor >= 0;
    if (!(cutsTop || cutsBottom) || !(viewWidth > 0))
        return std::nullopt;
    const double scale = target.width / viewWidth;
    const int bottom
        = cutsBottom ? std::min(static_cast<int>(std::round(*floor * scale)), target.height) : target.height;
    // Held to at most bottom, so the box height cannot go negative when the two cuts meet.
    const int top = cutsTop ? std::min(static_cast<int>(std::round(topInset * scale)), bottom) : 0;
    // GL counts rows from the bottom: keep the rows between the cut bands.
    return ScissorBox { 0, target.height - bottom, target.width, bottom - top };
}

// Sizes the staging arrays once and gives each slot GPU buffers of the same byte sizes, so
// whatever fits in staging also fits in its buffer. Separate buffers per slot keep a new upload
// from overwriting the records of another slot's frame.
SnowRenderer::SnowRenderer(int particleCapacity, GpuCommands& gpu)
    : gpu_(gpu)
    , capacity_(std::max(particleCapacity, 0) + extraRecords)
{
    staging_.snow.resize(static_cast<std::size_t>(capacity_));
    staging_.pile.resize(pileVertexCapacity);
    // Splat shadows come first and the balls follow directly after them, in one array.
    staging_.balls.resize(splatShadowQuota + ballQuota);
    staging_.decor.resize(decorVertexCapacity);
    staging_.samples.resize(sampleCapacity);
    for (SlotBuffers& slot : buffers_)
        slot.snow = gpu_.makeBuffer(staging_.snow.size() * sizeof(SnowInstance));
    for (SlotBuffers& slot : buffers_)
        slot.pile = gpu_.makeBuffer(staging_.pile.size() * sizeof(PileVertex));
    for (SlotBuffers& slot : buffers_)
        slot.decor = gpu_.makeBuffer(staging_.decor.size() * sizeof(PileVertex));
    for (SlotBuffers& slot : buffers_)
        slot.balls = gpu_.makeBuffer(staging_.balls.size() * sizeof(BallInstance));
}

// Takes ownership and destroys the drawer held before. A null drawer turns the kind off, since
// writing and drawing both skip it.
void SnowRenderer::setDrawer(DrawerKind kind, std::unique_ptr<SpriteDrawer> drawer)
{
    drawers_[static_cast<std::size_t>(kind)] = std::move(drawer);
}

void SnowRenderer::writeDrawers(
    const Simulation& simulation, int slot, double viewWidth, double viewHeight, RenderCounts& counts)
{
    for (std::size_t kind = 0; kind < drawers_.size(); ++kind) {
        // Cleared before the checks, so a missing or switched-off drawer cannot keep counts from
        // an earlier frame.
        counts.drawers[kind] = {};
        if (!drawers_[kind])
            continue;
        if (static_cast<DrawerKind>(kind) == DrawerKind::lights && !showFairyLights)
            continue;
        counts.drawers[kind] = drawers_[kind]->write(simulation, slot, viewWidth, viewHeight);
    }
}

// Returns false only when no target could be had. Nothing is uploaded then, and the slot and
// lastFrameWasEmpty_ stay as they were, so a clearing frame that failed is tried again on the next
// call.
bool SnowRenderer::present(const RenderCounts& counts, int slot, double viewWidth, double viewHeight)
{
    const bool empty = counts.isEmpty() && (overlayLayers == nullptr || !overlayLayers->isShown());
    // Repeated empty frames cost nothing; the first one still clears the last picture.
    if (empty && lastFrameWasEmpty_)
        return true;
    const auto target = gpu_.acquireTarget();
    if (!target)
        return false;
    const SlotBuffers& buffers = buffers_[static_cast<std::size_t>(slot)];
    gpu_.upload(buffers.snow, staging_.snow.data(),
        static_cast<std::size_t>(counts.layer2End) * sizeof(SnowInstance));
    gpu_.upload(buffers.pile, staging_.pile.data(),
        static_cast<std::size_t>(counts.pileVertices) * sizeof(PileVertex));
    gpu_.upload(buffers.decor, staging_.decor.data(),
        static_cast<std::size_t>(counts.decorVertices) * sizeof(PileVertex));
    gpu_.upload(buffers.balls, staging_.balls.data(),
        static_cast<std::size_t>(counts.splatShadows + counts.balls) * sizeof(BallInstance));
    encode(counts, slot, *target, viewWidth, viewHeight);
    gpu_.commit(slot);
    // Moves on only after a commit; skipped and failed frames leave the slot free for reuse.
    bufferIndex_ = (slot + 1) % slotCount;
    lastFrameWasEmpty_ = empty;
    return true;
}

void SnowRenderer::drawerPass(DrawerKind kind, DrawerPass pass, const RenderCounts& counts, int slot)
{
    SpriteDrawer* drawer = drawers_[static_cast<std::size_t>(kind)].get();
    if (drawer != nullptr)
        drawer->draw(pass, counts[kind], slot, gpu_);
}

void SnowRenderer::rebindSnow(int slot)
{
    gpu_.bindBuffer(buffers_[static_cast<std::size_t>(slot)].snow, 0);
}

// Draws the records from start up to but not including end. The buffer is bound at the first
// record's byte offset, so start 10 and end 25 draw 15 quads beginning with record 10.
void SnowRenderer::snowDraw(int start, int end, Pipeline pipeline, SharedTexture texture, int slot)
{
    if (end <= start)
        return;
    gpu_.usePipeline(pipeline);
    gpu_.bindSharedTexture(0, texture);
    gpu_.bindBuffer(buffers_[static_cast<std::size_t>(slot)].snow,
        static_cast<std::size_t>(start) * sizeof(SnowInstance));
    gpu_.drawQuads(end - start);
}

// Later draws cover earlier ones, so the order of calls is the depth order of the scene. The
// scissor set at the start holds for the world's draws and is widened only for the overlay.
void SnowRenderer::encode(
    const RenderCounts& counts, int slot, TargetSize target, double viewWidth, double viewHeight)
{
    const SlotBuffers& buffers = buffers_[static_cast<std::size_t>(slot)];
    gpu_.beginPass();
    const auto scissor = worldBandScissor(counts.topInset, counts.floor, viewWidth, target);
    if (scissor)
        gpu_.setScissor(*scissor);
    gpu_.setViewSize(static_cast<float>(viewWidth), static_cast<float>(viewHeight));

    // Behind everything: trees, starfall, fireworks and the back runs of rain and foliage.
    if (counts[DrawerKind::tree][0] > 0)
        drawerPass(DrawerKind::tree, DrawerPass::main, counts, slot);
    drawerPass(DrawerKind::starfall, DrawerPass::main, counts, slot);
    drawerPass(DrawerKind::fireworks, DrawerPass::main, counts, slot);
    drawerPass(DrawerKind::rain, DrawerPass::back, counts, slot);
    drawerPass(DrawerKind::petals, DrawerPass::back, counts, slot);
    drawerPass(DrawerKind::leaves, DrawerPass::back, counts, slot);
    // A strip needs three vertices to make its first triangle.
    if (counts.pileVertices >= 3) {
        gpu_.usePipeline(Pipeline::pile);
        gpu_.bindBuffer(buffers.pile, 0);
        gpu_.drawStrip(counts.pileVertices);
    }
    drawerPass(DrawerKind::lights, DrawerPass::main, counts, slot);
    drawerPass(DrawerKind::petals, DrawerPass::middle, counts, slot);
    drawerPass(DrawerKind::leaves, DrawerPass::middle, counts, slot);
    rebindSnow(slot);

    auto ballDraw = [&](int first, int count) {
        gpu_.usePipeline(Pipeline::ball);
        gpu_.bindSharedTexture(0, SharedTexture::ballShade);
        gpu_.bindSharedTexture(1, SharedTexture::ballSpeckle);
        gpu_.bindBuffer(buffers.balls, static_cast<std::size_t>(first) * sizeof(BallInstance));
        gpu_.drawQuads(count);
        rebindSnow(slot);
    };
    if (counts.splatShadows > 0)
        ballDraw(0, counts.splatShadows);
    snowDraw(counts.splatStart, counts.splatEnd, Pipeline::alpha, SharedTexture::flakeMiddle, slot);
    snowDraw(counts.splatEnd, counts.layer0End, Pipeline::alpha, SharedTexture::flakeFar, slot);
    // Starts past the shadows, matching the layout of the staging array.
    if (counts.balls > 0)
        ballDraw(counts.splatShadows, counts.balls);

    // Toys and characters between the far and the middle snow.
    auto sprite = [&](DrawerKind kind, DrawerPass pass) {
        // The first count decides whether these kinds are drawn.
        if (counts[kind][0] <= 0)
            return;
        drawerPass(kind, pass, counts, slot);
        rebindSnow(slot);
    };
    // The slingshot is drawn in two passes with the snowman between them, so its front part covers
    // the snowman and its back part is covered.
    sprite(DrawerKind::slingshot, DrawerPass::back);
    sprite(DrawerKind::snowman, DrawerPass::main);
    sprite(DrawerKind::slingshot, DrawerPass::front);
    if (counts.decorVertices > 0) {
        gpu_.usePipeline(Pipeline::pile);
        gpu_.bindBuffer(buffers.decor, 0);
        // Decor shares the pile's vertex format and pipeline but is drawn as separate triangles,
        // so it needs no joining vertices.
        gpu_.drawTriangles(counts.decorVertices);
        rebindSnow(slot);
    }
    sprite(DrawerKind::plough, DrawerPass::main);
    sprite(DrawerKind::fox, DrawerPass::main);
    sprite(DrawerKind::santa, DrawerPass::main);
    sprite(DrawerKind::bells, DrawerPass::main);
    sprite(DrawerKind::visit, DrawerPass::main);

    snowDraw(counts.layer0End, counts.pileFlakesEnd, Pipeline::alpha, SharedTexture::flakeMiddle, slot);
    // Glints add their light to what is already there, so they must follow the snow they brighten.
    snowDraw(counts.pileFlakesEnd, counts.glintsEnd, Pipeline::add, SharedTexture::glint, slot);
    snowDraw(counts.glintsEnd, counts.layer2End, Pipeline::alpha, SharedTexture::flakeClose, slot);

    // In front of everything.
    drawerPass(DrawerKind::rain, DrawerPass::front, counts, slot);
    drawerPass(DrawerKind::petals, DrawerPass::front, counts, slot);
    drawerPass(DrawerKind::leaves, DrawerPass::front, counts, slot);
    drawerPass(DrawerKind::fireflies, DrawerPass::main, counts, slot);
    if (overlayLayers != nullptr && overlayLayers->isShown()) {
        // The overlay may cover the whole target, including the bands cut from the world.
        if (scissor)
            gpu_.setScissor(ScissorBox { 0, 0, target.width, target.height });
        overlayLayers->drawOver(gpu_, slot, target, viewWidth, viewHeight);
    }
    gpu_.endPass();
}

} // namespace kelvara::app
