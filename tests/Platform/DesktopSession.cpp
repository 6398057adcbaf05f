/*
 * Runs a private X server with a window manager and a compositor, and lets tests open windows on
 * it and inspect them. start() brings the parts up in order, waiting for each before the next, and
 * returns null with a reason if one fails. Windows are made over a single xcb connection, while
 * most checks run command-line tools that connect on their own, so queued requests must be flushed
 * before a tool can see their effect. Spawned processes are recorded and stopped when the session
 * is destroyed, the server last.
 */
#include "tests/Platform/DesktopSession.hpp"

#include "tests/Desktop/Selections.hpp"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace kelvara::testing {

namespace {

using Clock = std::chrono::steady_clock;
using testing::waitForNewOwner;
constexpr double startSeconds = 30; // generous: the machine may be busy

// Starts a program found on PATH and returns its pid, or 0 on failure. The child gets this
// process's environment with DISPLAY replaced, or removed when display is empty, so it cannot land
// on the display the tests were started from.
pid_t launch(const std::vector<std::string>& argv, const std::string& display, int keepFd = -1)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    // args and envp only borrow the strings' storage, so argv and env must not change until the
    // spawn. Both arrays have to end in a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devNull = ::open("/dev/null", O_RDWR);
    posix_spawn_file_actions_adddup2(&actions, devNull, 0);
    posix_spawn_file_actions_adddup2(&actions, devNull, 1);
    posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    (void)keepFd; // inherited: it is not close-on-exec
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(devNull);
    return failed ? 0 : pid;
}

// The name goes into the shell text unquoted, so it must be a single plain word.
bool onPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

const char* const DesktopSession::missingServer = "Xvfb is not installed";

// Owns the connection. xcb_connect returns an object even when it fails, and that too must be
// disconnected, which covers the early returns in start().
struct DesktopSession::Windows {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    ~Windows()
    {
        if (c)
            xcb_disconnect(c);
    }
};

std::unique_ptr<DesktopSession> DesktopSession::start(std::string& whyNot, int width, int height)
{
    if (!onPath("Xvfb")) {
        whyNot = missingServer;
        return nullptr;
    }
    for (const char* tool : { "openbox", "xcompmgr", "xdotool", "wmctrl", "xprop" }) {
        if (!onPath(tool)) {
            whyNot = std::string(tool) + " is not installed";
            return nullptr;
        }
    }
    // From here on an early return destroys the session, and with it whatever has been started so
    // far.
    std::unique_ptr<DesktopSession> session(new DesktopSession);
    // With -displayfd the server picks a free display number and writes it, followed by a newline,
    // to this pipe.
    int fds[2];
    if (::pipe(fds) != 0) {
        whyNot = "no pipe";
        return nullptr;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: a short-lived tool closing the last connection must not reset the server under the next
    // client.
    session->server_
        = launch({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                     "-noreset", "+extension", "RANDR", "+extension", "Composite" },
            "", fds[1]);
    ::close(fds[1]);
    // The parent's write end is closed by now, so if the server dies the read meets end of file
    // and the loop stops at once instead of waiting out the 30 seconds.
    std::string number;
    pollfd descriptor { fds[0], POLLIN, 0 };
    const auto until = Clock::now() + std::chrono::duration<double>(startSeconds);
    // The number may arrive in pieces, and only the newline shows that it is complete: "1"
    // followed by "02\n" is display :102, not :1.
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
        if (::poll(&descriptor, 1, 200) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos || session->server_ == 0) {
        whyNot = "Xvfb did not start";
        return nullptr;
    }
    session->display_ = ":" + number.substr(0, number.find('\n'));

    // One connection for every look at the server, open before the window manager starts.
    auto windows = std::make_unique<Windows>();
    windows->c = xcb_connect(session->display_.c_str(), nullptr);
    if (xcb_connection_has_error(windows->c)) {
        whyNot = "cannot connect to Xvfb";
        return nullptr;
    }
    windows->root = xcb_setup_roots_iterator(xcb_get_setup(windows->c)).data->root;
    xcb_connection_t* c = windows->c;
    session->windows_ = std::move(windows);

    // Each helper is up once it owns its selection; a helper that died is not waited for.
    const auto alive = [](pid_t pid) {
        // While the child runs, WNOHANG makes waitid succeed and leave si_pid at 0. WNOWAIT keeps
        // a dead child unreaped, so that stop() can still collect it.
        return [pid] {
            siginfo_t info {};
            return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
                && info.si_pid == 0;
        };
    };
    const pid_t manager = session->spawn({ "openbox", "--sm-disable" });
    if (manager == 0 || waitForNewOwner(c, "WM_S0", 0, startSeconds, alive(manager)) == 0
        || !testing::waitForRootProperty(c, "_NET_CLIENT_LIST", startSeconds)) {
        whyNot = "openbox did not start on " + session->display_;
        return nullptr;
    }
    const pid_t compositor = session->spawn({ "xcompmgr" });
    if (compositor == 0 || waitForNewOwner(c, "_NET_WM_CM_S0", 0, startSeconds, alive(compositor)) == 0) {
        whyNot = "xcompmgr did not start on " + session->display_;
        return nullptr;
    }
    session->compositor_ = compositor;
    return session;
}

DesktopSession::~DesktopSession()
{
    // The connection goes while the server is still there to close it. Children then stop in
    // reverse order of starting, and the server last, since they are its clients.
    windows_.reset();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        stop(*it);
    // A pid of 0 means no server was started; passing it to kill would signal the tests' own
    // process group.
    if (server_)
        stop(server_);
}

// Asks politely, polls for about two seconds (100 times 20 ms), then kills. Either way the child
// is reaped, so no zombie remains.
void DesktopSession::stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Returns the exit status of the shell command, or -1 if it could not be run or did not exit
// normally. In a pipeline the DISPLAY prefix reaches only the first command, so the X client has
// to come first, as in xprop | grep.
int DesktopSession::run(const std::string& command, std::string* output) const
{
    const std::string full = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 512> buffer {};
    std::string text;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe. Lines longer than the buffer arrive in parts and are joined again.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        text += buffer.data();
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t DesktopSession::spawn(const std::vector<std::string>& argv)
{
    const pid_t pid = launch(argv, display_);
    if (pid)
        children_.push_back(pid);
    return pid;
}

// A pid that is not in the list is ignored, so a second call cannot signal an unrelated process.
// It leaves the list before stopping, which keeps the destructor from stopping it again.
void DesktopSession::end(pid_t pid)
{
    const auto found = std::find(children_.begin(), children_.end(), pid);
    if (found == children_.end())
        return;
    children_.erase(found);
    stop(pid);
}

// The deadline is checked only between runs, so a slow command can overrun it, and with zero
// seconds the command is not run at all.
bool DesktopSession::waitFor(const std::string& command, double seconds) const
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (run(command) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

namespace {

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create an atom it does not know yet, so a result of 0 means the
    // request itself failed.
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Matches the way xprop prints window ids, so the result can be searched for in its output:
// 4194305 becomes 0x400001.
std::string hexId(std::uint32_t id)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", id);
    return hex;
}

} // namespace

// Replaces the whole property with 32-bit values, which suits atoms as well as cardinals. The
// change is only queued; callers map the window or sync afterwards.
void DesktopSession::setCardinals(
    std::uint32_t id, const char* property, const char* type, const std::vector<std::uint32_t>& values)
{
    xcb_connection_t* c = windows_->c;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atomNamed(c, property), atomNamed(c, type), 32,
        static_cast<std::uint32_t>(values.size()), values.data());
}

// Leaves the window unmapped, so callers can add properties that the window manager reads when it
// takes the window.
std::uint32_t DesktopSession::create(int x, int y, int width, int height)
{
    xcb_connection_t* c = windows_->c;
    const xcb_window_t id = xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t values[] = { screen->white_pixel };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, windows_->root, static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    // WM_NORMAL_HINTS: the user chose this position and size.
    std::vector<std::uint32_t> hints(18, 0);
    // Without these flags the window manager may choose a place of its own.
    hints[0] = 1 | 2; // USPosition | USSize
    hints[1] = static_cast<std::uint32_t>(x);
    hints[2] = static_cast<std::uint32_t>(y);
    hints[3] = static_cast<std::uint32_t>(width);
    hints[4] = static_cast<std::uint32_t>(height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
        static_cast<std::uint32_t>(hints.size()), hints.data());
    setCardinals(id, "_NET_WM_PID", "CARDINAL", { static_cast<std::uint32_t>(::getpid()) });
    return id;
}

std::uint32_t DesktopSession::openWindow(int x, int y, int width, int height)
{
    const std::uint32_t id = create(x, y, width, height);
    // xprop prints an equals sign only once the property exists, and it is the window manager that
    // sets the frame extents.
    if (!mapAndWait(id, "xprop -id " + hexId(id) + " _NET_FRAME_EXTENTS | grep -q '='"))
        return 0;
    return waitFor("xprop -root _NET_CLIENT_LIST_STACKING | grep -qi " + hexId(id)) && shown(id) ? id : 0;
}

bool DesktopSession::shown(std::uint32_t id) const
{
    // openbox lists a window (and sets its frame extents) a moment before it maps the frame.
    return waitUntil([&] { return viewable(id); }, startSeconds);
}

// Viewable means that the window and all its ancestors are mapped, so the manager's frame counts
// too. A window that is gone gives no reply and so false.
bool DesktopSession::viewable(std::uint32_t id) const
{
    auto* attributes
        = xcb_get_window_attributes_reply(windows_->c, xcb_get_window_attributes(windows_->c, id), nullptr);
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

bool DesktopSession::mapAndWait(std::uint32_t id, const std::string& check)
{
    // openbox now and then drops the map of a window that comes while it is still settling in: ask
    // again every few seconds until it takes the window or the deadline passes.
    const auto until = Clock::now() + std::chrono::duration<double>(startSeconds);
    for (bool first = true; Clock::now() < until; first = false) {
        // Mapping a window that is already mapped does nothing, so it is unmapped first to make
        // the next map a fresh request.
        if (!first)
            xcb_unmap_window(windows_->c, id);
        xcb_map_window(windows_->c, id);
        xcb_flush(windows_->c);
        // Five seconds a try within the 30-second deadline allows at most six tries.
        if (waitFor(check, 5))
            return true;
    }
    return false;
}

std::uint32_t DesktopSession::openDock(int x, int y, int width, int height, int strutBottom)
{
    const std::uint32_t id = create(x, y, width, height);
    xcb_connection_t* c = windows_->c;
    const xcb_atom_t dock = atomNamed(c, "_NET_WM_WINDOW_TYPE_DOCK");
    setCardinals(id, "_NET_WM_WINDOW_TYPE", "ATOM", { dock });
    const auto bottom = static_cast<std::uint32_t>(strutBottom);
    // Twelve values: the fourth is the bottom strut's height, the last two its first and last
    // column, both inclusive. A dock at x 100 that is 500 wide spans 100 to 599.
    setCardinals(id, "_NET_WM_STRUT_PARTIAL", "CARDINAL",
        { 0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, static_cast<std::uint32_t>(x),
            static_cast<std::uint32_t>(x + width - 1) });
    return mapAndWait(id, "xprop -root _NET_CLIENT_LIST_STACKING | grep -qi " + hexId(id)) && shown(id) ? id
                                                                                                        : 0;
}

void DesktopSession::setAtoms(std::uint32_t id, const char* property, const std::vector<std::string>& names)
{
    std::vector<std::uint32_t> atoms;
    for (const auto& name : names)
        atoms.push_back(atomNamed(windows_->c, name.c_str()));
    setCardinals(id, property, "ATOM", atoms);
    sync();
}

void DesktopSession::setProperty(
    std::uint32_t id, const char* property, const char* type, const std::vector<std::uint32_t>& values)
{
    setCardinals(id, property, type, values);
    sync();
}

void DesktopSession::sync()
{
    // A round trip: what was asked before is done before anyone else looks.
    std::free(xcb_get_input_focus_reply(windows_->c, xcb_get_input_focus(windows_->c), nullptr));
}

// While the grab holds, the server serves only this connection, so a tool started through run()
// would hang until the grab is released.
void DesktopSession::grabServer(bool grab)
{
    if (grab)
        xcb_grab_server(windows_->c);
    else
        xcb_ungrab_server(windows_->c);
    sync();
}

// Destroys the window directly and does not wait, so the window manager may still list it for a
// moment afterwards.
void DesktopSession::closeWindow(std::uint32_t id)
{
    xcb_destroy_window(windows_->c, id);
    xcb_flush(windows_->c);
}

// Under a window manager that adds frames this is the frame rather than the root. It is 0 if the
// window no longer exists.
std::uint32_t DesktopSession::parentOf(std::uint32_t id) const
{
    auto* tree = xcb_query_tree_reply(windows_->c, xcb_query_tree(windows_->c, id), nullptr);
    const std::uint32_t parent = tree ? tree->parent : 0;
    std::free(tree);
    return parent;
}

// The command only passes the request on, so success is judged by WM_S0 being taken within the
// time limit, not by the command's exit status.
bool DesktopSession::restartWindowManager()
{
    return testing::waitForTakeAfter(
        windows_->c, "WM_S0", [this] { run("openbox --restart"); }, startSeconds);
}

} // namespace kelvara::testing
