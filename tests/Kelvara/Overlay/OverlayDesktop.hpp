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
    OverlayDesktop() = default;
    ~OverlayDesktop();
    OverlayDesktop(const OverlayDesktop&) = delete;
    OverlayDesktop& operator=(const OverlayDesktop&) = delete;

    // Starts the window manager and, when asked, the compositor; the empty text when all is well,
    // else why not.
    QString start(bool withCompositor = true);
    // Opens an xterm at the geometry ("COLSxROWS+X+Y") and returns its window id, or 0.
    unsigned long openXterm(const QString& geometry, const QString& title);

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
};

} // namespace kelvara::app::testing
