#pragma once
// A SoftwareTarget in memory: the frame a window would show, kept between frames, and what each
// present showed. `fresh` makes the next frame new memory, as after a resize.

#include "Kelvara/Gpu/SoftwareTarget.hpp"

#include <QImage>

#include <cstdint>
#include <vector>

namespace kelvara::app::testing {

class MemorySoftwareTarget final : public SoftwareTarget {
public:
    explicit MemorySoftwareTarget(TargetSize size, int stride = 0)
        : size_(size)
        , stride_(stride > 0 ? stride : size.width)
        // New memory holds anything: a pattern no drawing makes.
        , pixels_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(size.height), 0x5a3c1e7fu)
    {
    }

    std::optional<SoftwareFrame> begin() override
    {
        if (size_.width <= 0 || size_.height <= 0)
            return std::nullopt;
        SoftwareFrame frame { pixels_.data(), stride_, size_, fresh };
        fresh = false;
        return frame;
    }

    void present(std::span<const PixelBox> changed) override
    {
        presented.assign(changed.begin(), changed.end());
        ++presents;
    }

    // The frame as premultiplied RGBA8888, the layout GlOffscreenTarget::read answers.
    QImage image() const
    {
        QImage image(size_.width, size_.height, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < size_.height; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < size_.width; ++x) {
                const std::uint32_t p = pixelAt(x, y);
                out[x * 4 + 0] = static_cast<uchar>(p >> 16);
                out[x * 4 + 1] = static_cast<uchar>(p >> 8);
                out[x * 4 + 2] = static_cast<uchar>(p);
                out[x * 4 + 3] = static_cast<uchar>(p >> 24);
            }
        }
        return image;
    }

    std::uint32_t pixelAt(int x, int y) const
    {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_)
            + static_cast<std::size_t>(x)];
    }

    // Pixels in the boxes of the last present.
    long long presentedPixels() const
    {
        long long sum = 0;
        for (const PixelBox& box : presented)
            sum += static_cast<long long>(box.width) * box.height;
        return sum;
    }

    bool fresh = true;
    std::vector<PixelBox> presented;
    int presents = 0;

private:
    TargetSize size_;
    int stride_;
    std::vector<std::uint32_t> pixels_;
};

} // namespace kelvara::app::testing
