#include "Kelvara/Gpu/SoftwareShading.hpp"

#include <algorithm>

namespace kelvara::app::soft {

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
