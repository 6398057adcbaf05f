#pragma once

#include <cmath>

namespace kelvara::platform {

// The mouse as the desktop reports it: position in global points (origin top-left of the desktop,
// y down) and buttons 1–3 as bits 0–2.
struct PointerState {
    bool known = false; // false when the desktop could not be asked
    double x = 0;
    double y = 0;
    unsigned buttons = 0;
    bool leftDown() const { return (buttons & 1u) != 0; }
};

class Pointer {
public:
    virtual ~Pointer() = default;
    // Asks the desktop now.
    virtual PointerState query() = 0;
};

// Asks the desktop and drops a position that is not a finite number (a broken scale, a bad reply): such a
// position would poison every distance the world computes from it. The buttons stay as reported.
inline PointerState askPointer(Pointer& pointer)
{
    PointerState state = pointer.query();
    if (!std::isfinite(state.x) || !std::isfinite(state.y)) {
        state.known = false;
        state.x = 0;
        state.y = 0;
    }
    return state;
}

// One query shared by every view that ticks at (nearly) the same moment: views on several screens
// tick within a few milliseconds of one another, and one round trip serves them all.
class SharedPointer {
public:
    static constexpr double reuseWithin = 0.004; // s

    explicit SharedPointer(Pointer& pointer)
        : pointer_(pointer)
    {
    }

    const PointerState& sample(double now)
    {
        if (!sampled_ || now - sampledAt_ > reuseWithin || now < sampledAt_) {
            state_ = askPointer(pointer_);
            sampledAt_ = now;
            sampled_ = true;
        }
        return state_;
    }
    // A fresh answer, for input events between ticks.
    const PointerState& refresh(double now)
    {
        sampled_ = false;
        return sample(now);
    }

private:
    Pointer& pointer_;
    PointerState state_;
    double sampledAt_ = 0;
    bool sampled_ = false;
};

} // namespace kelvara::platform
