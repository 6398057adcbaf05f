#include "tests/Desktop/XvfbServer.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kelvara::app::testing {
namespace {

// Whether an X server accepts connections on the display's local socket.
bool accepts(int display)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "/tmp/.X11-unix/X%d", display);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

} // namespace

XvfbServer::XvfbServer(std::string screen)
    : command_ { "Xvfb", "-screen", "0", std::move(screen), "-nolisten", "tcp" }
{
    startOnFreeDisplay();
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
    startOnFreeDisplay();
}

void XvfbServer::startOnFreeDisplay()
{
    // Parallel tests start servers too: each takes its own display number from its process id,
    // and the server's lock file settles any clash (the loser exits and the next number is tried).
    const int first = 200 + static_cast<int>(getpid() % 500);
    for (int display = first; display < first + 12 && pid_ <= 0; ++display)
        start(display);
    if (pid_ <= 0)
        return;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

void XvfbServer::start(int display)
{
    const std::string name = ":" + std::to_string(display);
    std::vector<char*> argv;
    argv.push_back(command_[0].data());
    argv.push_back(const_cast<char*>(name.c_str()));
    for (std::size_t i = 1; i < command_.size(); ++i)
        argv.push_back(command_[i].data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (command_[0] == "Xorg") { // it writes its banner and log to the terminal as well
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        return;
    // Up to ten seconds for our own server to take the display.
    for (int wait = 0; wait < 200; ++wait) {
        if (waitpid(child, nullptr, WNOHANG) != 0)
            return; // exited: the number was taken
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

XvfbServer::~XvfbServer()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

} // namespace kelvara::app::testing
