/*
 * Records a pass's draws on the CPU and paints only at commit, limited where possible to the tiles
 * that differ from the last frame. acquireTarget opens a frame, beginPass empties the record, and
 * the setters hold state that the next draw copies together with its buffer bytes. A draw is split
 * into parts with a pixel box each; compareWithLast sets them against the draw at the same index
 * in the last frame and marks the tiles of those that changed. commit repaints the marked tiles,
 * or everything when whole_ is set, presents the boxes and swaps the two records.
 */
#include "Kelvara/Gpu/SoftwareCommands.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"
#include "Kelvara/Gpu/SnowTextures.hpp"

#include <algorithm>
#include <cstring>

namespace kelvara::app {
namespace {

// The computed textures, made once per process on the CPU; the flakes and the glint are mipmapped,
// as the GPU context makes them.
struct SharedTextures {
    // textureOf casts a SharedTexture to an index into these arrays, so this order must follow the
    // enum.
    std::array<TextureBytes, 6> bytes { snow_textures::flakeDisc(0), snow_textures::flakeDisc(1),
        snow_textures::flakeDisc(2), snow_textures::glint(), snow_textures::ballShade(),
        snow_textures::ballSpeckle() };
    std::array<soft::Mipmaps, 6> mipmaps;
    // These hold pointers into the other members, so the object has to stay where it is built; a
    // copy would still point at the original.
    std::array<soft::Texture, 6> textures;
    // Each level's opaque spans: flakes and glints skip their clear corners.
    std::array<std::vector<std::vector<std::int16_t>>, 6> spans;

    SharedTextures()
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            textures[i] = { bytes[i].size, bytes[i].size, bytes[i].rgba.data(), false };
            if (i > static_cast<std::size_t>(SharedTexture::glint))
                continue;
            mipmaps[i] = soft::makeMipmaps(textures[i]);
            spans[i].push_back(soft::opaqueSpans(textures[i]));
            for (soft::Texture& level : mipmaps[i].levels) {
                spans[i].push_back(soft::opaqueSpans(level));
                // Later push_backs may move the inner vectors but not their heap storage, so this
                // pointer stays valid as spans[i] grows.
                level.spans = spans[i].back().empty() ? nullptr : spans[i].back().data();
            }
            textures[i] = mipmaps[i].attachedTo(textures[i]);
            textures[i].spans = spans[i].front().empty() ? nullptr : spans[i].front().data();
        }
    }
};

const SharedTextures& sharedTextures()
{
    static const SharedTextures textures;
    return textures;
}

} // namespace

SoftwareCommands::SoftwareCommands(SoftwareTarget& target)
    : target_(target)
{
}

void SoftwareCommands::Frame::clear()
{
    draws.clear();
    records.clear();
    boxes.clear();
}

// Tells whether two draws can differ only in their records and their number of parts, so that
// comparing part by part is enough. Generations are needed beside the addresses: a picture
// rewritten at the same size can keep its address with new pixels.
bool SoftwareCommands::Draw::drawsAlike(const Draw& other) const
{
    const soft::DrawCall& a = call;
    const soft::DrawCall& b = other.call;
    // The pipeline fixes the blend, the record stride and which units repeat.
    const auto sameTexture = [](const soft::Texture& x, const soft::Texture& y) {
        return x.rgba == y.rgba && x.width == y.width && x.height == y.height && x.mipmaps == y.mipmaps
            && x.mipmapCount == y.mipmapCount;
    };
    // The vertex count matters for instanced draws alone, where it shapes every instance;
    // elsewhere it only changes the number of parts, which compareWithLast handles.
    return pipeline == other.pipeline && generations == other.generations && a.assembly == b.assembly
        && (!soft::instanced(a.assembly) || a.vertices == b.vertices) && a.clip == b.clip
        && a.pixelsPerPointX == b.pixelsPerPointX && a.pixelsPerPointY == b.pixelsPerPointY
        && sameTexture(a.textures.unit[0], b.textures.unit[0])
        && sameTexture(a.textures.unit[1], b.textures.unit[1]);
}

// Ids are the index plus one, which leaves 0 for no buffer. The size is only noted as a limit;
// storage grows with the uploads.
GpuBufferId SoftwareCommands::makeBuffer(std::size_t bytes)
{
    buffers_.emplace_back();
    capacities_.push_back(bytes);
    return static_cast<GpuBufferId>(buffers_.size());
}

// Copies at most the buffer's capacity and drops the rest. A shorter upload leaves the older bytes
// behind it in place, so the counts given to a draw must say how many are current.
void SoftwareCommands::upload(GpuBufferId buffer, const void* bytes, std::size_t usedBytes)
{
    if (buffer == 0 || buffer > buffers_.size() || bytes == nullptr)
        return;
    std::vector<std::byte>& to = buffers_[buffer - 1];
    const std::size_t capacity = capacities_[buffer - 1];
    const std::size_t used = std::min(usedBytes, capacity);
    if (used > to.size()) {
        // Doubles, so a count creeping up frame by frame seldom allocates.
        to.reserve(std::min(capacity, std::max(used, 2 * to.size())));
        to.resize(used);
    }
    // An empty buffer's storage may be null, which memcpy may not be given even for no bytes.
    if (used > 0)
        std::memcpy(to.data(), bytes, used);
}

std::span<const std::byte> SoftwareCommands::bufferBytes(GpuBufferId buffer) const
{
    if (buffer == 0 || buffer > buffers_.size())
        return {};
    return buffers_[buffer - 1];
}

const SoftwareCommands::Picture* SoftwareCommands::picture(GpuTextureId texture) const
{
    if (texture < firstOwnTexture || texture - firstOwnTexture >= pictures_.size())
        return nullptr;
    return &pictures_[texture - firstOwnTexture];
}

// Id 0 makes a new picture, an id of this object's own rewrites that picture, and any other gives
// 0. Bad sizes or null pixels change nothing and return the id as it came. Draws keep a pointer to
// the pixels until commit, so a picture must not be rewritten between its draw and the commit.
GpuTextureId SoftwareCommands::writeTexture(
    GpuTextureId texture, int width, int height, const std::uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return texture;
    if (texture == 0) {
        pictures_.emplace_back();
        texture = firstOwnTexture + static_cast<GpuTextureId>(pictures_.size() - 1);
    }
    if (texture < firstOwnTexture || texture - firstOwnTexture >= pictures_.size())
        return 0;
    Picture& picture = pictures_[texture - firstOwnTexture];
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    ++picture.generation;
    return texture;
}

std::optional<TargetSize> SoftwareCommands::acquireTarget()
{
    frame_ = target_.begin();
    if (!frame_ || frame_->pixels == nullptr || frame_->size.width <= 0 || frame_->size.height <= 0) {
        frame_.reset();
        return std::nullopt;
    }
    if (!sized_ || frame_->size.width != size_.width || frame_->size.height != size_.height)
        resize(frame_->size);
    // Repainting single tiles relies on the target still holding the last frame, so a fresh one is
    // painted whole. A flag already set is kept, and so survives a frame dropped before commit.
    whole_ = whole_ || frame_->fresh;
    return size_;
}

void SoftwareCommands::resize(TargetSize size)
{
    size_ = size;
    sized_ = true;
    whole_ = true;
    const int tile = 1 << tileShift;
    // Rounds up so that a partial tile counts: were tiles 16 pixels, a width of 100 would give 115
    // / 16 = 7 columns, the last 4 pixels wide.
    marks_.resize((size.width + tile - 1) / tile, (size.height + tile - 1) / tile);
    boxes_.clear();
    boxes_.reserve(marks_.mostBoxes());
}

void SoftwareCommands::beginPass()
{
    scissor_.reset();
    now_.clear();
}

void SoftwareCommands::setScissor(const ScissorBox& box)
{
    scissor_ = box;
}

void SoftwareCommands::setViewSize(float width, float height)
{
    viewWidth_ = width;
    viewHeight_ = height;
}

void SoftwareCommands::bindSharedTexture(int unit, SharedTexture texture)
{
    if (unit < 0 || unit > 1)
        return;
    bound_[static_cast<std::size_t>(unit)] = { true, texture, 0 };
}

void SoftwareCommands::bindTexture(int unit, GpuTextureId texture)
{
    if (unit < 0 || unit > 1)
        return;
    bound_[static_cast<std::size_t>(unit)] = { false, SharedTexture::flakeFar, texture };
}

void SoftwareCommands::bindBuffer(GpuBufferId buffer, std::size_t byteOffset)
{
    boundBuffer_ = buffer;
    boundOffset_ = byteOffset;
}

// Finds pixels in one of three places: the shared set, this object's own pictures from
// firstOwnTexture up, or the context's pictures below it. An id that leads nowhere gives an empty
// texture.
soft::Texture SoftwareCommands::textureOf(const Bound& bound) const
{
    if (bound.shared)
        return sharedTextures().textures[static_cast<std::size_t>(bound.sharedTexture)];
    if (bound.id >= firstOwnTexture) {
        const std::size_t index = bound.id - firstOwnTexture;
        if (index >= pictures_.size() || pictures_[index].rgba.empty())
            return {};
        const Picture& picture = pictures_[index];
        return { picture.width, picture.height, picture.rgba.data(), false };
    }
    const PictureCopy* copy = GpuContext::pictureCopy(bound.id);
    if (copy == nullptr)
        return {};
    // Pictures of the context are mipmapped.
    const soft::Texture level0 { copy->width, copy->height, copy->rgba.data(), false };
    // Levels are made at an id's first use and reused by id alone, so they show the pixels the
    // picture had then.
    auto found = pictureMipmaps_.find(bound.id);
    if (found == pictureMipmaps_.end())
        found = pictureMipmaps_.emplace(bound.id, soft::makeMipmaps(level0)).first;
    return found->second.attachedTo(level0);
}

unsigned SoftwareCommands::generationOf(const Bound& bound) const
{
    if (bound.shared || bound.id < firstOwnTexture || bound.id - firstOwnTexture >= pictures_.size())
        return 0;
    return pictures_[bound.id - firstOwnTexture].generation;
}

// Copies what a draw needs into the record; no pixel is touched before commit. Without an open
// frame, a box function for the pipeline, a known buffer or bytes past the offset, the draw is
// dropped.
void SoftwareCommands::draw(soft::Assembly assembly, int vertices, int instances)
{
    const soft::BoxFunction boxes = soft::boxFunction(pipeline_);
    if (!frame_ || boxes == nullptr || boundBuffer_ == 0 || boundBuffer_ > buffers_.size())
        return;
    const PipelineInfo& info = snow_shaders::info(pipeline_);
    const auto stride = static_cast<std::size_t>(snow_shaders::layout(info.records).stride);
    const std::vector<std::byte>& bytes = buffers_[boundBuffer_ - 1];
    if (stride == 0 || boundOffset_ >= bytes.size())
        return;
    // Never read past the buffer, whatever the counts say.
    const auto records
        = static_cast<int>(std::min<std::size_t>((bytes.size() - boundOffset_) / stride, 1u << 30));
    // Instanced draws take one record per instance, others one per vertex. With 1000 bytes, offset
    // 40 and stride 32 there are 960 / 32 = 30 records, so a request for 50 is cut to 30.
    const bool instanced = soft::instanced(assembly);
    if (instanced)
        instances = std::min(instances, records);
    else
        vertices = std::min(vertices, records);
    const int parts = soft::partCount(assembly, vertices, instances);
    if (parts <= 0)
        return;

    Draw kept;
    soft::DrawCall& call = kept.call;
    call.clip = soft::clipOf(size_, scissor_ ? &*scissor_ : nullptr);
    if (call.clip.empty())
        return;
    // Only the units the program reads: a picture left bound from an earlier draw changes nothing.
    for (std::size_t unit = 0; unit < 2; ++unit) {
        if (info.samplers[unit] == SamplerKind::none)
            continue;
        call.textures.unit[unit] = textureOf(bound_[unit]);
        call.textures.unit[unit].repeat = info.samplers[unit] == SamplerKind::speckle;
        kept.generations[unit] = generationOf(bound_[unit]);
    }
    kept.pipeline = pipeline_;
    call.blend = info.blend;
    call.assembly = assembly;
    call.stride = stride;
    call.vertices = vertices;
    call.instances = instances;
    call.pixelsPerPointX = viewWidth_ > 0 ? static_cast<float>(size_.width) / viewWidth_ : 1.0f;
    call.pixelsPerPointY = viewHeight_ > 0 ? static_cast<float>(size_.height) / viewHeight_ : 1.0f;

    // The records are kept: a buffer may be written again before the commit, and the next frame
    // compares with them.
    const std::size_t used = static_cast<std::size_t>(instanced ? instances : vertices) * stride;
    // Kept as an offset because later draws can move the record's storage; the pointer set in
    // call.records below serves only the box function, and callOf makes a new one at commit.
    kept.firstByte = now_.records.size();
    now_.records.insert(now_.records.end(), bytes.begin() + static_cast<std::ptrdiff_t>(boundOffset_),
        bytes.begin() + static_cast<std::ptrdiff_t>(boundOffset_ + used));
    kept.firstPart = static_cast<int>(now_.boxes.size());
    kept.parts = parts;
    now_.boxes.resize(now_.boxes.size() + static_cast<std::size_t>(parts));
    call.records = now_.records.data() + kept.firstByte;
    boxes(call, now_.boxes.data() + kept.firstPart);
    now_.draws.push_back(kept);
    if (!whole_)
        compareWithLast(now_.draws.size() - 1);
}

// Pairs draws by index. A draw added or dropped early in the pass shifts the later ones onto other
// partners, which costs extra repainting.
void SoftwareCommands::compareWithLast(std::size_t index)
{
    const Draw& now = now_.draws[index];
    if (index >= last_.draws.size()) {
        markAll(now_, now);
        return;
    }
    const Draw& before = last_.draws[index];
    // The old boxes must be cleared and the new ones painted, so both are marked.
    if (!now.drawsAlike(before)) {
        markAll(last_, before);
        markAll(now_, now);
        return;
    }
    const std::byte* records = now_.records.data() + now.firstByte;
    const std::byte* lastRecords = last_.records.data() + before.firstByte;
    const std::size_t stride = now.call.stride;
    const int common = std::min(now.parts, before.parts);
    for (int part = 0; part < common; ++part) {
        // A part may read several records and share them with its neighbours, so a changed record
        // has to mark every part that reads it.
        const soft::PartRecords read = soft::partRecords(now.call.assembly, part);
        const std::size_t from = static_cast<std::size_t>(read.first) * stride;
        if (std::memcmp(records + from, lastRecords + from, static_cast<std::size_t>(read.count) * stride)
            == 0)
            continue;
        mark(last_.boxes[static_cast<std::size_t>(before.firstPart + part)]);
        mark(now_.boxes[static_cast<std::size_t>(now.firstPart + part)]);
    }
    // At most one of these two loops runs: with 5 parts now and 3 before, parts 3 and 4 are marked
    // from the new boxes; the other way round, from the old ones.
    for (int part = common; part < now.parts; ++part)
        mark(now_.boxes[static_cast<std::size_t>(now.firstPart + part)]);
    for (int part = common; part < before.parts; ++part)
        mark(last_.boxes[static_cast<std::size_t>(before.firstPart + part)]);
}

void SoftwareCommands::markAll(const Frame& frame, const Draw& draw)
{
    for (int part = 0; part < draw.parts; ++part)
        mark(frame.boxes[static_cast<std::size_t>(draw.firstPart + part)]);
}

// Right and bottom are exclusive, hence the - 1: with a shift of 4, a box from 10 to 32 covers
// tiles 0 and 1, while 32 >> 4 would add tile 2.
void SoftwareCommands::mark(const soft::ClipRect& box)
{
    if (box.empty())
        return;
    marks_.mark(box.left >> tileShift, box.top >> tileShift, (box.right - 1) >> tileShift,
        (box.bottom - 1) >> tileShift);
}

soft::DrawCall SoftwareCommands::callOf(const Draw& draw) const
{
    soft::DrawCall call = draw.call;
    call.canvas = { frame_->pixels, frame_->stride, size_.width, size_.height };
    call.records = now_.records.data() + draw.firstByte;
    return call;
}

void SoftwareCommands::drawWhole()
{
    for (int y = 0; y < size_.height; ++y)
        std::fill_n(frame_->pixels + static_cast<std::ptrdiff_t>(y) * frame_->stride, size_.width, 0u);
    for (const Draw& draw : now_.draws)
        soft::drawFunction(draw.pipeline)(callOf(draw));
}

bool SoftwareCommands::touchesMarks(const soft::ClipRect& box) const
{
    return marks_.anyMarked(box.left >> tileShift, box.top >> tileShift, (box.right - 1) >> tileShift,
        (box.bottom - 1) >> tileShift);
}

// Clears the marked tiles before any draw, since blending over the last frame's pixels would add
// the new picture to the old.
void SoftwareCommands::drawChanged()
{
    constexpr int tile = 1 << tileShift;
    // Tile by tile, each row a store of fixed size: most runs are a flake's two or three tiles, and a
    // call per row of a run would cost more than its pixels.
    for (int r = marks_.firstMarkedRow(); r < marks_.endMarkedRow(); ++r) {
        const std::uint8_t* marks = marks_.row(r);
        const int y1 = std::min((r + 1) * tile, size_.height);
        for (int c = 0; c < marks_.columns(); ++c) {
            if (marks[c] == 0)
                continue;
            const int x0 = c * tile;
            const int width = std::min(tile, size_.width - x0);
            for (int y = r * tile; y < y1; ++y) {
                std::uint32_t* row = frame_->pixels + static_cast<std::ptrdiff_t>(y) * frame_->stride + x0;
                if (width == tile)
                    std::memset(row, 0, tile * sizeof(std::uint32_t));
                else
                    std::fill_n(row, width, 0u);
            }
        }
    }
    // Every part over a changed tile is drawn again in the pass's order, into the changed tiles alone.
    for (const Draw& draw : now_.draws) {
        const soft::DrawFunction function = soft::drawFunction(draw.pipeline);
        soft::DrawCall whole = callOf(draw);
        // Confines writing to marked tiles. Without it a part that reaches into an unmarked tile
        // would be blended there a second time.
        whole.cut.marks = marks_.data();
        whole.cut.columns = marks_.columns();
        whole.cut.shift = tileShift;
        for (int part = 0; part < draw.parts; ++part) {
            const soft::ClipRect& covers = now_.boxes[static_cast<std::size_t>(draw.firstPart + part)];
            if (covers.empty() || !touchesMarks(covers))
                continue;
            function(soft::partOf(whole, part));
        }
    }
}

void SoftwareCommands::boxesOfMarks()
{
    constexpr int tile = 1 << tileShift;
    boxes_.clear();
    for (const CellBox& cells : marks_.boxes(bridgedTiles)) {
        const int x0 = cells.column * tile;
        const int y0 = cells.row * tile;
        // Boxes are cut at the target's edge: with 16-pixel tiles and a width of 100, columns 5
        // and 6 start at 80 and give min(112, 100) - 80 = 20 pixels.
        boxes_.push_back({ x0, y0, std::min((cells.column + cells.columns) * tile, size_.width) - x0,
            std::min((cells.row + cells.rows) * tile, size_.height) - y0 });
    }
}

void SoftwareCommands::drawQuads(int instances)
{
    if (instances > 0)
        draw(soft::Assembly::quads, 4, instances);
}

void SoftwareCommands::drawInstancedTriangles(int vertices, int instances)
{
    if (vertices > 0 && instances > 0)
        draw(soft::Assembly::instancedTriangles, vertices, instances);
}

void SoftwareCommands::drawStrip(int vertices)
{
    if (vertices > 0)
        draw(soft::Assembly::strip, vertices, 1);
}

void SoftwareCommands::drawTriangles(int vertices)
{
    if (vertices > 0)
        draw(soft::Assembly::triangles, vertices, 1);
}

void SoftwareCommands::commit(int)
{
    if (!frame_)
        return;
    presentedPixels_ = 0;
    if (whole_) {
        drawWhole();
        boxes_.assign(1, { 0, 0, size_.width, size_.height });
    } else {
        // The comparison in draw reached only the indices drawn this time; draws the last frame
        // had beyond them, say 3 and 4 when 5 became 3, must be erased here.
        for (std::size_t index = now_.draws.size(); index < last_.draws.size(); ++index)
            markAll(last_, last_.draws[index]);
        drawChanged();
        // Short gaps go along: the window shows them already, and a box more costs the X server and
        // the compositor more than its pixels.
        boxesOfMarks();
    }
    // Cleared only after the boxes are made from them, and before the next frame's draws start
    // marking.
    marks_.clear();
    for (const PixelBox& box : boxes_)
        presentedPixels_ += static_cast<long long>(box.width) * box.height;
    target_.present(boxes_);
    whole_ = false;
    // The finished record becomes the one to compare with, and the old one is emptied for the next
    // pass. Closing the frame makes further draws do nothing until acquireTarget opens another.
    std::swap(now_, last_);
    now_.clear();
    frame_.reset();
}

} // namespace kelvara::app
