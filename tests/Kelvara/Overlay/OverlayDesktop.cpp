/*
 * Builds a real X11 desktop for the overlay tests and answers their questions about it. Starting
 * writes settings into a temporary folder, brings up a private session bus, then the window
 * manager and, where wanted, a compositor, waiting at each stage for the sign that it is ready.
 * The child processes share one environment, while the window queries go over a separate xcb
 * connection that exists only once a start has got that far; before that they return a fallback
 * value. In the text results an empty string means success. Destruction stops the processes in
 * reverse order.
 */
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include "tests/Desktop/Pointer.hpp"
#include "tests/Desktop/PrivateSessionBus.hpp"
#include "tests/Desktop/Selections.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace kelvara::app::testing {

using kelvara::testing::selectionOwner;
using kelvara::testing::waitForNewOwner;

namespace {

constexpr double startSeconds = 30; // generous: the machine may be busy

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return kelvara::testing::waitUntil(condition, timeoutMs / 1000.0);
}

} // namespace

// A connection apart from Qt's, to the display named by DISPLAY. xcb_connect returns an object
// even when it fails, so ok() has to be asked before use, and disconnecting is right in either
// case.
struct OverlayDesktop::Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return xcb_connection_has_error(c) == 0; }
};

// Defined here and not in the header because the owning pointer to Connection needs the complete
// type above.
OverlayDesktop::OverlayDesktop() = default;

OverlayDesktop::~OverlayDesktop()
{
    // A stopped manager would not act on the request to terminate until it is continued, and each
    // wait below would run out.
    holdWindowManager(false);
    // Last started, first stopped: terminals, panel and compositor go before the manager they
    // depend on. The private bus is a member and so outlives this loop.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }
}

// Names the first tool absent for the openbox desktop, or returns an empty string. startManager
// checks a list of its own for the chosen manager, which also asks for wmctrl.
QString OverlayDesktop::missingTool()
{
    for (const char* tool : { "openbox", "xcompmgr", "xterm", "xdotool", "xprop", "import" }) {
        if (!hasTool(QString::fromLatin1(tool)))
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    return {};
}

namespace {

// Each list holds the program first and its arguments after it; callers split it with [0] and
// mid(1).
struct Recipe {
    QStringList command; // the manager and its options
    QStringList compositor; // a compositor of its own; empty when the manager composites itself
    QStringList panel; // the panel whose strut the dock tests read
};

// Maps a manager to what has to be launched for it. The home folder matters just for the path of
// tint2rc, which writePanelSettings has to have written before that panel starts.
Recipe recipeFor(WindowManager manager, const QString& home)
{
    const QStringList tint2 { QStringLiteral("tint2"), QStringLiteral("-c"),
        home + QStringLiteral("/tint2rc") };
    switch (manager) {
    case WindowManager::openbox:
        return { { QStringLiteral("openbox"), QStringLiteral("--sm-disable") },
            { QStringLiteral("xcompmgr") }, tint2 };
    // No separate compositor: the manager has to take the compositing selection itself, and
    // startManager then watches the manager's process while it waits for that.
    case WindowManager::xfwm4:
        return { { QStringLiteral("xfwm4"), QStringLiteral("--compositor=on"),
                     QStringLiteral("--sm-client-disable") },
            {}, { QStringLiteral("xfce4-panel"), QStringLiteral("--disable-wm-check") } };
    case WindowManager::kwin:
        return { { QStringLiteral("kwin_x11"), QStringLiteral("--replace") }, {}, tint2 };
    case WindowManager::mutter:
        return { { QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--replace"),
                     QStringLiteral("--sm-disable") },
            {}, tint2 };
    }
    return {};
}

// A bottom panel over `percent` of the width, centred, that keeps its 32 pixels free.
void writePanelSettings(const QString& home, int percent)
{
    QFile tint2(home + QStringLiteral("/tint2rc"));
    // Only %1 is filled in, so 60 gives "60% 32". The %H:%M of the clock stays as it is, since
    // QString::arg replaces a percent sign followed by a digit.
    if (tint2.open(QIODevice::WriteOnly))
        tint2.write(QStringLiteral("panel_items = C\npanel_position = bottom center horizontal\n"
                                   "panel_size = %1% 32\nstrut_policy = follow_size\npanel_layer = top\n"
                                   "wm_menu = 0\npanel_dock = 0\ntime1_format = %H:%M\n")
                        .arg(percent)
                        .toUtf8());
    // Opening a file does not create its folders. The path lies under the folder that startManager
    // exports as XDG_CONFIG_HOME, which is where the Xfce settings are looked up.
    QDir().mkpath(home + QStringLiteral("/config/xfce4/xfconf/xfce-perchannel-xml"));
    QFile xfce(home + QStringLiteral("/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"));
    if (xfce.open(QIODevice::WriteOnly))
        xfce.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="%1"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator"/>
  </property>
</channel>
)")
                       .arg(percent)
                       .toUtf8());
}

} // namespace

// Starts the openbox desktop and folds both kinds of trouble, a failure and a machine that cannot
// run it, into one text.
QString OverlayDesktop::start(bool withCompositor)
{
    if (const QString missing = missingTool(); !missing.isEmpty())
        return missing;
    const Started started = startManager(WindowManager::openbox, withCompositor);
    return started.failure.isEmpty() ? started.cannotRun : started.failure;
}

// Keeps a reason to skip apart from a failure. The first value says why nothing was tried: no
// display, or a missing tool. The second is what start() reported, empty when the desktop is up.
OverlayDesktop::Readiness OverlayDesktop::startUnlessMissing(const std::string& noDisplay)
{
    if (!noDisplay.empty())
        return { noDisplay, {} };
    if (const QString missing = missingTool(); !missing.isEmpty())
        return { missing.toStdString(), {} };
    return { {}, start() };
}

// For tests that run over several managers: the compositor is part of the deal, and the caller can
// tell "cannot run here" from "failed".
OverlayDesktop::Started OverlayDesktop::start(WindowManager manager)
{
    return startManager(manager, true);
}

// The first text of the result is a failure, the second a reason why this machine cannot run the
// manager; both empty means ready. The steps build on each other: folders, environment, bus,
// connection, manager, compositor.
OverlayDesktop::Started OverlayDesktop::startManager(WindowManager manager, bool withCompositor)
{
    manager_ = manager;
    managerLabel_ = QString::fromLatin1(managerName(manager));
    const QString name = QString::fromLatin1(managerName(manager));
    if (!home_.isValid())
        return { QStringLiteral("no temporary folder"), {} };
    const Recipe recipe = recipeFor(manager, home_.path());
    for (const QString& tool : { recipe.command[0], QStringLiteral("xterm"), QStringLiteral("xdotool"),
             QStringLiteral("wmctrl"), QStringLiteral("xprop"), QStringLiteral("import") })
        if (!hasTool(tool))
            return { {}, tool + QStringLiteral(" is not installed") };
    // A missing compositor matters only if one is wanted and the manager brings none of its own.
    if (!recipe.compositor.isEmpty() && withCompositor && !hasTool(recipe.compositor[0]))
        return { {}, recipe.compositor[0] + QStringLiteral(" is not installed") };

    // Everything started here keeps its settings, caches and sockets in the test's own folder and
    // talks on the test's own bus.
    for (const char* folder : { "config", "cache", "data", "runtime" })
        QDir().mkpath(home_.filePath(QString::fromLatin1(folder)));
    // The XDG rules want the runtime folder open to its owner alone, and programs may refuse one
    // that others can enter.
    QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The environment has to be complete before the launches: launch() hands each process the
    // values as they stand at that moment.
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    environment_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    // With this variable still set, a toolkit could connect to the Wayland session of the host
    // instead of the X server under test.
    environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    writePanelSettings(home_.path(), 100);
    // The bus gets the private folders above; its own address is known only once it runs, so that
    // variable follows last.
    bus_ = std::make_unique<kelvara::testing::PrivateSessionBus>(environment_);
    if (!bus_->available())
        return { {}, bus_->whyNot() };
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());

    x_ = std::make_unique<Connection>();
    if (!x_->ok())
        return { QStringLiteral("the X server does not answer"), {} };
    // The window manager we start is up once it owns WM_S0; an owner from before is not it.
    const std::uint32_t before = selectionOwner(x_->c, "WM_S0");
    windowManager_ = launch(recipe.command[0], recipe.command.mid(1), QStringLiteral("manager.log"));
    if (windowManager_ == nullptr)
        return { {}, name + QStringLiteral(" did not start") };
    QProcess* started = windowManager_;
    // state() can lag behind an exit that Qt has not processed yet; waitForFinished(0) makes it
    // look at once without waiting. The process is a parameter because `started` may later point
    // to the compositor.
    const auto running = [](QProcess* process) {
        return [process] { return process->state() == QProcess::Running && !process->waitForFinished(0); };
    };
    // Fills the second text, so a manager that gives up on this machine counts as unable to run
    // and not as a failure. The end of its log goes along as the explanation.
    const auto gaveUp = [&](const QString& what) {
        return Started { {},
            name + QStringLiteral(" cannot run here: ") + what + QStringLiteral("; it said: ")
                + logTail(QStringLiteral("manager.log")) };
    };
    // Zero means no new owner. A manager that has exited cannot run here; one that still runs but
    // did not take the screen in the time given is a failure.
    if (waitForNewOwner(x_->c, "WM_S0", before, startSeconds, running(started)) == 0) {
        if (!running(started)())
            return gaveUp(QStringLiteral("it exited before it took the screen"));
        return { name + QStringLiteral(" did not take the screen in time: ")
                + logTail(QStringLiteral("manager.log")),
            {} };
    }
    // Owning the selection comes before the root properties are set. Tests read those properties,
    // so this second sign is awaited too.
    if (!kelvara::testing::waitForRootProperty(x_->c, "_NET_SUPPORTING_WM_CHECK", startSeconds))
        return { name + QStringLiteral(" took the screen but says nothing of itself"), {} };
    if (!withCompositor)
        return {};
    if (!recipe.compositor.isEmpty()) {
        // From here on `started` is the compositor, so the wait below ends early if that process
        // dies and not the manager.
        started = compositor_
            = launch(recipe.compositor[0], recipe.compositor.mid(1), QStringLiteral("compositor.log"));
        if (started == nullptr)
            return { recipe.compositor[0] + QStringLiteral(" did not start"), {} };
    }
    // Any owner will do, hence the 0: a manager that composites by itself may have taken this
    // selection before the wait begins.
    if (waitForNewOwner(x_->c, "_NET_WM_CM_S0", 0, startSeconds, running(started)) == 0) {
        // Three ways to miss it: a manager that runs on without compositing and a process that
        // exited both mean "cannot run here", while a separate compositor that runs but takes
        // nothing is a failure.
        if (started == windowManager_ && running(started)())
            return gaveUp(QStringLiteral("it manages windows but does not composite"));
        if (!running(started)())
            return gaveUp(QStringLiteral("its compositor exited"));
        return { name + QStringLiteral("'s compositor did not take the compositing selection in time"), {} };
    }
    return {};
}

// Starts a program in the private environment, with its output and errors in one log. Returns null
// if it has not started within five seconds. The desktop keeps ownership.
QProcess* OverlayDesktop::launch(const QString& program, const QStringList& arguments, const QString& log)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(home_.isValid() ? home_.filePath(log) : QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return nullptr;
    processes_.push_back(std::move(process));
    // The pointer stays valid as the list grows: a reallocation moves the owning pointers, not the
    // processes.
    return processes_.back().get();
}

// Gives the last 600 bytes of a log, or the whole of a shorter one, for use in messages. A log
// that is absent, empty or blank reads "(nothing)", so the message never ends in a gap.
QString OverlayDesktop::logTail(const QString& log) const
{
    QFile file(home_.filePath(log));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(nothing)");
    const QByteArray all = file.readAll();
    const QString text = QString::fromLocal8Bit(all.right(600)).trimmed();
    return text.isEmpty() ? QStringLiteral("(nothing)") : text;
}

// Tells a failing test whether the manager was still alive; the exit check has the same zero wait
// as in startManager.
QString OverlayDesktop::managerReport() const
{
    const bool running = windowManager_ != nullptr && windowManager_->state() == QProcess::Running
        && !windowManager_->waitForFinished(0);
    return managerLabel_ + (running ? QStringLiteral(" runs") : QStringLiteral(" has exited"))
        + QStringLiteral("; its log ends: ") + logTail(QStringLiteral("manager.log"));
}

QString OverlayDesktop::startPanel(int widthPercent)
{
    // Written again before the launch because startManager left settings for the full width.
    writePanelSettings(home_.path(), widthPercent);
    const Recipe recipe = recipeFor(manager_, home_.path());
    if (!hasTool(recipe.panel[0]))
        return recipe.panel[0] + QStringLiteral(" is not installed");
    if (launch(recipe.panel[0], recipe.panel.mid(1), QStringLiteral("panel.log")) == nullptr)
        return recipe.panel[0] + QStringLiteral(" did not start");
    // The panel is up once the manager lists a window that keeps a strip along the bottom free.
    const auto bottomStrut = [] {
        const QString list
            = run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST") });
        // xprop prints the ids after a '#', as in "window id # 0x1, 0x2". Without such a list the
        // section is empty and the loop does not run.
        for (const QString& id :
            list.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString strut = run(QStringLiteral("xprop"),
                { QStringLiteral("-id"), id.trimmed(), QStringLiteral("_NET_WM_STRUT_PARTIAL") });
            const QStringList values
                = strut.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The values come as left, right, top, bottom and further ones, so index 3 is the
            // bottom: "0, 0, 0, 32, ..." gives 32. A window without the property yields fewer than
            // four.
            if (values.size() >= 4 && values[3].trimmed().toInt() > 0)
                return true;
        }
        return false;
    };
    if (!waitFor(bottomStrut, static_cast<int>(startSeconds * 1000)))
        return recipe.panel[0] + QStringLiteral(" reserved no strut along the bottom: ")
            + logTail(QStringLiteral("panel.log"));
    return {};
}

// Top-level windows from the bottom to the top, the order in which the server lists the root's
// children. Empty if there is no connection or no answer.
std::vector<unsigned long> OverlayDesktop::stackingOrder() const
{
    std::vector<unsigned long> order;
    if (!x_)
        return order;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_->c)).data->root;
    auto* tree = xcb_query_tree_reply(x_->c, xcb_query_tree(x_->c, root), nullptr);
    if (tree == nullptr)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // Copied before the free, since the children lie inside the reply.
    order.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return order;
}

// Zero stands for no connection or no window found.
unsigned long OverlayDesktop::topLevelUnderPointer() const
{
    if (!x_)
        return 0;
    const auto windows = kelvara::testing::windowsUnderPointer(x_->c);
    return windows.empty() ? 0 : windows.front();
}

// Ends the separate compositor abruptly, as a crash would, and returns once its selection is free.
// For a manager that composites by itself there is nothing to kill, and it says so.
QString OverlayDesktop::killCompositor()
{
    if (compositor_ == nullptr || !x_)
        return QStringLiteral("no compositor of its own runs");
    compositor_->kill();
    compositor_->waitForFinished(5000);
    // Forgotten here so that startCompositor may launch another; the ended process object remains
    // in the list that owns it.
    compositor_ = nullptr;
    if (!waitFor([this] { return selectionOwner(x_->c, "_NET_WM_CM_S0") == 0; },
            static_cast<int>(startSeconds * 1000)))
        return QStringLiteral("the compositing selection kept its owner");
    return {};
}

// The counterpart of killCompositor, which has waited for the selection to become free; any owner
// seen after the launch is therefore the new one. Refuses while a compositor is still recorded.
QString OverlayDesktop::startCompositor()
{
    const Recipe recipe = recipeFor(manager_, home_.path());
    if (recipe.compositor.isEmpty() || compositor_ != nullptr || !x_)
        return QStringLiteral("no compositor of its own to start");
    compositor_ = launch(recipe.compositor[0], recipe.compositor.mid(1), QStringLiteral("compositor.log"));
    if (compositor_ == nullptr)
        return recipe.compositor[0] + QStringLiteral(" did not start");
    if (waitForNewOwner(x_->c, "_NET_WM_CM_S0", 0, startSeconds) == 0)
        return recipe.compositor[0] + QStringLiteral(" did not take the compositing selection in time");
    return {};
}

namespace {

// Whether the server answers the connection within `milliseconds`. A window manager stopped while it
// held a server grab keeps every other client waiting until it runs again.
bool serverAnswers(xcb_connection_t* c, xcb_get_input_focus_cookie_t cookie, int milliseconds)
{
    // The request may still sit in the output buffer; unsent, it would get no answer and the
    // server would look frozen.
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // An error is an answer as well: either one shows that the server is serving this client.
        // After a timeout nothing has been consumed, so the caller may wait on the same cookie
        // again.
        if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error) != 0) {
            std::free(reply);
            std::free(error);
            return true;
        }
        if (clock.elapsed() > milliseconds || xcb_connection_has_error(c) != 0)
            return false;
        // Sleeps until data arrives, ten milliseconds at most, so the time limit is checked often
        // without a busy loop.
        pollfd ready { xcb_get_file_descriptor(c), POLLIN, 0 };
        ::poll(&ready, 1, 10);
    }
}

} // namespace

// Stops or continues the manager's process, so that a test can act while no manager reacts.
// Without a running manager it does nothing, which the destructor relies on.
void OverlayDesktop::holdWindowManager(bool hold)
{
    if (windowManager_ == nullptr || windowManager_->processId() <= 0)
        return;
    const auto manager = static_cast<pid_t>(windowManager_->processId());
    // Continuing needs no check, and without a connection none is possible, so the signal alone is
    // sent.
    if (!hold || !x_) {
        ::kill(manager, hold ? SIGSTOP : SIGCONT);
        return;
    }
    // Stopped inside a server grab, the manager would freeze the whole desktop: let it run on until it
    // lets go, and stop it again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::kill(manager, SIGSTOP);
        const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(x_->c);
        // An answer within half a second means that the manager was stopped outside a grab, and it
        // stays stopped.
        if (serverAnswers(x_->c, cookie, 500))
            return;
        ::kill(manager, SIGCONT);
        // The old request is still pending. Its answer, awaited for up to ten seconds, shows that
        // the grab is over before the next attempt. After fifty attempts the manager is left
        // running.
        serverAnswers(x_->c, cookie, 10'000);
    }
}

// Works for openbox alone. The old instance owns the selection when the command is sent, so the
// wait is for a new taking and not just for an owner.
QString OverlayDesktop::restartWindowManager()
{
    if (windowManager_ == nullptr || !x_)
        return QStringLiteral("no window manager");
    // openbox executes itself again: the same process, a new connection that takes the selection anew.
    const bool back = kelvara::testing::waitForTakeAfter(
        x_->c, "WM_S0", [] { run(QStringLiteral("openbox"), { QStringLiteral("--restart") }); },
        startSeconds);
    if (!back)
        return QStringLiteral("openbox did not come back");
    return {};
}

// Climbs from parent to parent until the next one is the root. A client in a box in a frame gives
// the frame; a window directly under the root has no frame and gives 0, as does one that the
// server no longer knows.
unsigned long OverlayDesktop::frameOf(unsigned long window) const
{
    if (!x_)
        return 0;
    // The frame is the top-level window the client sits in, however deep.
    auto current = static_cast<xcb_window_t>(window);
    for (;;) {
        auto* tree = xcb_query_tree_reply(x_->c, xcb_query_tree(x_->c, current), nullptr);
        if (tree == nullptr)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        // The root itself has no parent, so the second test ends the climb for it.
        if (parent == root || parent == XCB_NONE)
            return current == window ? 0 : current;
        current = parent;
    }
}

namespace {

// Sets or clears the window's override-redirect attribute; a mapped window may change it.
void setOverrideRedirect(xcb_connection_t* c, xcb_window_t window, bool on)
{
    const std::uint32_t value = on ? 1 : 0;
    xcb_change_window_attributes(c, window, XCB_CW_OVERRIDE_REDIRECT, &value);
}

} // namespace

// Makes a bare top-level window that the manager has not been told of. It belongs to this
// connection and goes when that closes. Returns 0 without a connection.
unsigned long OverlayDesktop::openUnmanagedFrame(int x, int y, int width, int height)
{
    if (!x_)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_->c)).data;
    const xcb_window_t window = xcb_generate_id(x_->c);
    // Mapped while override-redirect (so no window manager hears of it), then an ordinary top-level.
    const std::uint32_t values[] = { screen->black_pixel, 1 };
    xcb_create_window(x_->c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
        values);
    xcb_map_window(x_->c, window);
    setOverrideRedirect(x_->c, window, false);
    // Any request with a reply would do: once it is answered, the server has handled all the
    // requests before it, and the window exists for other clients too.
    std::free(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
    return window;
}

// Changes the stacking behind the manager's back. The sibling has to share the window's parent, so
// for a framed client pass its frame, as topLevelOf gives it.
void OverlayDesktop::restackPlainly(unsigned long window, unsigned long sibling, bool below)
{
    if (!x_)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    // Override-redirect for the moment of the request, so that it is not redirected to the window manager.
    setOverrideRedirect(x_->c, id, true);
    const std::uint32_t mode = below ? XCB_STACK_MODE_BELOW : XCB_STACK_MODE_ABOVE;
    // Without a sibling the window goes to the very top or bottom; with one, directly above or
    // below it.
    if (sibling == 0) {
        xcb_configure_window(x_->c, id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    } else {
        const std::uint32_t values[] = { static_cast<std::uint32_t>(sibling), mode };
        xcb_configure_window(x_->c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // The server handles one connection's requests in order, so the attribute is set for the
    // restacking and cleared after it. The round trip below makes sure that all three are done on
    // return.
    setOverrideRedirect(x_->c, id, false);
    std::free(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
}

// False as well for a window that is gone or when there is no connection.
bool OverlayDesktop::isOverrideRedirect(unsigned long window) const
{
    if (!x_)
        return false;
    auto* attributes = xcb_get_window_attributes_reply(
        x_->c, xcb_get_window_attributes(x_->c, static_cast<xcb_window_t>(window)), nullptr);
    const bool result = attributes != nullptr && attributes->override_redirect != 0;
    std::free(attributes);
    return result;
}

// A frame alone is not enough: the client may sit in it before it is shown. openXterm waits for
// both.
bool OverlayDesktop::isFramed(unsigned long window) const
{
    return frameOf(window) != 0 && isViewable(window);
}

// Asks about the frame's input shape and not the client's. A window without a frame gives false.
bool OverlayDesktop::frameTakesClicks(unsigned long window) const
{
    const unsigned long frame = frameOf(window);
    return frame != 0 && takesClicks(frame);
}

// Tells whether the window's bounding shape leaves a hole where the other window sits, judged by
// one point. The two have to overlap: a point outside the window is in none of its boxes and would
// count as cut. A missing answer gives false.
bool OverlayDesktop::cutAwayOver(unsigned long window, unsigned long other) const
{
    if (!x_)
        return false;
    const auto geometryOf = [this](unsigned long id) {
        return std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
            xcb_get_geometry_reply(x_->c, xcb_get_geometry(x_->c, static_cast<xcb_window_t>(id)), nullptr),
            &std::free);
    };
    const auto own = geometryOf(window);
    const auto frame = geometryOf(topLevelOf(other));
    auto* reply = xcb_shape_get_rectangles_reply(x_->c,
        xcb_shape_get_rectangles(x_->c, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    bool cut = false;
    if (own && frame && reply != nullptr) {
        // The middle of the other window's frame, in the window's own pixels.
        const int x = frame->x + frame->width / 2 - own->x;
        const int y = frame->y + frame->height / 2 - own->y;
        const xcb_rectangle_t* boxes = xcb_shape_get_rectangles_rectangles(reply);
        const int count = xcb_shape_get_rectangles_rectangles_length(reply);
        // The far edges are excluded: a box at 0 with width 100 covers 0 to 99.
        cut = std::none_of(boxes, boxes + count, [x, y](const xcb_rectangle_t& box) {
            return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
        });
    }
    std::free(reply);
    return cut;
}

// A window lets clicks through when its input shape has no rectangles. One that was never shaped
// reports its full area and so takes them. Without a connection the answer is also true.
bool OverlayDesktop::takesClicks(unsigned long window) const
{
    if (!x_)
        return true;
    auto* reply = xcb_shape_get_rectangles_reply(x_->c,
        xcb_shape_get_rectangles(x_->c, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT), nullptr);
    // No answer counts as taking clicks: the test then fails rather than passing unseen.
    const bool takes = reply == nullptr || xcb_shape_get_rectangles_rectangles_length(reply) > 0;
    std::free(reply);
    return takes;
}

unsigned long OverlayDesktop::openXterm(const QString& geometry, const QString& title)
{
    // The list grows with each launch, so each terminal gets a log of its own.
    const QString log = QStringLiteral("xterm-%1.log").arg(processes_.size());
    if (launch(QStringLiteral("xterm"),
            { QStringLiteral("-geometry"), geometry, QStringLiteral("-T"), title, QStringLiteral("-bg"),
                QStringLiteral("gray30") },
            log)
        == nullptr)
        return 0;
    unsigned long id = 0;
    waitFor(
        [&] {
            // The title is searched as an anchored pattern, so "one" does not find "one more".
            // Characters with a meaning in patterns would change the search, so titles should be
            // plain words.
            const QString out = run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--name"),
                    QStringLiteral("^") + title + QStringLiteral("$") });
            // No match gives an empty string and so 0, which keeps the wait going; of several
            // matches the first is taken.
            id = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return id != 0;
        },
        static_cast<int>(startSeconds * 1000));
    // The window can be found by name before the manager has framed it. The second wait has the
    // full time again, and 0 tells the caller that one of the two ran out.
    if (id == 0 || !waitFor([&] { return isFramed(id); }, static_cast<int>(startSeconds * 1000)))
        return 0;
    return id;
}

// Looks the window up in the list that the manager publishes on the root. That list holds clients,
// so pass the client's id and not its frame's.
bool OverlayDesktop::manages(unsigned long window) const
{
    if (!x_)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_->c)).data->root;
    const char name[] = "_NET_CLIENT_LIST";
    // The length leaves out the closing zero of the C string, which would otherwise become part of
    // the atom's name.
    auto* atom = xcb_intern_atom_reply(x_->c, xcb_intern_atom(x_->c, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr)
        return false;
    // The length is counted in units of four bytes, so up to 4096 windows are read.
    auto* reply = xcb_get_property_reply(
        x_->c, xcb_get_property(x_->c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    std::free(atom);
    if (reply == nullptr)
        return false;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    // The length comes in bytes, four to an id: 12 bytes are three windows. A property that is not
    // set has format 0 and counts as an empty list.
    const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    const bool listed = std::find(ids, ids + count, static_cast<xcb_window_t>(window)) != ids + count;
    std::free(reply);
    return listed;
}

// Viewable means that the window and all its ancestors are mapped; being covered by another window
// makes no difference.
bool OverlayDesktop::isViewable(unsigned long window) const
{
    if (!x_)
        return false;
    auto* attributes = xcb_get_window_attributes_reply(
        x_->c, xcb_get_window_attributes(x_->c, static_cast<xcb_window_t>(window)), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Like frameOf, but a window without a frame stands for itself, so the result can be compared with
// stackingOrder or used as a sibling in restackPlainly.
unsigned long OverlayDesktop::topLevelOf(unsigned long window) const
{
    const unsigned long frame = frameOf(window);
    return frame != 0 ? frame : window;
}

} // namespace kelvara::app::testing
