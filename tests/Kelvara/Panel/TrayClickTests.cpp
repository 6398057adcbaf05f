// The tray icon answers its first click: on a real desktop (openbox with trayer, which reserves no strut;
// openbox with tint2; mutter with trayer), ten single clicks of the real pointer on the icon, each the first
// after something else had the focus: right after the start, after a floating window that took the focus
// closed (before the click, or on it as the letter closes on a press elsewhere), and after Escape closed
// the panel. Each opens the panel, and it stays open until Escape: a panel
// that a late change of focus takes down has not answered the click. It never covers its icon.

#include "Kelvara/Floating/OutsideClicks.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Kelvara/State/Settings.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"
#include "tests/Kelvara/Panel/TrayHost.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelvara::app::testing {

namespace {

constexpr int wait = 20000; // ms
constexpr int rounds = 10;

struct TrayCase {
    WindowManager manager;
    const char* host; // "trayer" or "tint2"
};

// tint2 along the bottom with its task list, its tray and its clock (the tray at the right), keeping its
// 32 px free.
QStringList tint2With(const QString& folder)
{
    const QString path = folder + QStringLiteral("/tint2rc");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("panel_items = TSC\npanel_position = bottom center horizontal\npanel_size = 100% 32\n"
                   "strut_policy = follow_size\npanel_layer = top\nwm_menu = 0\npanel_dock = 0\n"
                   "systray_padding = 4 2 4\nsystray_icon_size = 22\ndisable_transparency = 1\ntime1_format "
                   "= %H:%M\n");
    return { QStringLiteral("-c"), path };
}

class TrayClickTest : public ::testing::TestWithParam<TrayCase>, protected FakeApp {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
        const QString host = QString::fromLatin1(GetParam().host);
        if (!installed(GetParam().host) || !installed("xdotool"))
            GTEST_SKIP() << GetParam().host << " or xdotool is not installed";
        const OverlayDesktop::Started started = desktop.start(GetParam().manager);
        if (!started.cannotRun.isEmpty())
            GTEST_SKIP() << started.cannotRun.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        tray = std::make_unique<Helper>(host,
            host == QStringLiteral("tint2") ? tint2With(folder.path())
                                            : trayerAlong(QStringLiteral("bottom")),
            desktop.environment());
        ASSERT_TRUE(tray->started());
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, wait))
            << GetParam().host << " owns no system tray selection";
        makeDelegate();
        delegate->settings().setIsOn(true);
        delegate->settings().setEffect(WeatherEffect::snow);
    }

    void TearDown() override
    {
        appTray.reset();
        tray.reset();
    }

    // A floating window that has taken the focus from a real click, as Santa's letter does, and closes
    // on a press anywhere else, as the letter does (a press on the tray icon among them).
    void openFloatingWindow()
    {
        auto* window = new WishPanelWindow();
        floating = window;
        auto* field = new QLineEdit(window);
        auto* column = new QVBoxLayout(window);
        column->addWidget(field);
        window->present(QRect(400, 200, 320, 200));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, wait));
        const QPoint middle = field->mapToGlobal(field->rect().center());
        ASSERT_TRUE(
            xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("1") }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && window->isActiveWindow(); }, wait))
            << "the floating window never took the focus";
        outside = new OutsideClicks(nullptr, *window, [this] { closeFloatingWindow(); });
    }

    void closeFloatingWindow()
    {
        if (outside)
            outside->deleteLater();
        if (floating) {
            floating->hide();
            floating->deleteLater();
        }
    }

    OverlayDesktop desktop;
    QTemporaryDir folder;
    std::unique_ptr<Helper> tray;
    std::unique_ptr<AppTray> appTray;
    QPointer<WishPanelWindow> floating;
    QPointer<OutsideClicks> outside;
};
} // namespace

TEST_P(TrayClickTest, EveryFirstClickOnTheIconOpensThePanel)
{
    appTray = std::make_unique<AppTray>(*delegate, QImage());
    ASSERT_TRUE(appTray->show());
    ASSERT_FALSE(embeddedIcon(appTray->icon(), true).isEmpty()) << "the tray never embedded the icon";
    PanelView& panel = appTray->panel();
    // Closed while no Escape was pressed: the opening did not hold.
    bool escapePressed = false;
    int lostOpenings = 0;
    QObject::connect(&panel, &PanelView::openChanged, &panel, [&](bool open) {
        if (!open && !escapePressed)
            ++lostOpenings;
    });

    int opened = 0;
    for (int round = 0; round < rounds; ++round) {
        // Round 0 comes right after the start; every other round after Escape closed the panel, some with a
        // floating window opened meanwhile, closed before the click or by it.
        const int kind = round % 3;
        SCOPED_TRACE(::testing::Message() << "round " << round
                                          << (round == 0         ? ": right after the start"
                                                     : kind == 1 ? ": after a floating window closed"
                                                     : kind == 2 ? ": the click closes a floating window"
                                                                 : ": after Escape closed the panel"));
        if (kind != 0) {
            ASSERT_NO_FATAL_FAILURE(openFloatingWindow());
            if (kind == 1) {
                closeFloatingWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return floating.isNull(); }, wait));
            }
        }
        escapePressed = false;
        const int lostBefore = lostOpenings;
        ASSERT_TRUE(clickTrayIcon(appTray->icon())) << "the pointer over the icon never reached its window";
        // Open, drawn, holding the keyboard, and not taken down since.
        const bool open = QTest::qWaitFor(
            [&] {
                return panel.isVisible() && panel.windowHandle() != nullptr
                    && panel.windowHandle()->isExposed()
                    && QGuiApplication::focusWindow() == panel.windowHandle();
            },
            wait);
        if (open && lostOpenings == lostBefore)
            ++opened;
        EXPECT_TRUE(open) << "the click opened no panel (visible " << panel.isVisible() << ")";
        EXPECT_EQ(lostOpenings, lostBefore) << "the panel opened and closed by itself";
        EXPECT_FALSE(panel.geometry().intersects(appTray->icon().geometry())) << "the panel covers its icon";
        if (round == rounds - 1) {
            const QString shots = QStringLiteral(KELVARA_SCREENSHOT_DIR);
            QDir().mkpath(shots);
            OverlayDesktop::grabScreen().save(shots
                + QStringLiteral("/tray-click-%1-%2.png")
                      .arg(QLatin1String(managerName(GetParam().manager)), QLatin1String(GetParam().host)));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return floating.isNull(); }, wait)) << "the floating window stayed";
        escapePressed = true;
        if (panel.isVisible()) {
            ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, wait)) << "Escape left it open";
        }
        // The hand goes elsewhere before the next click, which then arrives at the icon anew.
        ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("200"),
            QStringLiteral("300") }));
    }
    EXPECT_EQ(opened, rounds);
}

INSTANTIATE_TEST_SUITE_P(Trays, TrayClickTest,
    ::testing::Values(TrayCase { WindowManager::openbox, "trayer" },
        TrayCase { WindowManager::openbox, "tint2" }, TrayCase { WindowManager::mutter, "trayer" }),
    [](const ::testing::TestParamInfo<TrayCase>& tray) {
        return std::string(managerName(tray.param.manager)) + "_" + tray.param.host;
    });

} // namespace kelvara::app::testing
