#pragma once

namespace kelvara::platform {

// The keyboard's modifier state at the moment of asking. The Option key is Alt here.
class ModifierKeys {
public:
    virtual ~ModifierKeys() = default;
    virtual bool isOptionDown() = 0;
    // Shift: the key that reveals what Alt reveals where the window manager takes Alt with a click.
    virtual bool isShiftDown() = 0;
};

} // namespace kelvara::platform
