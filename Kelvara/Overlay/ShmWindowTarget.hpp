#pragma once
// A SoftwareTarget on an X window of depth 32: the frame lives in memory shared with the X server
// (MIT-SHM) and the changed boxes are put from it, so a frame costs the server only what changed.
// Without MIT-SHM (a remote display, or attaching failed) the boxes go in plain put requests from
// memory of our own. The server tells the compositor of the put areas as damage by itself.

#include "Kelvara/Gpu/SoftwareTarget.hpp"

#include <memory>

class QWindow;

namespace kelvara::app {

class ShmWindowTarget final : public SoftwareTarget {
public:
    // Draws at the window's own pixels, whatever its device-pixel ratio.
    explicit ShmWindowTarget(QWindow& window);
    ~ShmWindowTarget() override;
    ShmWindowTarget(const ShmWindowTarget&) = delete;
    ShmWindowTarget& operator=(const ShmWindowTarget&) = delete;

    // Waits until the server has read the last put; none while the window is hidden, has no native
    // window or is not of depth 32 (said once).
    std::optional<SoftwareFrame> begin() override;
    void present(std::span<const PixelBox> changed) override;
    // The window holds nothing of ours (mapped again): the next frame is written and shown whole.
    void showWholeNext() { showWhole_ = true; }
    // Whether frames go through shared memory; false before the first frame and on the fallback.
    bool sharesMemory() const;

private:
    struct X;
    QWindow& window_;
    std::unique_ptr<X> x_;
    bool showWhole_ = true;
};

} // namespace kelvara::app
