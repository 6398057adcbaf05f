#pragma once
// A private Xvfb display for pixel tests and GPU benchmarks: started on a free display number,
// stopped with the object. Sets DISPLAY and the software OpenGL environment for this process.

#include <string>
#include <sys/types.h>

namespace kelvara::app::testing {

class XvfbServer {
public:
    // screen: the root window's size and depth, as Xvfb takes it.
    explicit XvfbServer(std::string screen = "640x480x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    void start(int display);

    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace kelvara::app::testing
