#pragma once

#include "Platform/ModifierKeys.hpp"

namespace kelvara::platform {

// The Option key is Alt; both keys are asked of the X server at the moment of the call.
class QtModifierKeys final : public ModifierKeys {
public:
    bool isOptionDown() override;
    bool isShiftDown() override;
};

} // namespace kelvara::platform
