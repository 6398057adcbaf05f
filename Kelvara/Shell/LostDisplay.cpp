/*
 * Ties a save function to the life of an object: the constructor puts it in a process-wide slot
 * and the destructor empties that slot. A second object replaces the first one's function, and the
 * end of either clears the slot.
 */
#include "Kelvara/Shell/LostDisplay.hpp"

#include <QLoggingCategory>

#include <cstdlib>
#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

// The save of the living hook; empty outside its life. One per process.
std::function<void()>& pendingSave()
{
    static std::function<void()> save;
    return save;
}

extern "C" void saveAtExit()
{
    std::function<void()> save = std::exchange(pendingSave(), nullptr);
    if (!save)
        return;
    qCWarning(logShell) << "the display went away: saving the snow play before the program ends";
    save();
}

} // namespace

SaveOnLostDisplay::SaveOnLostDisplay(std::function<void()> save)
{
    // A static initialiser runs once, so the hook is registered once however many objects are
    // made.
    static const bool registered = std::atexit(saveAtExit) == 0;
    if (!registered)
        qCWarning(logShell) << "the snow play is not saved if the display goes away: no exit hook";
    pendingSave() = std::move(save);
}

SaveOnLostDisplay::~SaveOnLostDisplay()
{
    pendingSave() = nullptr;
}

} // namespace kelvara::app
