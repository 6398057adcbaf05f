// The welcome window under a stock openbox: the fixed-size window asks for no minimise and no maximise
// button in its Motif hints, and the manager offers no maximise. (openbox keeps minimise whatever a
// window asks: its own rule is that hints never take a button away.)

#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Onboarding/OnboardingWindow.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/Selections.hpp"
#include "tests/Kelvara/Panel/TrayHost.hpp"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace kelvara::app::testing {

namespace {

constexpr int wait = 20000; // ms

// The value of a property of the window as xprop prints it; empty when it is not set.
QString property(WId window, const char* name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name) });
    xprop.waitForFinished(5000);
    const QString said = QString::fromUtf8(xprop.readAllStandardOutput());
    return said.contains(QLatin1Char('=')) ? said.section(QLatin1Char('='), 1).trimmed() : QString();
}

// The Motif hints' fields: flags, functions, decorations.
std::vector<unsigned> motifHints(WId window)
{
    std::vector<unsigned> fields;
    for (const QString& field :
        property(window, "_MOTIF_WM_HINTS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        fields.push_back(field.trimmed().toUInt(nullptr, 0));
    return fields;
}

} // namespace

TEST(WelcomeWindowManager, TheWelcomeWindowAsksForNoMinimiseOrMaximise)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
    if (!installed("openbox") || !installed("xprop"))
        GTEST_SKIP() << "openbox or xprop is not installed (scripts/install-deps.sh)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    StockOpenbox manager(connection);
    ASSERT_TRUE(manager.running()) << "openbox did not start";

    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    platform::FakeScheduler scheduler;
    platform::FakeLoginItemService loginService;
    Settings settings(defaults, motion);
    LoginItem loginItem(loginService);
    auto* walk = new OnboardingModel(settings, loginItem, nullptr,
        { AppLocation::Verdict::fine(), false, AppLocation::Leftover::trash }, scheduler);
    OnboardingWindow::Services services;
    services.pages.toggleShortcut = [] { return QStringLiteral("Ctrl+Alt+Super+S"); };
    OnboardingWindow window(walk, services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, wait));

    // Functions: all 1, minimise 8, maximise 16; decorations: all 1, minimise 32, maximise 64.
    const std::vector<unsigned> hints = motifHints(window.winId());
    ASSERT_GE(hints.size(), 3u) << "the window sets no Motif hints";
    EXPECT_EQ(hints[0] & 3u, 3u) << "functions and decorations are both given";
    EXPECT_EQ(hints[1] & (1u | 8u | 16u), 0u) << "functions ask for minimise or maximise";
    EXPECT_EQ(hints[2] & (1u | 32u | 64u), 0u) << "decorations ask for minimise or maximise buttons";

    QString actions;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            actions = property(window.winId(), "_NET_WM_ALLOWED_ACTIONS");
            return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
        },
        wait))
        << "openbox listed no actions for the window";
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();
    window.close();
    xcb_disconnect(connection);
}

} // namespace kelvara::app::testing
