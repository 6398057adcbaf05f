#include "Kelvara/State/OptionKeyWatcher.hpp"

#include "Platform/ModifierKeys.hpp"

namespace kelvara::app {

OptionKeyWatcher::OptionKeyWatcher(platform::ModifierKeys& keys, QObject* parent)
    : QObject(parent)
    , keys_(keys)
    , optionDown_(keys.isOptionDown())
{
}

void OptionKeyWatcher::refresh()
{
    const bool down = keys_.isOptionDown();
    if (down == optionDown_)
        return;
    optionDown_ = down;
    emit isOptionDownChanged();
}

} // namespace kelvara::app
