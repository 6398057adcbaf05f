#pragma once
// Real clicks of the X pointer (xdotool) on the toys of a running snow window, counted by what the world
// made of each: a scoop puts a ball in the hand, a click on Santa's gift opens it. Every click comes after
// the pointer has been over bare desktop, so the snow window's input shape has just changed to take it:
// the case a window manager that keeps its own copy of input shapes gets wrong.

#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <string>

namespace kelvara::app {
class PlayState;
class Settings;
class WindowOverlay;
} // namespace kelvara::app

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app::testing {

class OverlayDesktop;

// How a round of clicks went: how many arrived of those tried, and where each lost one was.
struct ClickCount {
    int arrived = 0;
    int tried = 0;
    std::string lost; // one line per lost click: where, and what the X server had under the pointer
};

// The clicks of one kind on one screen's toys. Lost clicks end a round early once three are lost: the
// verdict is known by then, and each lost click costs its whole wait.
class ToyClicks {
public:
    ToyClicks(OverlayDesktop& desktop, WindowOverlay& screen);

    // Scoops from the ground's snow, refilled before each.
    ClickCount scoopGround(int count);
    // Scoops from the pile on the user's window `windowID`, refilled before each.
    ClickCount scoopPile(std::uint32_t windowID, int count);
    // Clicks on a gift set down on the ground, each taken away again as it starts to open (before it
    // opens a window).
    ClickCount openGifts(int count);

private:
    using Press = bool (ToyClicks::*)();
    // One click at the world's point: the pointer first on bare desktop until the snow window lets it go,
    // then on the point until the X server gives the pointer there to the snow window; then `press`.
    bool clickAt(QPointF world, Press press, ClickCount& count);
    bool scoopHere();
    bool openHere();
    QPoint toRoot(QPointF world) const;

    OverlayDesktop& desktop_;
    WindowOverlay& screen_;
    QPoint origin_; // the snow window's place on the root, as the X server has it
};

// "10 of 10 arrived", or how many did and where the lost ones were.
std::string describe(const ClickCount& count);

// Ten clicks of each kind (a gift, the ground, the pile on `xterm`) that must all arrive; failures name
// `when` ("on a fresh start", …) and the kind.
void expectEveryToyClickArrives(
    OverlayDesktop& desktop, WindowOverlay& screen, unsigned long xterm, const char* when);

// Opens the tray panel as the tray icon opens it (a popup beside where the icon would be) over these
// settings, and closes it with the Escape key of the real keyboard; the empty text when it opened and
// closed, else what went wrong.
QString openAndCloseTrayPanel(Settings& settings, PlayState& playState, platform::Defaults& defaults);

} // namespace kelvara::app::testing
