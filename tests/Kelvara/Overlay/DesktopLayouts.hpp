#pragma once
// Desktops in the layouts they come in: a panel along the top as each desktop has it by default
// (xfce4-panel under xfwm4 with no configuration of its own, which makes its top panel and a dock at the
// bottom; tint2 along the top under the other managers), and what the tests read of the windows there.

#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kelvara::testing {
class PrivateSessionBus;
}

namespace kelvara::app::testing {

// The manager's panel along the top of the screen, stopped with the object.
class TopPanel {
public:
    TopPanel();
    ~TopPanel();
    TopPanel(const TopPanel&) = delete;
    TopPanel& operator=(const TopPanel&) = delete;

    // Starts the panel on the desktop and waits until it keeps a strip along the top free: xfce4-panel
    // under xfwm4 in a home and on a session bus of its own, where it finds no configuration and makes
    // its default layout; tint2 along the top, from a configuration of its own, under the others. The
    // empty text when it is up, else why not.
    QString start(const OverlayDesktop& desktop, WindowManager manager);
    // The panel's program, for messages.
    const QString& program() const { return program_; }

private:
    QString program_;
    QTemporaryDir home_;
    std::unique_ptr<kelvara::testing::PrivateSessionBus> bus_;
    std::unique_ptr<QProcess> panel_;
};

// xterms that show a few fixed lines of text and nothing else (no shell that could print later on), stopped
// with the object.
class TextXterms {
public:
    ~TextXterms();
    // Opens one at the geometry ("COLSxROWS+X+Y") and returns its window id once the manager has framed it
    // and it shows its text, or 0.
    unsigned long open(const OverlayDesktop& desktop, const QString& geometry, const QString& title);

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// The height kept free along the top of the screen by the windows the manager lists (their struts).
int topStrut();
// A managed window's frame as the user sees it: the client area in root coordinates grown by the
// manager's _NET_FRAME_EXTENTS (without the invisible borders some managers add around it).
QRect visibleFrame(unsigned long window);
// The window's place on the root, as the X server has it (whatever its parent).
QPoint rootPlace(unsigned long window);
// The managed windows from the bottom of the manager's stack to the top (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> clientStacking();
// The share of the pixels in `box` that differ clearly between the two pictures (0 … 1).
double changedShare(const QImage& before, const QImage& after, const QRect& box);
// How far the pixels in `box` moved between the two pictures, on average: the sum of the three channels'
// differences (0 … 765).
double meanDifference(const QImage& before, const QImage& after, const QRect& box);

} // namespace kelvara::app::testing
