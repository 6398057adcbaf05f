#pragma once
// Two ends skip the application's quit: when the X server goes away the platform plugin ends the
// process with exit() from inside the event loop, and a fault reported with qFatal aborts it. While one
// of these lives, either end still runs the save of the normal quit path first, on the main thread,
// with everything of the run still alive.

#include <functional>

namespace kelvara::app {

class SaveOnAbruptEnd {
public:
    // `save` runs at most once, at such an end while this object lives.
    explicit SaveOnAbruptEnd(std::function<void()> save);
    ~SaveOnAbruptEnd();
    SaveOnAbruptEnd(const SaveOnAbruptEnd&) = delete;
    SaveOnAbruptEnd& operator=(const SaveOnAbruptEnd&) = delete;
};

} // namespace kelvara::app
