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
    std::array<TextureBytes, 6> bytes { snow_textures::flakeDisc(0), snow_textures::flakeDisc(1),
        snow_textures::flakeDisc(2), snow_textures::glint(), snow_textures::ballShade(),
        snow_textures::ballSpeckle() };
    std::array<soft::Mipmaps, 6> mipmaps;
    std::array<soft::Texture, 6> textures;

    SharedTextures()
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            textures[i] = { bytes[i].size, bytes[i].size, bytes[i].rgba.data(), false };
            if (i <= static_cast<std::size_t>(SharedTexture::glint)) {
                mipmaps[i] = soft::makeMipmaps(textures[i]);
                textures[i] = mipmaps[i].attachedTo(textures[i]);
            }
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

GpuBufferId SoftwareCommands::makeBuffer(std::size_t bytes)
{
    buffers_.emplace_back();
    capacities_.push_back(bytes);
    return static_cast<GpuBufferId>(buffers_.size());
}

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
    return size_;
}

void SoftwareCommands::resize(TargetSize size)
{
    size_ = size;
    sized_ = true;
    clearAll_ = true;
    const int tile = 1 << tileShift;
    columns_ = (size.width + tile - 1) / tile;
    rows_ = (size.height + tile - 1) / tile;
    const auto tiles = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    canvas_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
    drawnNow_.assign(tiles, 0);
    drawnLast_.assign(tiles, 0);
    // At most one box per run, and a row has at most every other tile starting a run.
    boxes_.clear();
    boxes_.reserve(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_ / 2 + 1));
    open_.clear();
    open_.reserve(static_cast<std::size_t>(columns_ / 2 + 1));
    stillOpen_.clear();
    stillOpen_.reserve(static_cast<std::size_t>(columns_ / 2 + 1));
}

void SoftwareCommands::clearTiles(const std::vector<std::uint8_t>& tiles)
{
    const int tile = 1 << tileShift;
    for (int r = 0; r < rows_; ++r) {
        const std::uint8_t* marks = tiles.data() + static_cast<std::ptrdiff_t>(r) * columns_;
        const int y0 = r * tile;
        const int y1 = std::min(y0 + tile, size_.height);
        for (int c = 0; c < columns_; ++c) {
            if (marks[c] == 0)
                continue;
            int end = c;
            while (end < columns_ && marks[end] != 0)
                ++end;
            const int x0 = c * tile;
            const int x1 = std::min(end * tile, size_.width);
            for (int y = y0; y < y1; ++y)
                std::fill_n(canvas_.data() + static_cast<std::ptrdiff_t>(y) * size_.width + x0, x1 - x0, 0u);
            c = end;
        }
    }
}

void SoftwareCommands::beginPass()
{
    scissor_.reset();
    if (!frame_)
        return;
    if (clearAll_)
        std::fill(canvas_.begin(), canvas_.end(), 0u);
    else
        clearTiles(drawnLast_);
    std::fill(drawnNow_.begin(), drawnNow_.end(), std::uint8_t { 0 });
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
    auto found = pictureMipmaps_.find(bound.id);
    if (found == pictureMipmaps_.end())
        found = pictureMipmaps_.emplace(bound.id, soft::makeMipmaps(level0)).first;
    return found->second.attachedTo(level0);
}

void SoftwareCommands::draw(soft::Assembly assembly, int vertices, int instances)
{
    const soft::DrawFunction function = soft::drawFunction(pipeline_);
    if (!frame_ || function == nullptr || boundBuffer_ == 0 || boundBuffer_ > buffers_.size())
        return;
    const PipelineInfo& info = snow_shaders::info(pipeline_);
    const auto stride = static_cast<std::size_t>(snow_shaders::layout(info.records).stride);
    const std::vector<std::byte>& bytes = buffers_[boundBuffer_ - 1];
    if (stride == 0 || boundOffset_ >= bytes.size())
        return;
    // Never read past the buffer, whatever the counts say.
    const auto records
        = static_cast<int>(std::min<std::size_t>((bytes.size() - boundOffset_) / stride, 1u << 30));
    const bool instanced
        = assembly == soft::Assembly::quads || assembly == soft::Assembly::instancedTriangles;
    if (instanced)
        instances = std::min(instances, records);
    else
        vertices = std::min(vertices, records);

    soft::DrawCall call;
    call.canvas = { canvas_.data(), size_.width, size_.width, size_.height };
    call.clip = soft::clipOf(size_, scissor_ ? &*scissor_ : nullptr);
    if (call.clip.empty())
        return;
    for (std::size_t unit = 0; unit < 2; ++unit) {
        call.textures.unit[unit] = textureOf(bound_[unit]);
        call.textures.unit[unit].repeat = info.samplers[unit] == SamplerKind::speckle;
    }
    call.tiles = { drawnNow_.data(), columns_, tileShift };
    call.blend = info.blend;
    call.assembly = assembly;
    call.records = bytes.data() + boundOffset_;
    call.stride = stride;
    call.vertices = vertices;
    call.instances = instances;
    call.pixelsPerPointX = viewWidth_ > 0 ? static_cast<float>(size_.width) / viewWidth_ : 1.0f;
    call.pixelsPerPointY = viewHeight_ > 0 ? static_cast<float>(size_.height) / viewHeight_ : 1.0f;
    function(call);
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

bool SoftwareCommands::copyIfChanged(int column, int row)
{
    const int tile = 1 << tileShift;
    const int x0 = column * tile;
    const int width = std::min(x0 + tile, size_.width) - x0;
    const int y0 = row * tile;
    const int y1 = std::min(y0 + tile, size_.height);
    const std::uint32_t* from = canvas_.data() + static_cast<std::ptrdiff_t>(y0) * size_.width + x0;
    std::uint32_t* to = frame_->pixels + static_cast<std::ptrdiff_t>(y0) * frame_->stride + x0;
    // One pass over the whole tile, no call per row: most candidates differ nowhere.
    std::uint32_t differs = 0;
    for (int y = 0; y < y1 - y0; ++y) {
        const std::uint32_t* a = from + static_cast<std::ptrdiff_t>(y) * size_.width;
        const std::uint32_t* b = to + static_cast<std::ptrdiff_t>(y) * frame_->stride;
        for (int x = 0; x < width; ++x)
            differs |= a[x] ^ b[x];
    }
    if (differs == 0)
        return false;
    for (int y = 0; y < y1 - y0; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * frame_->stride,
            from + static_cast<std::ptrdiff_t>(y) * size_.width, static_cast<std::size_t>(width) * 4);
    return true;
}

void SoftwareCommands::addRun(int row, int from, int to)
{
    // A run exactly under an open box extends it; any other run starts a box.
    auto at = std::find_if(open_.begin(), open_.end(), [&](std::size_t i) { return boxes_[i].x >= from; });
    if (at != open_.end() && boxes_[*at].x == from && boxes_[*at].width == to - from) {
        ++boxes_[*at].height;
        stillOpen_.push_back(*at);
        return;
    }
    boxes_.push_back({ from, row, to - from, 1 });
    stillOpen_.push_back(boxes_.size() - 1);
}

void SoftwareCommands::presentAll()
{
    for (int y = 0; y < size_.height; ++y)
        std::memcpy(frame_->pixels + static_cast<std::ptrdiff_t>(y) * frame_->stride,
            canvas_.data() + static_cast<std::ptrdiff_t>(y) * size_.width,
            static_cast<std::size_t>(size_.width) * 4);
    boxes_.push_back({ 0, 0, size_.width, size_.height });
}

void SoftwareCommands::commit(int)
{
    if (!frame_)
        return;
    boxes_.clear();
    presentedPixels_ = 0;
    if (frame_->fresh || clearAll_) {
        presentAll();
    } else {
        open_.clear();
        for (int r = 0; r < rows_; ++r) {
            stillOpen_.clear();
            const std::ptrdiff_t rowStart = static_cast<std::ptrdiff_t>(r) * columns_;
            int runStart = -1;
            int lastChanged = -1;
            for (int c = 0; c < columns_; ++c) {
                const bool candidate = (drawnNow_[static_cast<std::size_t>(rowStart + c)]
                                           | drawnLast_[static_cast<std::size_t>(rowStart + c)])
                    != 0;
                if (!candidate || !copyIfChanged(c, r))
                    continue;
                // A short gap of unchanged tiles goes along: the window shows them already, and a
                // box more costs the X server and the compositor more than its pixels.
                if (runStart >= 0 && c - lastChanged - 1 > bridgedTiles) {
                    addRun(r, runStart, lastChanged + 1);
                    runStart = -1;
                }
                if (runStart < 0)
                    runStart = c;
                lastChanged = c;
            }
            if (runStart >= 0)
                addRun(r, runStart, lastChanged + 1);
            open_.swap(stillOpen_);
        }
        const int tile = 1 << tileShift;
        for (PixelBox& box : boxes_) {
            const int x1 = std::min((box.x + box.width) * tile, size_.width);
            const int y1 = std::min((box.y + box.height) * tile, size_.height);
            box = { box.x * tile, box.y * tile, x1 - box.x * tile, y1 - box.y * tile };
        }
    }
    for (const PixelBox& box : boxes_)
        presentedPixels_ += static_cast<long long>(box.width) * box.height;
    target_.present(boxes_);
    clearAll_ = false;
    drawnLast_.swap(drawnNow_);
    frame_.reset();
}

} // namespace kelvara::app
