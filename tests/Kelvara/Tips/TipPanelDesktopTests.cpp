// The tip bubble beside the real tray panel on a 1440 × 900 desktop under a stock openbox, with trayer along
// the top or the bottom: the fox tip asked for while the panel is open waits and leaves the panel whole on
// the screen, then shows with all its seconds once Escape closes the panel; a tip standing where the panel
// opens steps aside, keeps the seconds it had left and comes back when the panel closes; the tip by the tray
// icon waits for the panel beside the icon; and the program's own tip ends for good when the user opens the
// panel. The waiting tip and the tip after the panel closed are photographed.

#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Kelvara/Tips/FirstTipsController.hpp"
#include "Kelvara/Tips/TipBubble.hpp"
#include "Kelvara/Tips/TipBubbleView.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/Selections.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/Panel/TrayHost.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kelvara::app::testing {

namespace {

constexpr int wait = 20000; // ms
// The fox tip's seconds, and how far above the fox its arrow points.
constexpr double foxSeconds = 8;
constexpr int foxRaise = 6;
// How many of the bubble's looks at the open windows a watch over the open panel lasts.
constexpr int watchedChecks = 4;

// The bubble windows up now.
QList<TipBubbleView*> bubbles()
{
    QList<TipBubbleView*> result;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<TipBubbleView*>(widget); view != nullptr && view->isVisible())
            result.push_back(view);
    return result;
}

bool anyBubbleOver(const QRect& area)
{
    const QList<TipBubbleView*> up = bubbles();
    return std::any_of(
        up.begin(), up.end(), [&](const TipBubbleView* view) { return view->geometry().intersects(area); });
}

QImage wholeScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The screen shows the panel as it draws itself now, its moving banner aside: nothing stands over its rows
// or its buttons.
bool panelWhole(PanelView& panel, const QImage& screen)
{
    const auto* banner = panel.content()->findChild<QWidget*>("panelBanner");
    if (!panel.isVisible() || banner == nullptr)
        return false;
    panel.repaint();
    const QRect moving(banner->mapTo(&panel, QPoint(0, 0)), banner->size());
    return shownAsDrawn(panel, screen.copy(panel.geometry()), { moving });
}

// The screen shows the bubble's body and arrow as it draws them now.
bool bubbleWhole(TipBubbleView& view, const QImage& screen)
{
    view.repaint();
    const QImage shown = screen.copy(view.geometry()).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != drawn.size())
        return false;
    // Without a compositor the window is shaped to its outline; the rest shows what lies below.
    const QRegion body = view.mask().isEmpty() ? QRegion(view.rect()) : view.mask();
    for (const QRect& part : body)
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (shown.pixel(x, y) != drawn.pixel(x, y))
                    return false;
    return true;
}

TipContent foxContent()
{
    TipContent content;
    content.title = "Say hello to the fox";
    content.message = "Click to pet it. Hold and rub for more hearts.";
    content.character = "fox";
    content.tint = "orange";
    return content;
}

class TipPanelTest : public ::testing::TestWithParam<const char*>, protected FakeApp {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
        if (!installed("openbox") || !installed("trayer") || !installed("xdotool"))
            GTEST_SKIP() << "openbox, trayer or xdotool is not installed (scripts/install-deps.sh)";
        const QString why = desktop.start(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        makeDelegate();
        appTray = std::make_unique<AppTray>(*delegate, QImage());
        ASSERT_TRUE(appTray->show());
        ASSERT_FALSE(embeddedIcon(appTray->icon(), atBottom()).isEmpty())
            << "the tray never embedded the icon";
        delegate->trayIconPlace = [this] { return appTray->iconPlace(); };
    }

    // The next test's tray and manager start on a display that the last ones have left.
    void TearDown() override
    {
        if (delegate)
            delegate->trayIconPlace = nullptr;
        appTray.reset();
        desktop.stop();
    }

    bool atBottom() const { return QString::fromLatin1(GetParam()) == QStringLiteral("bottom"); }
    PanelView& panel() { return appTray->panel(); }

    // A photograph of the whole screen, named for the tray's edge.
    void save(const QImage& shot, const char* name) const
    {
        const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        const QString file
            = QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(name), QLatin1String(GetParam()));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
    }

    // Opens the panel as a user does, by a click on the tray icon, and waits until the screen shows it as it
    // draws itself: nothing of ours stands over it.
    void openPanel()
    {
        // A click that reached a tray still settling its icon is repeated.
        bool opened = false;
        for (int attempt = 0; attempt < 6 && !opened; ++attempt) {
            const QPoint centre = appTray->icon().geometry().center();
            ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(centre.x()),
                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") }));
            opened = QTest::qWaitFor([&] { return panel().isVisible(); }, wait / 4);
        }
        ASSERT_TRUE(opened) << "the click opened no panel";
        ASSERT_TRUE(QTest::qWaitFor([&] { return panelWhole(panel(), wholeScreen()); }, wait))
            << "the panel is not shown whole on the screen";
    }

    void closePanel()
    {
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel().isVisible(); }, wait)) << "Escape left it open";
    }

    // Calls `look` at each turn of the event loop through several of the bubble's looks at the open windows,
    // and after them until `settled` holds; false when it never does.
    static bool watch(const std::function<void()>& look, const std::function<bool()>& settled)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        return QTest::qWaitFor(
            [&] {
                look();
                return elapsed.elapsed() > watchedChecks * TipBubble::windowsCheckMs && settled();
            },
            wait);
    }

    // Watches the open panel: no bubble stands over it, and at the end the screen still shows it whole.
    // Gives the last picture of the screen.
    QImage expectPanelKeptClear()
    {
        bool covered = false;
        QImage screen;
        const bool whole = watch(
            [&] {
                covered = covered || anyBubbleOver(panel().geometry());
                screen = wholeScreen();
            },
            [&] { return panelWhole(panel(), screen); });
        EXPECT_FALSE(covered) << "a bubble stood over the open panel";
        EXPECT_TRUE(whole) << "the panel is not shown whole on the screen";
        return screen;
    }

    // Waits until the bubble stands and the screen shows it as it draws itself; gives that picture.
    static QImage waitUntilStanding(TipBubble& bubble)
    {
        QImage screen;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (bubble.window() == nullptr)
                    return false;
                screen = wholeScreen();
                return bubbleWhole(*bubble.window(), screen);
            },
            wait))
            << "the bubble is not shown on the screen";
        return screen;
    }

    // The first-run tips on a bubble of their own, with a store of their own and the fox at `fox`.
    std::unique_ptr<FirstTipsController> foxTips(TipBubble& bubble, QPoint fox)
    {
        auto tips = std::make_unique<FirstTipsController>(FirstTipsController::Services { tipsDefaults,
            scheduler, bubble, [this] { return clock.now(); }, [] { return 0; },
            [] { return StatusItemPlace {}; }, &TipBubble::defaultPoint, [] { return std::string(); } });
        tips->setScene([fox] {
            TipScene scene;
            scene.fox = Vec2 { double(fox.x()), double(fox.y()) };
            return scene;
        });
        // Past the quiet start, when a tip may come.
        clock.time += 20;
        return tips;
    }

    TrayDesktop desktop;
    std::unique_ptr<AppTray> appTray;
    platform::FakeDefaults tipsDefaults;
};

} // namespace

// The reported case: the fox walks under the open panel, or just beside its lower rows, where its bubble
// would hide the last row and the Settings and More buttons.
TEST_P(TipPanelTest, TheFoxTipWaitsWhileThePanelIsOpenAndShowsWithAllItsTimeOnceItCloses)
{
    ASSERT_NO_FATAL_FAILURE(openPanel());
    const QRect open = panel().geometry();
    const auto* settings = panel().content()->findChild<QWidget*>("panelSettings");
    ASSERT_NE(settings, nullptr);
    const int lowRow = settings->mapTo(&panel(), settings->rect().center()).y() + open.top();
    struct Spot {
        const char* name;
        QPoint fox;
    };
    const Spot spots[] = { { "under the panel's buttons", { open.center().x(), lowRow } },
        { "beside the panel's lower rows", { open.left() - 40, lowRow } } };
    bool first = true;
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        if (!panel().isVisible()) {
            ASSERT_NO_FATAL_FAILURE(openPanel());
        }
        tipsDefaults.removeObject(FirstTipsController::shownKey);
        TipBubble bubble;
        const auto tips = foxTips(bubble, spot.fox);
        tips->tick();
        // Counted as shown, and waiting.
        EXPECT_TRUE(FirstTipsController::readShown(tipsDefaults).contains(FirstTips::Tip::fox));
        EXPECT_TRUE(bubble.isShowing());
        EXPECT_EQ(bubble.window(), nullptr) << "the bubble stood over the open panel at once";
        const QImage waiting = expectPanelKeptClear();
        EXPECT_EQ(bubble.secondsLeft(), foxSeconds) << "the wait counted against the tip's time";
        if (first)
            save(waiting, "tip-waits-beside-open-panel");

        QElapsedTimer sinceClosing;
        sinceClosing.start();
        ASSERT_NO_FATAL_FAILURE(closePanel());
        const QImage after = waitUntilStanding(bubble);
        ASSERT_NE(bubble.window(), nullptr);
        // All its time, counting down from the moment it could stand: it lost no more than the time since
        // the panel began to close (on a busy machine that alone may take over a second).
        EXPECT_GE(bubble.secondsLeft(), foxSeconds - sinceClosing.elapsed() / 1000.0 - 0.01);
        EXPECT_LE(bubble.secondsLeft(), foxSeconds);
        // Its arrow's tip, 14 above the window's bottom edge, on the spot above the fox.
        const QRect frame = bubble.window()->geometry();
        EXPECT_EQ(frame.bottom() + 1 - int(TipGeometry::margin), spot.fox.y() - foxRaise);
        if (first)
            save(after, "tip-after-panel-closed");
        first = false;
        bubble.hide(false);
    }
}

// A fox far from the panel leaves room: its bubble shows at once and keeps off the panel.
TEST_P(TipPanelTest, AFoxTipClearOfTheOpenPanelShowsAtOnceBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(openPanel());
    const QRect open = panel().geometry();
    TipBubble bubble;
    const auto tips = foxTips(bubble, { 300, open.bottom() - 40 });
    tips->tick();
    ASSERT_NE(bubble.window(), nullptr) << "a bubble clear of the panel waited";
    waitUntilStanding(bubble);
    EXPECT_FALSE(bubble.window()->geometry().intersects(open));
    expectPanelKeptClear();
    EXPECT_NE(bubble.window(), nullptr) << "the bubble stepped aside though the panel is not in its way";
}

// Our window opening under a standing bubble: it steps aside with the seconds it had left, which do not run
// while the panel is open, and comes back with them once the panel closes.
TEST_P(TipPanelTest, AStandingTipStepsAsideForThePanelAndComesBackWithTheTimeItHadLeft)
{
    // Where the panel opens, from one opening.
    ASSERT_NO_FATAL_FAILURE(openPanel());
    const QRect open = panel().geometry();
    ASSERT_NO_FATAL_FAILURE(closePanel());

    constexpr double seconds = 30;
    constexpr double stood = 2;
    TipBubble bubble;
    const Vec2 spot { double(open.center().x()), double(open.bottom() - 80) };
    bubble.show(foxContent(), TipGeometry::Pointing::down, spot, seconds);
    waitUntilStanding(bubble);
    ASSERT_NE(bubble.window(), nullptr);
    ASSERT_TRUE(bubble.window()->geometry().intersects(open)) << "the bubble would not be in the panel's way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble.secondsLeft() <= seconds - stood; }, wait));

    ASSERT_NO_FATAL_FAILURE(openPanel());
    // At its next look at the open windows it goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anyBubbleOver(panel().geometry()); }, wait))
        << "the bubble stayed in the open panel's way";
    EXPECT_TRUE(bubble.isShowing());
    const double left = bubble.secondsLeft();
    EXPECT_LE(left, seconds - stood);
    EXPECT_GT(left, 0);
    save(expectPanelKeptClear(), "tip-stepped-aside-for-panel");
    EXPECT_EQ(bubble.secondsLeft(), left) << "the time ran while the bubble stood aside";

    // Back, it has spent no more of its time than has passed since the panel began to close.
    QElapsedTimer sinceClosing;
    sinceClosing.start();
    ASSERT_NO_FATAL_FAILURE(closePanel());
    save(waitUntilStanding(bubble), "tip-back-after-panel-closed");
    const double leftBack = bubble.secondsLeft();
    const double passed = double(sinceClosing.elapsed()) / 1000;
    EXPECT_LE(leftBack, left);
    EXPECT_GE(leftBack, left - passed) << passed << " s passed since the panel began to close";
    bubble.hide(false);
}

// The program's "Here I am!" tip stands by the tray icon, where the panel opens: it waits for the panel.
TEST_P(TipPanelTest, TheTrayIconTipWaitsForThePanelBesideTheIcon)
{
    ASSERT_NO_FATAL_FAILURE(openPanel());
    delegate->tips().showMenuBarTip(false);
    expectPanelKeptClear();
    EXPECT_TRUE(bubbles().isEmpty());

    ASSERT_NO_FATAL_FAILURE(closePanel());
    ASSERT_TRUE(QTest::qWaitFor([] { return bubbles().size() == 1; }, wait)) << "the tip never showed";
    TipBubbleView* view = bubbles().front();
    // Its arrow 2 points from the icon's near edge: under it pointing up, or over it pointing down.
    const QRect icon = appTray->icon().geometry();
    const QRect frame = view->geometry();
    if (atBottom()) {
        EXPECT_EQ(view->pointing(), TipGeometry::Pointing::down);
        EXPECT_EQ(frame.bottom() + 1 - int(TipGeometry::margin), icon.top() - 2);
    } else {
        EXPECT_EQ(view->pointing(), TipGeometry::Pointing::up);
        EXPECT_EQ(frame.top() + int(TipGeometry::margin), icon.bottom() + 1 + 2);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubbleWhole(*view, wholeScreen()); }, wait));
}

// Opening the panel from the tray is the lesson the tips lead to: the program's own bubble ends for good,
// and the panel's closing brings nothing back.
TEST_P(TipPanelTest, OpeningThePanelFromTheTrayEndsTheProgramsOwnTip)
{
    FirstTipsController& tips = delegate->tips();
    tips.setScene([] {
        TipScene scene;
        scene.fox = Vec2 { 300, 600 };
        return scene;
    });
    clock.time += 20;
    tips.tick();
    ASSERT_TRUE(QTest::qWaitFor([] { return bubbles().size() == 1; }, wait)) << "the fox tip never showed";
    QPointer<TipBubbleView> up = bubbles().front();

    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_TRUE(QTest::qWaitFor([&] { return up.isNull() || !up->isVisible(); }, wait));
    ASSERT_NO_FATAL_FAILURE(closePanel());
    bool cameBack = false;
    watch([&] { cameBack = cameBack || !bubbles().isEmpty(); }, [] { return true; });
    EXPECT_FALSE(cameBack) << "the tip came back after the panel closed";
}

INSTANTIATE_TEST_SUITE_P(TrayEdges, TipPanelTest, ::testing::Values("top", "bottom"),
    [](const ::testing::TestParamInfo<const char*>& edge) { return std::string(edge.param); });

} // namespace kelvara::app::testing
