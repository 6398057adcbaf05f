/*
 * Serves a settable pointer state.
 */
#pragma once

#include "Platform/Pointer.hpp"

namespace kelvara::platform {

// A mouse moved by hand; counts the queries.
class FakePointer final : public Pointer {
public:
    PointerState query() override
    {
        ++queries;
        return state;
    }
    void moveTo(double x, double y)
    {
        state.known = true;
        state.x = x;
        state.y = y;
    }
    // Touches only the lowest bit, so other held buttons survive: buttons 5 becomes 4 on release
    // and 5 again on press.
    void setLeftDown(bool down) { state.buttons = down ? (state.buttons | 1u) : (state.buttons & ~1u); }

    PointerState state { true, 0, 0, 0 };
    int queries = 0;
};

} // namespace kelvara::platform
