#pragma once
// Reads the desktop's windows, monitors and docks over its own connection to the X server.
//
// Works on X11 with an EWMH window manager: the stacking list, workspaces, window types and states,
// frame extents (less client-side shadows), opacity, owner pids, struts, and RandR monitors (one monitor
// for the whole root window without RandR 1.5). Not available on X11: desktop widgets, dock settings
// (magnification, tile sizes, recents) and the list of dock applications; their defaults stand.
// Geometry only: titles and contents are never read.
#include "Platform/DesktopTypes.hpp"

#include <memory>
#include <string>

namespace kelvara::platform::x11 {

class X11DesktopReader {
public:
    // `displayName` empty: the DISPLAY of the environment. Connects on the first read.
    explicit X11DesktopReader(std::string displayName = {});
    ~X11DesktopReader();
    X11DesktopReader(const X11DesktopReader&) = delete;
    X11DesktopReader& operator=(const X11DesktopReader&) = delete;

    // One read, with all requests of a round sent before any answer is awaited. Gives up with no answer
    // when the server has not answered within `timeoutSeconds`; the next read then connects afresh.
    // Between reads the connection follows the server's events on the listed windows, and a read asks
    // only for what they say has changed: one round trip, and one more per window level for a window new
    // to the list (the frame it sits in is found and watched).
    DesktopAnswer read(const DesktopReadRequest& request, double timeoutSeconds);
    // Takes in the events that came since the last read without waiting, so that they do not pile up in
    // the server while no read is asked for.
    void takeEvents();

private:
    struct Connection;
    std::string displayName_;
    std::unique_ptr<Connection> connection_;
};

// Seconds on the monotonic clock that readings are stamped with.
double monotonicSeconds();

} // namespace kelvara::platform::x11
