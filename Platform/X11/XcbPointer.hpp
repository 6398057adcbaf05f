#pragma once

#include "Platform/Pointer.hpp"

namespace kelvara::platform {

// The mouse through xcb_query_pointer on the root window of Qt's connection. Positions are X pixels
// divided by the desktop's uniform scale (points).
class XcbPointer final : public Pointer {
public:
    explicit XcbPointer(double scale = 1)
        : scale_(scale > 0 ? scale : 1)
    {
    }
    PointerState query() override;

private:
    double scale_;
};

} // namespace kelvara::platform
