/*
 * Reads the modifier keys on request and signals only when the combined answer changes.
 */
#include "Kelvara/State/OptionKeyWatcher.hpp"

#include "Platform/ModifierKeys.hpp"

namespace kelvara::app {

OptionKeyWatcher::OptionKeyWatcher(platform::ModifierKeys& keys, QObject* parent)
    : QObject(parent)
    , keys_(keys)
    , held_(held(keys))
{
}

bool OptionKeyWatcher::held(platform::ModifierKeys& keys)
{
    return keys.isOptionDown() || keys.isShiftDown();
}

void OptionKeyWatcher::refresh()
{
    // Swapping Option for Shift between two refreshes leaves the answer true, so nothing is
    // signalled.
    const bool down = held(keys_);
    if (down == held_)
        return;
    held_ = down;
    emit heldChanged();
}

} // namespace kelvara::app
