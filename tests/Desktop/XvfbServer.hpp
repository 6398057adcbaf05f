#pragma once
// A private Xvfb display for pixel tests and GPU benchmarks: started on a display number it picks itself,
// stopped with the object. Sets DISPLAY and the software OpenGL environment for this process.

#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvara::app::testing {

class XvfbServer {
public:
    // screen: the root window's size and depth, as Xvfb takes it; options: more of Xvfb's own.
    explicit XvfbServer(std::string screen = "640x480x24", const std::vector<std::string>& options = {});
    // Xorg with its dummy video driver in place of Xvfb, for tests of several monitors: its outputs
    // DUMMY0 … DUMMY15 are switched on, placed and switched off with xrandr, which Xvfb cannot do.
    // Needs the dummy driver and the right to start Xorg (root); not running otherwise.
    struct DummyOutputs {
        std::string folder; // for the server's configuration and log
    };
    explicit XvfbServer(const DummyOutputs& dummy);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    void start();

    std::vector<std::string> command_; // the server and its options, before the display name is added
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace kelvara::app::testing
