// Starts its own Xvfb (software OpenGL through Mesa) so the pixel tests never touch a real display.
// Without Xvfb the tests that need OpenGL skip with a message.

#include "tests/gpu/GpuTestEnvironment.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the server's process id and fills display, or returns -1. With -displayfd the server
// picks a free display number and writes it to the pipe when it is ready, so the read below is
// also the wait for startup.
pid_t startXvfb(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its write end: if execlp fails, the child's exit then closes the last
    // one and read returns 0 instead of blocking.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[32] = {};
    const ssize_t got = read(fds[0], buffer, sizeof(buffer) - 1);
    close(fds[0]);
    if (got <= 0) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    // atoi stops at the newline after the number, so "99\n" becomes ":99".
    display = ":" + std::to_string(std::atoi(buffer));
    return child;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb > 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        kelvara::app::testing::GpuTestEnvironment::skipReason = "Xvfb is not installed: no OpenGL display for pixel tests";
    }
    int result = 0;
    {
        // The inner scope ends the application, and its X connection, before the server is
        // stopped; GPU objects are released while the application still exists.
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
        kelvara::app::testing::GpuTestEnvironment::release();
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return result;
}
