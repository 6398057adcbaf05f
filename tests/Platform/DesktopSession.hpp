#pragma once
// A private X desktop for integration tests: Xvfb on a free display, openbox and xcompmgr, and helpers
// to open plain windows and to run the usual X tools against it. Everything started is stopped again.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvara::testing {

class DesktopSession {
public:
    // The reason given when there is no Xvfb to run the tests on: they skip; any other reason fails them.
    static const char* const missingServer;
    // Starts the desktop; null with the reason in `whyNot` when Xvfb is missing or will not start.
    static std::unique_ptr<DesktopSession> start(std::string& whyNot, int width = 1440, int height = 900);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::string& display() const { return display_; }
    pid_t serverPid() const { return server_; }
    pid_t compositorPid() const { return compositor_; }

    // Runs a shell command with this desktop as DISPLAY; its exit status and standard output.
    int run(const std::string& command, std::string* output = nullptr) const;
    // Starts a program in the background on this desktop; it is stopped with the session.
    pid_t spawn(const std::vector<std::string>& argv);
    // Stops a program started by spawn before the session ends.
    void end(pid_t pid);

    // Opens a plain top-level window of the given client size, asking for its frame at (x, y).
    // Returns its id once the window manager has framed, listed and shown it (0 on failure).
    std::uint32_t openWindow(int x, int y, int width, int height);
    // Opens a dock-type window (undecorated) that keeps `strutBottom` pixels free at the root's bottom;
    // returns once it is listed and shown.
    std::uint32_t openDock(int x, int y, int width, int height, int strutBottom);
    // Sets an atom-list property (a window's types, say) on a window.
    void setAtoms(std::uint32_t id, const char* property, const std::vector<std::string>& names);
    // Sets a 32-bit property of the given type (CARDINAL, say) on a window.
    void setProperty(
        std::uint32_t id, const char* property, const char* type, const std::vector<std::uint32_t>& values);
    // Holds every other client off the server until released, as a hung desktop would.
    void grabServer(bool grab);
    void closeWindow(std::uint32_t id);
    // The window a window sits in (the window manager's frame, say; the root window when it has none).
    std::uint32_t parentOf(std::uint32_t id) const;
    // Restarts openbox in place, which frames every window anew; true once it has taken the screen again.
    bool restartWindowManager();
    // Waits until `command` succeeds (exit status 0), up to `seconds`.
    bool waitFor(const std::string& command, double seconds = 20) const;

private:
    DesktopSession() = default;
    void stop(pid_t pid);
    std::uint32_t create(int x, int y, int width, int height);
    bool mapAndWait(std::uint32_t id, const std::string& check);
    // Whether the window and every window it sits in are mapped.
    bool viewable(std::uint32_t id) const;
    // Waits until the window is viewable.
    bool shown(std::uint32_t id) const;
    void sync();
    void setCardinals(
        std::uint32_t id, const char* property, const char* type, const std::vector<std::uint32_t>& values);

    std::string display_;
    pid_t server_ = 0;
    pid_t compositor_ = 0;
    std::vector<pid_t> children_;
    struct Windows;
    std::unique_ptr<Windows> windows_;
};

} // namespace kelvara::testing
