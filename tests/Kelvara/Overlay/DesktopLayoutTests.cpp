// The weather on the desktops as they come, at 1366x768: xfwm4 with xfce4-panel's own default layout (a
// panel along the top and a dock at the bottom, from no configuration of its own), and openbox, KWin and
// mutter with tint2 along the top. One desktop per manager: the snow is drawn where the program thinks it
// is (the pile on an xterm on the frame's top edge; the ground, the fox and the gift wholly on the screen),
// the snow window is not moved back again and again, and through every effect the tray panel offers the
// aurora window stays below every xterm and the xterms show their text untouched by it, after a
// workspace switch too.

#include "Engine/Christmas/SantaState.hpp"
#include "Engine/Fox/FoxState.hpp"
#include "Engine/Fox/Visitor.hpp"
#include "Engine/Rules/WeatherEffect.hpp"
#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Simulation.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"
#include "tests/Kelvara/Overlay/DesktopLayouts.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"
#include "tests/Kelvara/Overlay/RecoveryLog.hpp"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

constexpr int deadline = 30000; // ms: generous, the whole suite may run beside a software compositor
// Falling weather over an xterm changes a few of its pixels; the aurora's curtains over it change most.
constexpr double weatherOverText = 0.12;

bool waitFor(const std::function<bool()>& condition, int milliseconds = deadline)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

QString screenshotPath(const std::string& name)
{
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR "/layouts"));
    return QStringLiteral(KELVARA_SCREENSHOT_DIR "/layouts/") + QString::fromStdString(name)
        + QStringLiteral(".png");
}

class DesktopLayoutTest : public ControllerDesktopTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override
    {
        if (!overlaySkipReason.empty())
            GTEST_SKIP() << overlaySkipReason;
        ControllerDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const OverlayDesktop::Started started = desktop.start(GetParam());
        if (!started.cannotRun.isEmpty())
            GTEST_SKIP() << started.cannotRun.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        const QString why = panel.start(desktop, GetParam());
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    std::string name(const char* what) const { return std::string(managerName(GetParam())) + "-" + what; }

    // The pile on the upper xterm, the ground, the fox and a gift where the user sees them.
    void checkTheSceneIsOnScreen(WindowOverlay& screen);
    // The aurora window (once it exists) below every xterm, and the xterms' text as it was before the
    // weather came; `when` names the moment in failures and in the screenshot's name.
    void checkTheAuroraIsBelow(WindowOverlay& screen, const std::string& when);

    ::testing::ScopedTrace trace_ { __FILE__, __LINE__,
        std::string("window manager: ") + managerName(GetParam()) };
    OverlayDesktop desktop;
    TopPanel panel;
    TextXterms texts;
    platform::x11::X11Desktop x11;
    std::vector<unsigned long> xterms;
    QImage beforeTheWeather; // the desktop with its xterms, before the program started
    QImage lastShot; // the screen at the last check of the aurora
};

void DesktopLayoutTest::checkTheSceneIsOnScreen(WindowOverlay& screen)
{
    Simulation& world = screen.world();
    const auto id = static_cast<std::uint32_t>(xterms.front());
    ASSERT_TRUE(waitFor([&] {
        return world.piles.count(id) == 1 && world.ground && world.ground->hasSpans();
    })) << "no pile on the xterm, or no ground";
    // Heavy snow for a while, so that the pile is plain to see, the fox on the ground (and in from the
    // side) and a gift set down.
    screen.view().heavySnow = true;
    world.heavySnow = true;
    world.amount = 1;
    snowFor(world, 8);
    // The fox as it walks on the ground inside the screen (sent again should it have left), and a gift
    // once it rests where it was set down: each measured at that moment, in the world's points.
    QRectF foxBox;
    std::string foxSeen = "no fox";
    ASSERT_TRUE(waitFor([&] {
        if (!world.foxState.visitor)
            sendFox(world);
        if (!world.foxState.visitor)
            return false;
        const Visitor& fox = *world.foxState.visitor;
        foxSeen = "the fox at " + std::to_string(fox.x) + "," + std::to_string(fox.y) + " in a world "
            + std::to_string(world.width) + " x " + std::to_string(world.height);
        if (fox.y < world.height - 1 || fox.x < 120 || fox.x > world.width - 120)
            return false;
        foxBox
            = QRectF(QPointF(fox.x - 52, fox.y - fox.lift() + fox.bodyBox().top), QPointF(fox.x + 52, fox.y));
        return true;
    })) << "the fox never walked on the ground inside the screen; last seen: "
        << foxSeen;
    QRectF giftBox;
    ASSERT_TRUE(waitFor([&] {
        if (!world.santaState.gift)
            placeWaitingGift(world);
        const std::optional<SantaGift>& gift = world.santaState.gift;
        if (!gift || gift->state != SantaGift::State::resting)
            return false;
        giftBox = QRectF(QPointF(gift->x - 35, gift->y - 76), QPointF(gift->x + 35, gift->y));
        return true;
    })) << "no gift came to rest on the ground";
    ASSERT_EQ(world.piles.count(id), 1u) << "the xterm's pile went";

    // Where the snow window is as the X server has it, and where the world puts things in it.
    const unsigned long snow = screen.snowWindow().winId();
    const QPoint origin = rootPlace(snow);
    const QRectF screenBox(QPointF(0, 0), QSizeF(beforeTheWeather.size()));
    const QRect frame = visibleFrame(xterms.front());
    const Pile& pile = *world.piles.at(id);
    EXPECT_NEAR(origin.y() + pile.edgeY, frame.top(), 2)
        << "the pile lies off the xterm frame's top edge; the snow window is at " << origin.x() << ","
        << origin.y() << ", the frame's top at " << frame.top() << ", the pile's edge at " << pile.edgeY;
    const double ground = origin.y() + world.ground->edgeY;
    EXPECT_LE(ground, screenBox.height()) << "the ground is below the screen's edge";
    EXPECT_GE(ground, screenBox.height() - 64) << "the ground is far above the screen's bottom";
    EXPECT_TRUE(screenBox.contains(foxBox.translated(origin)))
        << "the fox is not wholly on the screen: " << foxBox.translated(origin).top() << " to "
        << foxBox.translated(origin).bottom();
    EXPECT_TRUE(screenBox.contains(giftBox.translated(origin)))
        << "the gift is not wholly on the screen: " << giftBox.translated(origin).top() << " to "
        << giftBox.translated(origin).bottom();

    // On the screen: the pile's snow shows in the rows just above the frame across most of its width.
    const QRect above(frame.left() + 24, frame.top() - 3, frame.width() - 48, 3);
    QImage shot;
    const auto pileShows = [&] {
        shot = OverlayDesktop::grabScreen();
        int white = 0;
        for (int x = above.left(); x <= above.right(); ++x)
            for (int y = above.top(); y <= above.bottom(); ++y)
                if (QColor(shot.pixel(x, y)).lightness() > 180) {
                    ++white;
                    break;
                }
        return white > above.width() * 3 / 4;
    };
    EXPECT_TRUE(waitFor(pileShows, 10000))
        << "the pile's snow does not show on the xterm frame's top edge; the pile holds "
        << snowOn(*world.piles.at(id)) << " square points; the snow window is at " << rootPlace(snow).x()
        << "," << rootPlace(snow).y();
    shot.save(screenshotPath(name("scene")));
    screen.view().heavySnow = false;
    world.heavySnow = false;
}

void DesktopLayoutTest::checkTheAuroraIsBelow(WindowOverlay& screen, const std::string& when)
{
    SCOPED_TRACE(when);
    const QWindow& aurora = screen.auroraWindow();
    if (aurora.handle() != nullptr && aurora.isVisible()) {
        const unsigned long id = aurora.winId();
        const unsigned long auroraTop = desktop.topLevelOf(id);
        ASSERT_TRUE(waitFor([&] { return desktop.isViewable(id); })) << "the aurora window is not mapped";
        // The X server's stack, bottom to top, with the aurora and the xterms marked: for failures.
        const auto stack = [&] {
            std::string text;
            for (const unsigned long each : desktop.stackingOrder())
                text += each == auroraTop ? " [aurora]"
                    : std::any_of(xterms.begin(), xterms.end(),
                          [&](unsigned long xterm) { return desktop.topLevelOf(xterm) == each; })
                    ? " [xterm]"
                    : " " + std::to_string(each);
            return text;
        };
        const auto belowEveryXterm = [&] {
            const std::vector<unsigned long> order = desktop.stackingOrder();
            const auto auroraAt = std::find(order.begin(), order.end(), auroraTop);
            return auroraAt != order.end()
                && std::all_of(xterms.begin(), xterms.end(), [&](unsigned long xterm) {
                       return std::find(auroraAt, order.end(), desktop.topLevelOf(xterm)) != order.end();
                   });
        };
        EXPECT_TRUE(waitFor(belowEveryXterm, 5000))
            << "the aurora window is above an xterm in the X server's stack:" << stack();
        const auto listedBelowEveryXterm = [&] {
            const std::vector<unsigned long> managed = clientStacking();
            const auto auroraAt = std::find(managed.begin(), managed.end(), id);
            return std::all_of(xterms.begin(), xterms.end(), [&](unsigned long xterm) {
                return auroraAt == managed.end()
                    || std::find(auroraAt, managed.end(), xterm) != managed.end();
            });
        };
        EXPECT_TRUE(waitFor(listedBelowEveryXterm, 5000))
            << "the manager lists the aurora window above an xterm";
    }
    // Each xterm's text as it was: the weather falls over it, the aurora's curtains stay behind it. Waited
    // for, as a manager may still be sliding the windows in from another workspace.
    QImage shot;
    std::vector<double> changed;
    const auto textAsBefore = [&] {
        shot = OverlayDesktop::grabScreen();
        changed.clear();
        for (const unsigned long xterm : xterms) {
            const platform::DesktopRect client = OverlayDesktop::clientFrame(xterm);
            changed.push_back(changedShare(beforeTheWeather, shot,
                QRect(static_cast<int>(client.x), static_cast<int>(client.y), static_cast<int>(client.width),
                    static_cast<int>(client.height))));
        }
        return std::all_of(
            changed.begin(), changed.end(), [](double share) { return share < weatherOverText; });
    };
    EXPECT_TRUE(waitFor(textAsBefore, 10000))
        << "an xterm's text is covered: " << changed.front() * 100 << " % and " << changed.back() * 100
        << " % of their pixels changed";
    shot.save(screenshotPath(name(when.c_str())));
    lastShot = shot;
}

TEST_P(DesktopLayoutTest, TheWeatherStaysOnScreenUnderTheTopPanelAndTheAuroraBelowEveryWindow)
{
    RecoveryLog log;
    for (const auto& [geometry, title] :
        { std::pair { "70x12+260+90", "kelvara-upper" }, std::pair { "40x8+820+400", "kelvara-lower" } }) {
        const unsigned long xterm
            = texts.open(desktop, QString::fromLatin1(geometry), QString::fromLatin1(title));
        ASSERT_NE(xterm, 0u) << title;
        xterms.push_back(xterm);
    }
    // Once the xterms stand still on the screen (mutter plays an opening animation).
    ASSERT_TRUE(waitFor([&] {
        const QImage shot = OverlayDesktop::grabScreen();
        const bool still = !shot.isNull() && shot == beforeTheWeather;
        beforeTheWeather = shot;
        return still;
    })) << "the desktop never stood still";
    beforeTheWeather.save(screenshotPath(name("before")));

    // A fresh start with snow, as a new user has it.
    settings.setEffect(WeatherEffect::snow);
    OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
        dir.path() + QStringLiteral("/Kelvara") };
    services.windows = &x11;
    services.dock = &x11;
    services.pointer = &pointerSource;
    services.santaArt = [] { return true; };
    controller = std::make_unique<OverlayController>(debug, settings, power, playState, services);
    controller->startWatching();
    OverlayController& overlay = *controller;
    ASSERT_EQ(overlay.overlays().size(), 1u);
    WindowOverlay& screen = windowOverlay(overlay.overlays().at(0));
    const unsigned long snow = screen.snowWindow().winId();
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snow); })) << "the snow window is not shown";
    checkTheSceneIsOnScreen(screen);
    const auto recoveryLines = [] {
        std::string text;
        for (const std::string& line : RecoveryLog::lines())
            text += line + "\n";
        return text;
    };
    const auto movedBack = [] {
        const std::vector<std::string>& lines = RecoveryLog::lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("moved back onto its screen") != std::string::npos;
        });
    };
    EXPECT_LE(movedBack(), 1) << "the snow window was moved back onto its screen again and again:\n"
                              << recoveryLines();

    // Every effect the tray panel offers, switched as its effect picker switches them; the aurora
    // window is made at the switch to it.
    for (const WeatherEffect effect : offeredEffects) {
        const std::string label(rawValue(effect));
        settings.setEffect(effect);
        if (!settings.isOn())
            settings.setIsOn(true);
        const bool aurora = effect == WeatherEffect::aurora;
        ASSERT_TRUE(waitFor([&] { return screen.world().aurora().isOn == aurora; }))
            << label << " never came";
        if (aurora) {
            // Once the curtains and their night sky show along the top: measured against the screen under
            // the effect before, as a sky dimmed a little on one desktop's background is plain on another's.
            const QRect band(0, topStrut() + 10, static_cast<int>(screen.world().width), 240);
            EXPECT_TRUE(waitFor([&] {
                return screen.auroraWindow().isVisible()
                    && meanDifference(lastShot, OverlayDesktop::grabScreen(), band) > 8;
            })) << "the aurora never showed";
        }
        checkTheAuroraIsBelow(screen, "after-" + label);
    }

    // And on coming back from another workspace.
    ASSERT_TRUE(desktop.switchWorkspace(1));
    ASSERT_TRUE(desktop.switchWorkspace(0));
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(xterms.front()); }));
    checkTheAuroraIsBelow(screen, "after-a-workspace-switch");
    EXPECT_LE(movedBack(), 1) << "the snow window was moved back onto its screen again and again:\n"
                              << recoveryLines();
}

std::string nameOf(const ::testing::TestParamInfo<WindowManager>& info)
{
    return managerName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DesktopLayoutTest,
    ::testing::Values(
        WindowManager::openbox, WindowManager::xfwm4, WindowManager::kwin, WindowManager::mutter),
    nameOf);

} // namespace
} // namespace kelvara::app::testing
