#pragma once
// The textures the snow needs that are computed rather than loaded: three flake discs, the glint
// cross, the ball shading and the ball's snow grain. Each is a tight RGBA8 byte array, rows top
// first, premultiplied; the GPU context uploads them. Deterministic: same bytes on every run.

#include <cstdint>
#include <vector>

namespace kelvara::app {

struct TextureBytes {
    int size = 0; // width and height, pixels
    std::vector<std::uint8_t> rgba;
};

struct GradientStop {
    double location = 0;
    double alpha = 0;
};

namespace snow_textures {

// Radial gradient disc of the given depth layer (0 far, 1 middle, 2 close).
TextureBytes flakeDisc(int layer);
// The disc of one stop list: stops 0 and 1 are white, later ones tinted (b, min(b + 0.03, 1), 1).
TextureBytes drawFlakeDisc(const std::vector<GradientStop>& stops, int size, double brightness);
// 32 × 32 white cross, lines 2 px wide with round caps.
TextureBytes glint();
// 256 × 256 lit sphere with a one-pixel soft rim.
TextureBytes ballShade();
// 128 × 128 wrapping grain: red fine grain, green soft lumps, from a fixed seed.
TextureBytes ballSpeckle();

} // namespace snow_textures
} // namespace kelvara::app
