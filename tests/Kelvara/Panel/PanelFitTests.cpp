// The tray panel on a laptop-sized screen (the program is built for 1366 × 768 and for 1280 × 720) under
// a stock openbox, behind trayer along the bottom or the top: a click on the icon, or a click with Shift
// held for the debug section (openbox takes Alt with a click for itself), opens a panel that fits the
// work area beside the icon, with its switch and its footer in sight and its middle scrolling by wheel
// and by keyboard. It stays beside the icon when a change makes it shorter, and opened again right after
// closing it is on the screen each time. Every opening is photographed.

#include "Kelvara/Panel/PanelScroll.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/X11/QtModifierKeys.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/Selections.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/Panel/TrayHost.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kelvara::app::testing {

namespace {

constexpr int wait = 20000; // ms

class PanelFitTest : public ::testing::TestWithParam<const char*>, protected FakeApp {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
        if (!installed("openbox") || !installed("trayer") || !installed("xdotool"))
            GTEST_SKIP() << "openbox, trayer or xdotool is not installed (scripts/install-deps.sh)";
        const QString why = desktop.start(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        modifierKeys = &keys;
        makeDelegate();
        delegate->settings().setIsOn(true);
        delegate->settings().setEffect(WeatherEffect::snow);
    }

    // The next test's tray and manager start on a display that the last ones have left.
    void TearDown() override
    {
        appTray.reset();
        desktop.stop();
    }

    bool atBottom() const { return QString::fromLatin1(GetParam()) == QStringLiteral("bottom"); }

    // The panel beside the icon and off it: its near edge within a few pixels of the icon, as the work area
    // allows.
    // Waited for: the panel is placed again after its own resize, and the tray may settle its icon late.
    void expectBesideIcon(const PanelView& panel) const
    {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // The work area's margin and the tray's own padding lie between them.
        const auto gap = [&] {
            const QRect icon = appTray->icon().geometry();
            return atBottom() ? std::abs(panel.geometry().bottom() - icon.top())
                              : std::abs(panel.geometry().top() - icon.bottom());
        };
        const bool placed
            = QTest::qWaitFor([&] { return work.contains(panel.geometry()) && gap() <= 24; }, wait);
        EXPECT_TRUE(placed);
        EXPECT_TRUE(work.contains(panel.geometry()))
            << "panel " << panel.geometry().top() << ".." << panel.geometry().bottom() << " in work area "
            << work.top() << ".." << work.bottom();
        EXPECT_LE(gap(), 24);
        // trayer reserves no strut: a panel kept inside the work area must still leave its icon in sight.
        EXPECT_FALSE(panel.geometry().intersects(appTray->icon().geometry()))
            << "the panel covers its tray icon";
    }

    // Opens the panel by a click on the icon, `nudge` from its centre, with Shift held (as a person holds
    // it) until it shows.
    void openByClick(PanelView& panel, bool shift, QPoint nudge = {})
    {
        const QString shiftKey = QStringLiteral("Shift_L");
        if (shift) {
            ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), shiftKey }));
        }
        // A click that reached a tray still settling its icon is repeated.
        bool shown = false;
        for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
            // Where the icon is now: a tray still settling may have moved it since the last try.
            const QPoint centre = appTray->icon().geometry().center() + nudge;
            ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(centre.x()),
                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") }));
            shown = QTest::qWaitFor([&] { return panel.isVisible(); }, wait / 4);
        }
        if (shift) {
            ASSERT_TRUE(xdotool({ QStringLiteral("keyup"), shiftKey }));
        }
        ASSERT_TRUE(shown) << "the click opened no panel";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, wait));
    }

    // Whether the screen shows the panel as it draws itself now, its moving banner aside: a grab of the
    // screen where the panel lies, so a panel Qt calls visible that is not mapped or not drawn fails.
    static bool onScreen(PanelView& panel, QImage& shot)
    {
        const auto* banner = panel.content()->findChild<QWidget*>("panelBanner");
        if (!panel.isVisible() || banner == nullptr)
            return false;
        panel.repaint();
        shot = panel.screen()->grabWindow(panel.winId()).toImage();
        const QRect moving(banner->mapTo(&panel, QPoint(0, 0)), banner->size());
        return shot.size() == panel.size() && shownAsDrawn(panel, shot, { moving });
    }

    // Saved once the screen shows the panel as it is now: the grab is then no earlier frame than the last
    // change.
    static void photograph(PanelView& panel, const QString& name)
    {
        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(panel, shot); }, 10000)) << name.toStdString();
        const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    }

    TrayDesktop desktop;
    platform::QtModifierKeys keys;
    std::unique_ptr<AppTray> appTray;
};

// Whether the widget lies wholly inside the panel, outside its scrolling middle.
bool alwaysInSight(const PanelView& panel, const char* name)
{
    const auto* widget = panel.content()->findChild<QWidget*>(QString::fromLatin1(name));
    if (widget == nullptr || !widget->isVisible())
        return false;
    const auto* scroll = panel.content()->findChild<PanelScroll*>();
    const QRect place(widget->mapTo(&panel, QPoint(0, 0)), widget->size());
    return panel.rect().contains(place) && (scroll == nullptr || !scroll->isAncestorOf(widget));
}

} // namespace

TEST_P(PanelFitTest, ThePanelFitsTheWorkAreaBesideTheIconAndItsMiddleScrolls)
{
    appTray = std::make_unique<AppTray>(*delegate, QImage());
    ASSERT_TRUE(appTray->show());
    const QRect icon = embeddedIcon(appTray->icon(), atBottom());
    ASSERT_FALSE(icon.isEmpty()) << "the tray never embedded the icon";
    PanelView& panel = appTray->panel();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    for (const bool debug : { false, true }) {
        SCOPED_TRACE(debug ? "with the debug section" : "without the debug section");
        ASSERT_NO_FATAL_FAILURE(openByClick(panel, debug));
        EXPECT_EQ(panel.debugShown(), debug);
        expectBesideIcon(panel);
        for (const char* name : { "panelSwitch", "panelSettings", "panelMore", "panelQuit" })
            EXPECT_TRUE(alwaysInSight(panel, name)) << name;

        // Too tall for these screens: the middle scrolls by wheel and by keyboard.
        auto* scroll = panel.content()->findChild<PanelScroll*>();
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "nothing to scroll at " << size.toStdString();
        // Over the banner, which leaves the wheel to the page (a slider under the pointer would take it).
        const auto* banner = panel.content()->findChild<QWidget*>("panelBanner");
        ASSERT_NE(banner, nullptr);
        const QPoint middle = banner->mapToGlobal(banner->rect().center());
        ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(middle.x()),
            QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("5") }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, wait))
            << "the wheel did not scroll; under the pointer: "
            << (QApplication::widgetAt(middle) ? QApplication::widgetAt(middle)->metaObject()->className()
                                               : "none")
            << " value " << bar->value() << " of " << bar->maximum();
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("End") }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, wait)) << "End";
        // The debug section, its buttons in the program's style, as it draws itself.
        if (auto* box = panel.content()->findChild<QWidget*>(QStringLiteral("debugBox")); debug) {
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR)
                + QStringLiteral("/panel-fit-%1-%2-debug-box.png")
                      .arg(size, QString::fromLatin1(GetParam()))));
        }
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Home") }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, wait)) << "Home";
        photograph(panel,
            QStringLiteral("panel-fit-%1-%2%3.png")
                .arg(size, QString::fromLatin1(GetParam()), debug ? QStringLiteral("-debug") : QString()));

        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, wait)) << "Escape left it open";
    }
}

TEST_P(PanelFitTest, AShorterPanelIsPlacedBesideTheIconAgain)
{
    appTray = std::make_unique<AppTray>(*delegate, QImage());
    ASSERT_TRUE(appTray->show());
    const QRect icon = embeddedIcon(appTray->icon(), atBottom());
    ASSERT_FALSE(icon.isEmpty()) << "the tray never embedded the icon";
    PanelView& panel = appTray->panel();
    ASSERT_NO_FATAL_FAILURE(openByClick(panel, false));
    const int tall = panel.height();

    // Rain has no play box: the page is rebuilt shorter while open.
    delegate->settings().setEffect(WeatherEffect::rain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.height() < tall; }, wait)) << "the panel did not shrink";
    expectBesideIcon(panel);
    for (const char* name : { "panelSwitch", "panelQuit" })
        EXPECT_TRUE(alwaysInSight(panel, name)) << name;

    // A sub-page slides in at its own height and is placed again.
    panel.setPage(PanelPage::fox);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.findChild<QWidget*>("pageSlide"); }, wait));
    expectBesideIcon(panel);
}

// Opened again at once after Escape closed it, by a click with or without Shift, the panel is on the screen
// each time: the last closing, still settling, must not take the new opening down with it.
TEST_P(PanelFitTest, AQuickReopeningIsOnTheScreenEachTime)
{
    appTray = std::make_unique<AppTray>(*delegate, QImage());
    ASSERT_TRUE(appTray->show());
    ASSERT_FALSE(embeddedIcon(appTray->icon(), atBottom()).isEmpty()) << "the tray never embedded the icon";
    PanelView& panel = appTray->panel();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString name
        = QStringLiteral("panel-reopened-%1x%2-%3-%4.png").arg(screen.width()).arg(screen.height());

    // Twenty openings, Shift held every other time: the debug section comes and goes with each.
    constexpr int openings = 20;
    for (int opening = 0; opening < openings; ++opening) {
        const bool shift = opening % 2 == 1;
        SCOPED_TRACE(
            ::testing::Message() << "opening " << opening << (shift ? " with Shift" : " without Shift"));
        // Each click a few pixels from the last, as a hand moves: Qt takes a second press at the same spot
        // this soon for a double click, which opens nothing.
        const int side = 2 * QGuiApplication::styleHints()->mouseDoubleClickDistance();
        ASSERT_NO_FATAL_FAILURE(openByClick(panel, shift, QPoint(shift ? side / 2 : -side / 2, 0)));
        ASSERT_EQ(panel.debugShown(), shift);
        QImage shot;
        const bool shown = QTest::qWaitFor([&] { return onScreen(panel, shot); }, wait);
        if (opening >= openings - 2 || !shown) {
            const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
            QDir().mkpath(folder);
            shot.save(folder + QLatin1Char('/')
                + name.arg(QString::fromLatin1(GetParam()),
                    shift ? QStringLiteral("debug") : QStringLiteral("plain")));
        }
        ASSERT_TRUE(shown) << "visible to Qt: " << panel.isVisible();
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, wait)) << "Escape left it open";
    }
}

INSTANTIATE_TEST_SUITE_P(TrayEdges, PanelFitTest, ::testing::Values("bottom", "top"),
    [](const ::testing::TestParamInfo<const char*>& edge) { return std::string(edge.param); });

} // namespace kelvara::app::testing
