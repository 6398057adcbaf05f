#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvara::app::soft {

namespace {

// Where a smaller level's texel centre falls in the larger one's texels: the first texel and the 8-bit
// weight of the next, for a side of `from` texels drawn onto `to`.
struct Tap {
    int first = 0;
    int next = 0;
    std::uint32_t weight = 0;
};

Tap tapOf(int index, int from, int to)
{
    const double at = (2.0 * index + 1) * from / (2.0 * to) - 0.5;
    const double whole = std::floor(at);
    Tap tap;
    tap.first = std::clamp(static_cast<int>(whole), 0, from - 1);
    tap.next = std::clamp(static_cast<int>(whole) + 1, 0, from - 1);
    tap.weight = static_cast<std::uint32_t>((at - whole) * 256);
    return tap;
}

} // namespace

std::vector<std::int16_t> opaqueSpans(const Texture& level)
{
    std::vector<std::int16_t> spans;
    if (level.rgba == nullptr || level.width <= 0 || level.height <= 0 || level.width > 32767)
        return spans;
    spans.reserve(static_cast<std::size_t>(level.height) * 2);
    for (int y = 0; y < level.height; ++y) {
        const std::uint8_t* row = level.rgba + static_cast<std::ptrdiff_t>(y) * level.width * 4;
        const auto clear
            = [row](int x) { return (row[x * 4] | row[x * 4 + 1] | row[x * 4 + 2] | row[x * 4 + 3]) == 0; };
        int first = 0;
        while (first < level.width && clear(first))
            ++first;
        int last = level.width - 1;
        while (last >= first && clear(last))
            --last;
        spans.push_back(static_cast<std::int16_t>(first));
        spans.push_back(static_cast<std::int16_t>(last));
    }
    return spans;
}

Mipmaps makeMipmaps(const Texture& level0)
{
    Mipmaps mipmaps;
    if (level0.rgba == nullptr || level0.width <= 0 || level0.height <= 0)
        return mipmaps;
    int width = level0.width;
    int height = level0.height;
    const std::uint8_t* from = level0.rgba;
    // Each level is the one above blitted onto it with bilinear filtering, as Mesa makes mipmaps: a
    // 2 × 2 average where a side halves evenly, a resampling where it is odd.
    while (width > 1 || height > 1) {
        const int w = std::max(width / 2, 1);
        const int h = std::max(height / 2, 1);
        std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            const Tap row = tapOf(y, height, h);
            const std::uint8_t* row0 = from + static_cast<std::ptrdiff_t>(row.first) * width * 4;
            const std::uint8_t* row1 = from + static_cast<std::ptrdiff_t>(row.next) * width * 4;
            for (int x = 0; x < w; ++x) {
                const Tap column = tapOf(x, width, w);
                const detail::Packed top = detail::lerp(detail::texel(row0 + column.first * 4),
                    detail::texel(row0 + column.next * 4), column.weight);
                const detail::Packed bottom = detail::lerp(detail::texel(row1 + column.first * 4),
                    detail::texel(row1 + column.next * 4), column.weight);
                const detail::Packed t = detail::lerp(top, bottom, row.weight);
                const std::uint32_t word = t.rb | t.ga << 8;
                std::memcpy(level.data()
                        + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w)
                              + static_cast<std::size_t>(x))
                            * 4,
                    &word, 4);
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
