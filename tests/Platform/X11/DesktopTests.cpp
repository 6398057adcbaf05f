/*
 * Checks small parts of the X11 platform layer against a real display and real libraries: screens
 * and their keys, modifier keys, the reduced motion setting and one-shot timers. Tests skip where
 * a tool or schema they need is not installed. There is no shared fixture, but the tests do share
 * a process and a display, so a changed DISPLAY, key or setting is put back along the way. The GIO
 * header comes before the Qt ones because Qt's signals macro would otherwise rewrite a member of
 * that name in GIO's headers.
 */
#include <gio/gio.h>

#include "tests/Platform/X11/PrivateDesktop.hpp"

#include "Platform/X11/GSettingsMotionPreference.hpp"
#include "Platform/X11/QtModifierKeys.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/QtScreenSource.hpp"
#include "Platform/X11/RandrOutputs.hpp"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::platform {

using testing::PrivateDesktop;

TEST(QtScreenSource, ListsTheDisplaysScreensWithStableKeys)
{
    KELVARA_NEED_DISPLAY();
    QtScreenSource source;
    const auto first = source.screens();
    ASSERT_FALSE(first.empty());
    // Listing twice without any change has to give equal results, keys included.
    EXPECT_EQ(source.screens(), first);
    // Xvfb's one RandR output has no EDID: it is keyed by its output number.
    const auto outputs = readRandrOutputs();
    ASSERT_FALSE(outputs.empty());
    // An output with the id 63, for example, must get the key "display-63".
    EXPECT_EQ(first[0].key, "display-" + std::to_string(outputs[0].id));
    EXPECT_EQ(first[0].displayNumber, outputs[0].id);
    // Named for the user, not by its connector ("screen" on Xvfb): no EDID name, not built in.
    EXPECT_EQ(first[0].name, "Screen 1");
    EXPECT_EQ(first[0].connector, outputs[0].name);
    EXPECT_FALSE(first[0].isBuiltIn);
}

TEST(QtScreenSource, ASecondRunOfTheSameDisplayGivesTheSameKeys)
{
    KELVARA_NEED_DISPLAY();
    // Builds the keys straight from the RandR outputs and leaves QtScreenSource out, because the
    // Qt application stays connected to the display it started on.
    const auto keysOf = [](const std::vector<RandrOutput>& outputs) {
        std::vector<std::string> keys;
        for (const RandrOutput& output : outputs)
            keys.push_back(screenKey(output.edid, output.name, output.id));
        return keys;
    };
    const auto here = keysOf(readRandrOutputs());
    PrivateDesktop second;
    const QString display = second.startDisplay();
    ASSERT_FALSE(display.isEmpty());
    // The reader takes no display argument, so DISPLAY is pointed at the second server for a
    // single call. It is restored before the comparison, so that later tests do not read the wrong
    // display.
    const QByteArray ours = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toUtf8());
    const auto there = keysOf(readRandrOutputs());
    qputenv("DISPLAY", ours);
    EXPECT_EQ(here, there);
    // Two empty lists would be equal as well; this makes sure that something was compared.
    EXPECT_FALSE(here.empty());
}

TEST(QtModifierKeys, AltIsTheOptionKeyAndShiftIsRead)
{
    KELVARA_NEED_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed; it presses the key for this test";
    QtModifierKeys keys;
    EXPECT_FALSE(keys.isOptionDown());
    // The key stays down after xdotool exits, so each keydown needs its keyup, or later readings
    // on this display would still see it held.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("keydown"), QStringLiteral("Alt_L") }),
        0);
    EXPECT_TRUE(keys.isOptionDown());
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("keyup"), QStringLiteral("Alt_L") }),
        0);
    EXPECT_FALSE(keys.isOptionDown());
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("xdotool"), { QStringLiteral("keydown"), QStringLiteral("Shift_L") }),
        0);
    EXPECT_TRUE(keys.isShiftDown());
    EXPECT_FALSE(keys.isOptionDown());
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("keyup"), QStringLiteral("Shift_L") }),
        0);
    EXPECT_FALSE(keys.isShiftDown());
}

TEST(GSettingsMotionPreference, FollowsEnableAnimations)
{
    GSettingsMotionPreference preference;
    if (!preference.isAvailable())
        GTEST_SKIP()
            << "the org.gnome.desktop.interface schema is not installed (package gsettings-desktop-schemas)";
    EXPECT_FALSE(preference.reduceMotion());
    int heard = 0;
    preference.watch([&heard] { ++heard; });

    // The memory back end keeps this change inside the test process.
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    // The setting and the preference are opposites: enable-animations FALSE must read as
    // reduceMotion() true, and TRUE as false.
    g_settings_set_boolean(settings, "enable-animations", FALSE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preference.reduceMotion(); }, 20000));
    // At least one notice is asked for, not exactly one, so a change that is told more than once
    // also passes.
    EXPECT_GE(heard, 1);
    g_settings_set_boolean(settings, "enable-animations", TRUE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preference.reduceMotion(); }, 20000));
    g_object_unref(settings);
}

TEST(QtScheduler, OneShotsFireOnceAndCancelledOnesNever)
{
    QtScheduler scheduler;
    int fired = 0;
    int cancelledFired = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 firedAfter = -1;
    // Delays are in seconds, so this one is 50 ms. The check at the end accepts 40 ms or more,
    // which leaves room for a timer that fires slightly early.
    scheduler.startOneShot(0.05, [&] {
        ++fired;
        firedAfter = clock.elapsed();
    });
    const auto cancelled = scheduler.startOneShot(0.02, [&] { ++cancelledFired; });
    scheduler.cancel(cancelled);
    // The second cancel gets an id that is no longer pending and must do no harm.
    scheduler.cancel(cancelled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 20000));
    // The cancelled timer was due at 20 ms, before the other one. The extra 100 ms gives it, or a
    // second firing of the first, time to show.
    QTest::qWait(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_GE(firedAfter, 40);
}

TEST(QtScheduler, ATimerMayStartAnotherFromItsAction)
{
    QtScheduler scheduler;
    int fired = 0;
    scheduler.startOneShot(0.0, [&] {
        ++fired;
        // Adds a timer while the action of the first is still running, so the scheduler must cope
        // with a change to its timers at that moment.
        scheduler.startOneShot(0.0, [&] { ++fired; });
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, 20000));
}

} // namespace kelvara::platform
