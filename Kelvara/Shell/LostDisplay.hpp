#pragma once
// When the X server goes away the platform plugin ends the process with exit() from inside the event
// loop: the application's quit never runs. While one of these lives, such an exit still runs the save
// of the normal quit path first, on the main thread, with everything of the run still alive.

#include <functional>

namespace kelvara::app {

class SaveOnLostDisplay {
public:
    // `save` runs at most once, at an exit that happens while this object lives.
    explicit SaveOnLostDisplay(std::function<void()> save);
    ~SaveOnLostDisplay();
    SaveOnLostDisplay(const SaveOnLostDisplay&) = delete;
    SaveOnLostDisplay& operator=(const SaveOnLostDisplay&) = delete;
};

} // namespace kelvara::app
