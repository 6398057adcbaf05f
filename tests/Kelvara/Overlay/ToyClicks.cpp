#include "tests/Kelvara/Overlay/ToyClicks.hpp"

#include "Engine/Christmas/SantaState.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/WindowOverlay.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kelvara::app::testing {

namespace {

constexpr int deadline = 20000; // ms to set a toy up or get the pointer there: the machine may be busy
// How long a click has to show in the world: far more than any delivered click takes, even on a busy
// machine, and short enough that a round of lost clicks ends in reasonable time.
constexpr int arrivalWait = 8000; // ms
constexpr int lostClicksEndingARound = 3;
constexpr double snowDepth = 12; // points of snow laid where a scoop goes

bool waitFor(const std::function<bool()>& condition, int milliseconds = deadline)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

void xdotool(const QStringList& arguments)
{
    OverlayDesktop::run(QStringLiteral("xdotool"), arguments);
}

void movePointer(QPoint root)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(root.x()),
        QString::number(root.y()) });
}

void fill(Pile& pile)
{
    std::fill(pile.heights().begin(), pile.heights().end(), snowDepth);
}

// No ball left lying where the next scoop goes, and none in the hand.
void clearBalls(Simulation& world)
{
    if (world.toys.snowmen.empty() && world.toys.arrivals.empty() && !world.toys.heldBallID)
        world.toys.balls.clear();
}

} // namespace

ToyClicks::ToyClicks(OverlayDesktop& desktop, WindowOverlay& screen)
    : desktop_(desktop)
    , screen_(screen)
{
    const platform::DesktopRect placed = OverlayDesktop::clientFrame(screen.snowWindow().winId());
    origin_ = QPoint(static_cast<int>(placed.x), static_cast<int>(placed.y));
}

QPoint ToyClicks::toRoot(QPointF world) const
{
    return origin_ + world.toPoint();
}

bool ToyClicks::clickAt(QPointF world, Press press, ClickCount& count)
{
    const QPoint root = toRoot(world);
    const unsigned long snow = desktop_.topLevelOf(screen_.snowWindow().winId());
    WeatherView& view = screen_.view();
    // Bare desktop first, high in the middle of the screen, until the snow window lets go of the pointer.
    const Simulation& sim = screen_.world();
    movePointer(toRoot(QPointF(sim.width / 2, sim.height / 4)));
    const bool letGo = waitFor([&] { return !view.catching() && desktop_.topLevelUnderPointer() != snow; });
    movePointer(root);
    const bool taken = waitFor([&] { return view.catching() && desktop_.topLevelUnderPointer() == snow; });
    ++count.tried;
    if (!letGo || !taken) {
        count.lost += "the snow window did not " + std::string(letGo ? "take" : "let go of")
            + " the pointer at " + std::to_string(root.x()) + "," + std::to_string(root.y())
            + "; under the pointer: " + std::to_string(desktop_.topLevelUnderPointer()) + "\n";
        return false;
    }
    if ((this->*press)()) {
        ++count.arrived;
        return true;
    }
    count.lost += "a press at " + std::to_string(root.x()) + "," + std::to_string(root.y())
        + " did nothing; under the pointer: " + std::to_string(desktop_.topLevelUnderPointer())
        + " (the snow: " + std::to_string(snow) + ")\n";
    return false;
}

bool ToyClicks::scoopHere()
{
    WeatherView& view = screen_.view();
    Simulation& world = screen_.world();
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    const bool inHand
        = waitFor([&] { return view.grabbing() && world.toys.heldBallID.has_value(); }, arrivalWait);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    waitFor([&] { return !view.grabbing(); });
    clearBalls(world);
    return inHand;
}

bool ToyClicks::openHere()
{
    Simulation& world = screen_.world();
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    const bool opened = waitFor(
        [&] { return world.santaState.gift && world.santaState.gift->state != SantaGift::State::resting; },
        arrivalWait);
    // Taken away while it opens: the world counts a gift opened (and shows its window) only once the
    // opening has played.
    world.santaState.gift.reset();
    return opened;
}

ClickCount ToyClicks::scoopGround(int count)
{
    ClickCount result;
    Simulation& world = screen_.world();
    world.santaState.gift.reset();
    for (int i = 0; i < count && result.tried - result.arrived < lostClicksEndingARound; ++i) {
        if (!waitFor([&] { return world.ground && world.ground->hasSpans(); })) {
            ++result.tried;
            result.lost += "no ground\n";
            continue;
        }
        fill(*world.ground);
        // Along the right half of the screen, a little further each time.
        const QPointF spot(world.width * 0.6 + i * 12, world.ground->edgeY - snowDepth / 2);
        clickAt(spot, &ToyClicks::scoopHere, result);
    }
    return result;
}

ClickCount ToyClicks::scoopPile(std::uint32_t windowID, int count)
{
    ClickCount result;
    Simulation& world = screen_.world();
    for (int i = 0; i < count && result.tried - result.arrived < lostClicksEndingARound; ++i) {
        if (!waitFor([&] { return world.piles.count(windowID) == 1; })) {
            ++result.tried;
            result.lost += "no pile on the window\n";
            continue;
        }
        Pile& pile = *world.piles.at(windowID);
        fill(pile);
        const QPointF spot(pile.windowMinX + 40 + i * 12, pile.edgeY - snowDepth / 2);
        clickAt(spot, &ToyClicks::scoopHere, result);
    }
    return result;
}

ClickCount ToyClicks::openGifts(int count)
{
    ClickCount result;
    Simulation& world = screen_.world();
    for (int i = 0; i < count && result.tried - result.arrived < lostClicksEndingARound; ++i) {
        // Set down anew and clicked once it lies still, on the box's middle.
        QPointF middle;
        const bool resting = waitFor([&] {
            if (!world.santaState.gift)
                placeWaitingGift(world);
            if (!world.santaState.gift)
                return false;
            const SantaGift& gift = *world.santaState.gift;
            if (gift.scroll) { // a wish scroll is not the gift this round is about
                world.santaState.gift.reset();
                return false;
            }
            middle = QPointF(gift.x, gift.y - 39);
            return giftHit(world, middle.x(), middle.y());
        });
        if (!resting) {
            ++result.tried;
            result.lost += "the gift did not come to rest\n";
            continue;
        }
        clickAt(middle, &ToyClicks::openHere, result);
    }
    world.santaState.gift.reset();
    return result;
}

std::string describe(const ClickCount& count)
{
    return std::to_string(count.arrived) + " of " + std::to_string(count.tried) + " arrived"
        + (count.lost.empty() ? std::string() : "; lost:\n" + count.lost);
}

void expectEveryToyClickArrives(
    OverlayDesktop& desktop, WindowOverlay& screen, unsigned long xterm, const char* when)
{
    constexpr int clicks = 10;
    ToyClicks toys(desktop, screen);
    // The gift first: on a fresh start it is the first thing a user clicks.
    const ClickCount gifts = toys.openGifts(clicks);
    EXPECT_EQ(gifts.arrived, clicks) << "clicks on Santa's gift " << when << ": " << describe(gifts);
    const ClickCount ground = toys.scoopGround(clicks);
    EXPECT_EQ(ground.arrived, clicks) << "scoops on the ground " << when << ": " << describe(ground);
    const ClickCount pile = toys.scoopPile(static_cast<std::uint32_t>(xterm), clicks);
    EXPECT_EQ(pile.arrived, clicks) << "scoops on the pile over the xterm " << when << ": " << describe(pile);
}

QString openAndCloseTrayPanel(Settings& settings, PlayState& playState, platform::Defaults& defaults)
{
    SettingsNavigation navigation(defaults);
    PanelView panel(PanelInputs { settings, playState, navigation, AppActions {}, [] {},
        [] { return QString(); }, [] {}, {}, {}, {}, {}, nullptr, nullptr });
    // Where the tray host puts it when the tray reports no place for its icon: in from the top-right.
    panel.openAt(PanelView::Placer { [](const QSize& size) {
                                        const QRect work
                                            = QGuiApplication::primaryScreen()->availableGeometry();
                                        return QPoint(work.right() + 1 - 8 - size.width(), work.top() + 8);
                                    },
        {} });
    if (!waitFor([&] { return panel.isOpen() && panel.isActiveWindow(); }))
        return QStringLiteral("the tray panel did not open with the focus");
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    if (!waitFor([&] { return !panel.isVisible(); }))
        return QStringLiteral("Escape left the tray panel open");
    return {};
}

} // namespace kelvara::app::testing
