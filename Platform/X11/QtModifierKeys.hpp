#pragma once

#include "Platform/ModifierKeys.hpp"

namespace kelvara::platform {

// The Option key is Alt, asked of the X server at the moment of the call.
class QtModifierKeys final : public ModifierKeys {
public:
    bool isOptionDown() override;
};

} // namespace kelvara::platform
