#pragma once
// A small real desktop for the overlay tests: openbox, xcompmgr and xterms on the process's own
// Xvfb, with xdotool, xprop and import to drive and read it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QImage;

namespace kelvara::app::testing {

class OverlayDesktop {
public:
    OverlayDesktop();
    ~OverlayDesktop();
    OverlayDesktop(const OverlayDesktop&) = delete;
    OverlayDesktop& operator=(const OverlayDesktop&) = delete;

    // The first tool this desktop needs that is not installed (tests skip then), or the empty text.
    static QString missingTool();
    // Starts the window manager and, when asked, the compositor, and waits until each owns its
    // selection; the empty text when all is well, else why not (tests fail then).
    QString start(bool withCompositor = true);
    // Opens an xterm at the geometry ("COLSxROWS+X+Y") and returns its window id once the window
    // manager has framed and mapped it, or 0.
    unsigned long openXterm(const QString& geometry, const QString& title);

    // Stops (SIGSTOP) or resumes the window manager, as a busy machine would hold it up.
    void holdWindowManager(bool hold);
    // Restarts openbox in place and waits until the new one owns the screen; the empty text when
    // all is well, else why not.
    QString restartWindowManager();
    // Whether the window manager has reparented the window into a frame of its own and it is viewable.
    bool isFramed(unsigned long window) const;
    // The window manager's frame around the window (the top-level window holding it), or 0.
    unsigned long frameOf(unsigned long window) const;
    // Whether the frame around the window takes clicks anywhere (its input shape is not empty).
    bool frameTakesClicks(unsigned long window) const;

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
    std::vector<std::unique_ptr<QProcess>> processes_;
    QProcess* windowManager_ = nullptr;
    struct Connection;
    std::unique_ptr<Connection> x_; // one open connection for every look at the server
};

} // namespace kelvara::app::testing
