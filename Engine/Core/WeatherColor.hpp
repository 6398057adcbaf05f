#pragma once

#include <cstdint>

namespace kelvara {

// A colour of the model: red, green, blue in 0...1, single precision as the drawers take it.
struct Rgb {
    float red = 0;
    float green = 0;
    float blue = 0;

    // From 8-bit components, each divided by 255.
    static constexpr Rgb bytes(int r, int g, int b)
    {
        return { static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f };
    }
    bool operator==(const Rgb&) const = default;
};

// A point stored in single precision, the form the drawers read trails in.
struct PointF {
    float x = 0;
    float y = 0;

    bool operator==(const PointF&) const = default;
};

} // namespace kelvara
