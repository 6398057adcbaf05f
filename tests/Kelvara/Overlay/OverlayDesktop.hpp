#pragma once
// A small real desktop for the overlay tests: a window manager with its compositor (openbox and
// xcompmgr unless told otherwise), a private session bus and xterms on the process's own Xvfb, with
// xdotool, wmctrl, xprop and import to drive and read it.

#include "Platform/DesktopTypes.hpp"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace kelvara::testing {
class PrivateSessionBus;
}

namespace kelvara::app::testing {

// The window managers the overlay is tested on, each with the compositor it brings or is run with.
enum class WindowManager { openbox, xfwm4, kwin, mutter };
// "openbox", "xfwm4", "kwin", "mutter": for test names and messages.
const char* managerName(WindowManager manager);

class OverlayDesktop {
public:
    // How starting a window manager went: all empty when it runs and composites; `cannotRun` when the
    // manager cannot run here (not installed, or it gave up on this server: tests skip, saying why);
    // `failure` when it runs but did not take the screen in time (tests fail).
    struct Started {
        QString failure;
        QString cannotRun;
    };

    OverlayDesktop();
    ~OverlayDesktop();
    OverlayDesktop(const OverlayDesktop&) = delete;
    OverlayDesktop& operator=(const OverlayDesktop&) = delete;

    // The first tool this desktop needs that is not installed (tests skip then), or the empty text.
    static QString missingTool();
    // How a test's desktop came up: `skip` when it cannot run here, `failure` when it did not start.
    struct Readiness {
        std::string skip;
        QString failure;
    };
    // Starts openbox and xcompmgr unless there is no display (`noDisplay` says why, empty when there
    // is one) or a tool is missing.
    Readiness startUnlessMissing(const std::string& noDisplay);
    // Starts the window manager and, when asked, the compositor, and waits until each owns its
    // selection; the empty text when all is well, else why not (tests fail then).
    QString start(bool withCompositor = true);
    // Starts the manager with its compositor and a private session bus and waits until it owns the
    // screen and the compositing selection.
    Started start(WindowManager manager);
    // Starts the manager's panel along the bottom of the screen (xfce4-panel under xfwm4, tint2 under the
    // others) over `widthPercent` of its width, centred, and waits until it has reserved its strut; the
    // empty text when all is well, else why not.
    QString startPanel(int widthPercent = 100);
    // Whether the window manager still runs, and the last it said: for failure messages.
    QString managerReport() const;
    // Switches to the workspace `index` (0 is the first), adding workspaces when there are fewer, and
    // waits until the manager shows it.
    bool switchWorkspace(int index);
    // Opens an xterm at the geometry ("COLSxROWS+X+Y") and returns its window id once the window
    // manager has framed and mapped it, or 0.
    unsigned long openXterm(const QString& geometry, const QString& title);

    // Kills the compositor (SIGKILL, as a crash would) and waits until the compositing selection has no
    // owner; or starts it (again) and waits until it owns the selection. The empty text when all is
    // well, else why not.
    QString killCompositor();
    QString startCompositor();
    // What everything started here runs with: this display and the private session bus.
    const QProcessEnvironment& environment() const { return environment_; }

    // Stops (SIGSTOP) or resumes the window manager, as a busy machine would hold it up; never while it
    // holds a server grab, which would freeze the desktop.
    void holdWindowManager(bool hold);
    // Restarts openbox in place and waits until the new one owns the screen; the empty text when
    // all is well, else why not.
    QString restartWindowManager();
    // A black top-level window at the geometry that no window manager manages: it stands for a window
    // manager's frame the test restacks itself. Mapped when returned; 0 without a connection.
    unsigned long openUnmanagedFrame(int x, int y, int width, int height);
    // Restacks such a window just above `sibling` (or below it; on top when 0) with a plain configure
    // request, as a window manager that raises a frame with a plain raise does.
    void restackPlainly(unsigned long window, unsigned long sibling = 0, bool below = false);
    // Whether the window is override-redirect: no window manager places, frames or lists it.
    bool isOverrideRedirect(unsigned long window) const;
    // Whether the window manager has reparented the window into a frame of its own and it is viewable.
    bool isFramed(unsigned long window) const;
    // The window manager's frame around the window (the top-level window holding it), or 0.
    unsigned long frameOf(unsigned long window) const;
    // Whether the frame around the window takes clicks anywhere (its input shape is not empty).
    bool frameTakesClicks(unsigned long window) const;
    // Whether the window's bounding shape leaves out the middle of the other window's frame: the other
    // window shows there, and takes the clicks, however the two are stacked.
    bool cutAwayOver(unsigned long window, unsigned long other) const;
    // Whether the window's own input shape takes clicks anywhere.
    bool takesClicks(unsigned long window) const;

    // The client area of a window in root coordinates.
    static platform::DesktopRect clientFrame(unsigned long window);
    static unsigned long activeWindow();
    // With `other` active, a click in the middle of `target` makes `target` the active window: it went
    // through whatever covers it. `hovering` runs with the pointer over the target, before the click.
    static bool clickReaches(
        unsigned long target, unsigned long other, const std::function<void()>& hovering = {});
    // The same, saying why the click did not reach the target; the empty text when it did.
    static QString whyClickMissed(
        unsigned long target, unsigned long other, const std::function<void()>& hovering = {});
    // The top-level windows from the bottom of the X server's stack to the top.
    std::vector<unsigned long> stackingOrder() const;
    // The top-level window the X server gives the pointer to where it is now (input shapes counted), or 0.
    unsigned long topLevelUnderPointer() const;
    // Whether the window manager lists the window among the windows it manages.
    bool manages(unsigned long window) const;
    // Whether the window is mapped and all its ancestors are (it shows on the current workspace).
    bool isViewable(unsigned long window) const;
    // The window manager's frame around the window, or the window itself when the manager gave it none.
    unsigned long topLevelOf(unsigned long window) const;
    // A round trip on Qt's own connection: every request this process made so far has reached the server.
    static void syncWithServer();
    // Pixels in the band of rows that became clearly brighter between the two pictures.
    static int brightened(const QImage& before, const QImage& after, int top, int bottom);
    // Lets the event loop run (and the frame link tick) for a while.
    static void pump(int ms);
    // Runs a tool and returns its standard output (empty on failure).
    static QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    // The whole screen as the compositor shows it.
    static QImage grabScreen();
    // The EWMH states of a window as xprop prints them.
    static QString windowStates(unsigned long window);
    static bool hasTool(const QString& program);
    // Runs this process's event loop until the condition holds or the time is up; false when it never held.
    static bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs);

private:
    Started startManager(WindowManager manager, bool withCompositor);
    QProcess* launch(const QString& program, const QStringList& arguments, const QString& log);
    QString logTail(const QString& log) const;

    QString managerLabel_ = QStringLiteral("openbox");
    QTemporaryDir home_; // configuration, caches and logs of everything started here
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<kelvara::testing::PrivateSessionBus> bus_;
    WindowManager manager_ = WindowManager::openbox;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QProcess* windowManager_ = nullptr;
    QProcess* compositor_ = nullptr; // when one of its own is run beside the manager
    struct Connection;
    std::unique_ptr<Connection> x_; // one open connection for every look at the server
};

} // namespace kelvara::app::testing
