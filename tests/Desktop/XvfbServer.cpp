#include "tests/Desktop/XvfbServer.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace kelvara::app::testing {
namespace {

constexpr auto startDeadline = std::chrono::seconds(30); // generous: the machine may be busy

// Reads the display number the server writes to `fd` once it is ready; empty when it exits or
// says nothing in time.
std::string readDisplayNumber(int fd, pid_t server)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + startDeadline;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd ready { fd, POLLIN, 0 };
        if (poll(&ready, 1, 200) <= 0) {
            if (waitpid(server, nullptr, WNOHANG) != 0)
                return {};
            continue;
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        text.append(buffer, static_cast<std::size_t>(got));
    }
    const auto end = text.find('\n');
    return end == std::string::npos || end == 0 ? std::string {} : text.substr(0, end);
}

} // namespace

XvfbServer::XvfbServer(std::string screen, const std::vector<std::string>& options)
    // -noreset: a short-lived tool closing the last connection must not reset the server under the next
    // client.
    : command_ { "Xvfb", "-screen", "0", std::move(screen), "-nolisten", "tcp", "-noreset" }
{
    command_.insert(command_.end(), options.begin(), options.end());
    start();
}

XvfbServer::XvfbServer(const DummyOutputs& dummy)
{
    if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0)
        return;
    const std::string config = dummy.folder + "/xorg.conf";
    std::ofstream out(config);
    // A large virtual screen so that xrandr can place several outputs side by side.
    out << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n  VideoRam 256000\nEndSection\n"
           "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n"
           "EndSection\n"
           "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n  Monitor \"monitor\"\n"
           "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual 2400 1200\n"
           "    Modes \"1024x768\"\n  EndSubSection\nEndSection\n"
           "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoAddGPU\" "
           "\"false\"\n"
           "EndSection\n";
    out.close();
    if (!out)
        return;
    command_ = { "Xorg", "-config", config, "-logfile", dummy.folder + "/xorg.log", "-noreset", "-nolisten",
        "tcp" };
    start();
}

void XvfbServer::start()
{
    // The server picks a free display itself and writes its number once it accepts clients, so
    // parallel tests never share one.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<char*> argv;
    for (std::string& word : command_)
        argv.push_back(word.data());
    const char* const displayFd[] = { "-displayfd", fd.c_str() };
    for (const char* word : displayFd)
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (command_[0] == "Xorg") { // it writes its banner and log to the terminal as well
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return;
    }
    const std::string number = readDisplayNumber(fds[0], child);
    close(fds[0]);
    if (number.empty()) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return;
    }
    pid_ = child;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

XvfbServer::~XvfbServer()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

} // namespace kelvara::app::testing
