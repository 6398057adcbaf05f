#pragma once
// Where frames drawn on the CPU go: the very pixels a window shows, written in place and shown box by
// box. On a software rasteriser this costs less than drawing with OpenGL and swapping the whole window.

#include "Kelvara/Gpu/GpuCommands.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace kelvara::app {

// Premultiplied 0xAARRGGBB words (the X server's 32-bit ARGB on this byte order), rows top first.
struct SoftwareFrame {
    std::uint32_t* pixels = nullptr;
    int stride = 0; // words per row
    TargetSize size;
    // New memory: what it holds is unknown, so every pixel must be written and shown.
    bool fresh = false;
};

class SoftwareTarget {
public:
    virtual ~SoftwareTarget() = default;
    // The frame the window shows, safe to write (the last present has been read); none when there is
    // nothing to draw into.
    virtual std::optional<SoftwareFrame> begin() = 0;
    // Shows the boxes of the frame that changed since the last present; an empty list sends nothing.
    virtual void present(std::span<const PixelBox> changed) = 0;
};

} // namespace kelvara::app
