#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app::soft {
namespace {

int wrapped(int i, int size, bool repeat)
{
    if (repeat) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

Float4 bilinear(const Texture& texture, bool repeat, float u, float v)
{
    // Texel centres at .5: the four texels around the point and their weights.
    const auto width = static_cast<float>(texture.width);
    const auto height = static_cast<float>(texture.height);
    float x = u * width - 0.5f;
    float y = v * height - 0.5f;
    if (repeat) {
        x -= std::floor(x / width) * width;
        y -= std::floor(y / height) * height;
    } else {
        // Far outside, any texel beyond the edge reads the edge.
        x = std::clamp(x, -2.0f, width + 2.0f);
        y = std::clamp(y, -2.0f, height + 2.0f);
    }
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float wx = x - fx;
    const float wy = y - fy;
    const auto ix = static_cast<int>(fx);
    const auto iy = static_cast<int>(fy);
    const int x0 = wrapped(ix, texture.width, repeat);
    const int x1 = wrapped(ix + 1, texture.width, repeat);
    const int y0 = wrapped(iy, texture.height, repeat);
    const int y1 = wrapped(iy + 1, texture.height, repeat);
    const std::uint8_t* row0 = texture.rgba + static_cast<std::ptrdiff_t>(y0) * texture.width * 4;
    const std::uint8_t* row1 = texture.rgba + static_cast<std::ptrdiff_t>(y1) * texture.width * 4;
    const std::uint8_t* p00 = row0 + x0 * 4;
    const std::uint8_t* p10 = row0 + x1 * 4;
    const std::uint8_t* p01 = row1 + x0 * 4;
    const std::uint8_t* p11 = row1 + x1 * 4;
    const float w00 = (1 - wx) * (1 - wy) / 255.0f;
    const float w10 = wx * (1 - wy) / 255.0f;
    const float w01 = (1 - wx) * wy / 255.0f;
    const float w11 = wx * wy / 255.0f;
    const auto channel = [&](int c) {
        return static_cast<float>(p00[c]) * w00 + static_cast<float>(p10[c]) * w10
            + static_cast<float>(p01[c]) * w01 + static_cast<float>(p11[c]) * w11;
    };
    return { channel(0), channel(1), channel(2), channel(3) };
}

} // namespace

Float4 sample(const Texture& texture, float u, float v)
{
    if (texture.rgba == nullptr || texture.width <= 0 || texture.height <= 0 || !std::isfinite(u + v))
        return {};
    if (texture.mipmapCount == 0 || !(texture.lod > 0))
        return bilinear(texture, texture.repeat, u, v);
    const float lod = std::min(texture.lod, static_cast<float>(texture.mipmapCount));
    const auto level = static_cast<int>(lod);
    const Texture& near = level == 0 ? texture : texture.mipmaps[level - 1];
    const float f = lod - static_cast<float>(level);
    const Float4 a = bilinear(near, texture.repeat, u, v);
    if (f == 0)
        return a;
    const Float4 b = bilinear(texture.mipmaps[level], texture.repeat, u, v);
    return { a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f };
}

Mipmaps makeMipmaps(const Texture& level0)
{
    Mipmaps mipmaps;
    if (level0.rgba == nullptr || level0.width <= 0 || level0.height <= 0)
        return mipmaps;
    int width = level0.width;
    int height = level0.height;
    const std::uint8_t* from = level0.rgba;
    while (width > 1 || height > 1) {
        const int w = std::max(width / 2, 1);
        const int h = std::max(height / 2, 1);
        std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            const int y0 = std::min(2 * y, height - 1);
            const int y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, width - 1);
                const int x1 = std::min(2 * x + 1, width - 1);
                for (int c = 0; c < 4; ++c) {
                    const auto at = [&](int tx, int ty) {
                        return static_cast<int>(from[(static_cast<std::ptrdiff_t>(ty) * width + tx) * 4 + c]);
                    };
                    const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    level[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w)
                              + static_cast<std::size_t>(x))
                            * 4
                        + static_cast<std::size_t>(c)]
                        = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        mipmaps.bytes.push_back(std::move(level));
        width = w;
        height = h;
        from = mipmaps.bytes.back().data();
    }
    // The vectors of bytes are in place now: point the levels at them.
    width = level0.width;
    height = level0.height;
    for (const auto& bytes : mipmaps.bytes) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        mipmaps.levels.push_back({ width, height, bytes.data(), level0.repeat });
    }
    return mipmaps;
}

} // namespace kelvara::app::soft
