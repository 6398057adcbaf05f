#include "tests/gpu/XvfbServer.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace kelvara::app::testing {
namespace {

// Whether an X server accepts connections on the display's local socket.
bool accepts(int display) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "/tmp/.X11-unix/X%d", display);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

} // namespace

XvfbServer::XvfbServer(std::string screen) : screen_(std::move(screen)) {
    // Parallel tests start servers too: each takes its own display number from its process id,
    // and the server's lock file settles any clash (the loser exits and the next number is tried).
    const int first = 200 + static_cast<int>(getpid() % 500);
    for (int display = first; display < first + 12 && pid_ <= 0; ++display) start(display);
    if (pid_ <= 0) return;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

void XvfbServer::start(int display) {
    const std::string name = ":" + std::to_string(display);
    const pid_t child = fork();
    if (child == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) return;
    // Up to ten seconds for our own server to take the display.
    for (int wait = 0; wait < 200; ++wait) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return; // exited: the number was taken
        if (accepts(display) && waitpid(child, nullptr, WNOHANG) == 0) {
            pid_ = child;
            display_ = name;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

} // namespace kelvara::app::testing
