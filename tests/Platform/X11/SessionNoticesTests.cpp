/*
 * Runs the logind and X11 notice sources against fake session services on a private bus, and the
 * workspace notices against an X display of their own. In the bus tests the fakes come first, then
 * a client connection, then the source, because the source looks for its services while it is
 * constructed. The fakes send signals, the source turns them into notices, and Heard collects
 * these while its waits run the event loop that delivers them. The delay that holds back a sleep
 * is checked from both ends: the source says whether it holds one, and the fake says whether the
 * newest it handed out is still held.
 */
#include "tests/Platform/X11/FakeSessionServices.hpp"
#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/X11/LogindSessionNotices.hpp"
#include "Platform/X11/X11SessionNotices.hpp"

#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::platform {

namespace {

using testing::FakeSessionServices;
using testing::PrivateBusConnection;
using testing::PrivateDesktop;

const QString active = QStringLiteral("Active");
const QString lockedHint = QStringLiteral("LockedHint");

// The tests share this one bus. Qt keeps connections by name for the whole process, so each test
// gives its client a name of its own.
QString bus()
{
    return PrivateDesktop::shared().busAddress();
}

// The callbacks keep a pointer or reference to this object, so it must stay where it is, and no
// notice may come once it is gone.
struct Heard {
    std::vector<SessionNotice> notices;

    std::function<void(SessionNotice)> post()
    {
        return [this](SessionNotice notice) { notices.push_back(notice); };
    }
    // Waits for `count` notices, then a little longer so that one too many would show.
    bool settlesAt(std::size_t count)
    {
        // The count is the total since the start, not since the last wait. The comparison is >= so
        // that an overshoot ends the wait at once instead of using up the 20 seconds; the exact
        // check below then rejects it, as with three notices for settlesAt(2).
        const bool arrived = QTest::qWaitFor([this, count] { return notices.size() >= count; }, 20000);
        QTest::qWait(150);
        return arrived && notices.size() == count;
    }
};

void observeAll(SessionNotices& source, Heard& heard)
{
    // A watch callback gets no argument, so each one carries its own notice by value. Only the
    // list they write to is shared.
    for (SessionNotice notice : allSessionNotices)
        source.watch(notice, [&heard, notice] { heard.notices.push_back(notice); });
}

} // namespace

TEST(LogindSessionNotices, SleepWaitsUntilAllowedAndTheDelayIsTakenAgainAfterTheWake)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    ASSERT_TRUE(services.isRegistered());
    PrivateBusConnection client(bus(), QStringLiteral("sleep client"));
    Heard heard;
    LogindSessionNotices notices(client.connection(), client.connection(), heard.post());
    // Nothing is waited for here, so the delay must have been taken by the time the constructor
    // returns.
    EXPECT_EQ(services.delaysHandedOut(), 1);
    EXPECT_TRUE(notices.holdsSleepDelay());
    EXPECT_TRUE(services.newestDelayHeld());

    services.prepareForSleep(true);
    ASSERT_TRUE(heard.settlesAt(1));
    EXPECT_EQ(heard.notices[0], SessionNotice::willSleep);
    // The play is not saved yet: the sleep still waits.
    EXPECT_TRUE(services.newestDelayHeld());

    // Both ends are checked without a wait, so the delay must be let go before allowSleep returns.
    notices.allowSleep();
    EXPECT_FALSE(notices.holdsSleepDelay());
    EXPECT_FALSE(services.newestDelayHeld());

    services.prepareForSleep(false);
    ASSERT_TRUE(heard.settlesAt(2));
    EXPECT_EQ(heard.notices[1], SessionNotice::didWake);
    // The count goes from 1 to 2: a delay that was let go cannot be used again, so the wake has to
    // fetch a new one for the next sleep.
    EXPECT_EQ(services.delaysHandedOut(), 2);
    EXPECT_TRUE(services.newestDelayHeld());
}

TEST(LogindSessionNotices, LockAndSessionChangesAreToldOncePerChange)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    // Set before the source exists, so that it starts from active and unlocked. Only then is the
    // first lockedHint of true a change.
    services.setSessionProperty(active, true);
    services.setSessionProperty(lockedHint, false);
    PrivateBusConnection client(bus(), QStringLiteral("session client"));
    Heard heard;
    LogindSessionNotices notices(client.connection(), client.connection(), heard.post());
    ASSERT_TRUE(notices.followsSession());

    services.changeSessionProperty(lockedHint, true);
    services.changeSessionProperty(lockedHint, true); // no change: nothing new to tell
    services.changeSessionProperty(active, false);
    services.invalidateSessionProperty(lockedHint, false); // only "out of date": read again
    services.changeSessionProperty(active, true);
    // Five announcements give four notices: locked, nothing for the repeat, resigned, unlocked
    // after the value is read again, and active. The order of the list is checked too, so notices
    // of the two properties may not overtake each other.
    ASSERT_TRUE(heard.settlesAt(4));
    EXPECT_EQ(heard.notices,
        (std::vector { SessionNotice::screenIsLocked, SessionNotice::sessionDidResignActive,
            SessionNotice::screenIsUnlocked, SessionNotice::sessionDidBecomeActive }));
}

TEST(LogindSessionNotices, TheScreenSaverIsHeardOncePerChangeAndAnswersWhenAsked)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    PrivateBusConnection client(bus(), QStringLiteral("saver client"));
    Heard heard;
    LogindSessionNotices notices(client.connection(), client.connection(), heard.post());
    // This compares an optional. False is an answer from the service; no answer at all would be an
    // empty optional and fail the check.
    EXPECT_EQ(notices.screenSaverActive(), false);

    services.announceScreenSaver(true);
    services.announceScreenSaver(
        true, QStringLiteral("/ScreenSaver")); // the same change under the other path
    ASSERT_TRUE(heard.settlesAt(1));
    EXPECT_EQ(heard.notices[0], SessionNotice::screenSaverDidStart);
    EXPECT_EQ(notices.screenSaverActive(), true);

    services.announceScreenSaver(false);
    ASSERT_TRUE(heard.settlesAt(2));
    EXPECT_EQ(heard.notices[1], SessionNotice::screenSaverDidStop);
    EXPECT_EQ(notices.screenSaverActive(), false);

    // The same news again from the same place is told again: a start after an unheard stop is never lost.
    services.announceScreenSaver(false);
    // One start and two stops make three. Only the same change under the other path is dropped; a
    // repeat under the same path counts.
    ASSERT_TRUE(heard.settlesAt(3));
    EXPECT_EQ(heard.notices[2], SessionNotice::screenSaverDidStop);
}

TEST(LogindSessionNotices, SignalsFromProgramsThatDoNotOwnTheNamesAreIgnored)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    // With the session known to be unlocked, the spoofed lock below would be a change and give a
    // notice if it were believed.
    services.setSessionProperty(lockedHint, false);
    PrivateBusConnection client(bus(), QStringLiteral("spoofed client"));
    Heard heard;
    LogindSessionNotices notices(client.connection(), client.connection(), heard.post());

    PrivateBusConnection spoofer(bus(), QStringLiteral("spoofer of the session"));
    // The three spoofs copy the path, interface and member of the real signals. Only the sender
    // differs, and the bus itself fills that in, so it is what the source has to go by.
    QDBusMessage sleep = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    sleep << true;
    QDBusMessage lock = QDBusMessage::createSignal(FakeSessionServices::sessionPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    lock << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap { { lockedHint, true } }
         << QStringList();
    QDBusMessage saver = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
    saver << true;
    for (const QDBusMessage& spoof : { sleep, lock, saver })
        ASSERT_TRUE(spoofer.connection().send(spoof));

    // The owner's own news comes after the spoofs on the same bus, so the spoofs were delivered first.
    services.announceScreenSaver(false);
    // Exactly one notice shows that all three spoofs were dropped: believed, they would have added
    // a sleep, a lock and a screen saver start ahead of this stop.
    ASSERT_TRUE(heard.settlesAt(1));
    EXPECT_EQ(heard.notices[0], SessionNotice::screenSaverDidStop);
    // The spoofed sleep must not have made the source let go of its delay either.
    EXPECT_TRUE(services.newestDelayHeld());
}

TEST(LogindSessionNotices, WithoutTheServicesNothingIsHeldOrAnswered)
{
    KELVARA_NEED_BUS();
    PrivateBusConnection client(bus(), QStringLiteral("lonely notices client"));
    Heard heard;
    LogindSessionNotices notices(client.connection(), client.connection(), heard.post());
    EXPECT_FALSE(notices.holdsSleepDelay());
    EXPECT_FALSE(notices.followsSession());
    EXPECT_FALSE(notices.screenSaverActive().has_value());
    notices.allowSleep(); // nothing waits: nothing happens
}

TEST(X11SessionNotices, ASleepThatNobodySavesForGoesAheadAtOnce)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    PrivateBusConnection client(bus(), QStringLiteral("unobserved sleep client"));
    FakeMotionPreference motion;
    X11SessionNotices notices(client.connection(), client.connection(), motion);
    // Without this check the wait below would pass at once if no delay had ever been taken.
    ASSERT_TRUE(services.newestDelayHeld());
    services.prepareForSleep(true);
    // Nobody watches willSleep here, so no one will call allowSleep and the source must let the
    // delay go by itself. Otherwise the sleep would be held up for nothing.
    EXPECT_TRUE(QTest::qWaitFor([&services] { return !services.newestDelayHeld(); }, 20000));
}

TEST(X11SessionNotices, TheSleepObserverSavesBeforeTheSleepGoesAhead)
{
    KELVARA_NEED_BUS();
    FakeSessionServices services(bus());
    PrivateBusConnection client(bus(), QStringLiteral("observed sleep client"));
    FakeMotionPreference motion;
    X11SessionNotices notices(client.connection(), client.connection(), motion);
    bool heldWhileSaving = false;
    bool saved = false;
    notices.watch(SessionNotice::willSleep, [&] {
        // Sampled before allowSleep below, as afterwards the delay is gone whether or not it was
        // held during the save.
        heldWhileSaving = services.newestDelayHeld();
        saved = true;
        notices.allowSleep();
    });
    services.prepareForSleep(true);
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved; }, 20000));
    EXPECT_TRUE(heldWhileSaving);
    EXPECT_FALSE(services.newestDelayHeld());
}

TEST(X11SessionNotices, AReduceMotionChangeIsADisplayOptionsNotice)
{
    FakeMotionPreference motion;
    Heard heard;
    {
        // A QDBusConnection made from a name that nobody connected can be passed around but is not
        // connected, so no bus signal can add a notice to this test.
        X11SessionNotices notices(QDBusConnection(QStringLiteral("unconnected")),
            QDBusConnection(QStringLiteral("unconnected")), motion);
        observeAll(notices, heard);
        // Checked without a wait: the notice must have been told by the time change returns.
        motion.change(true);
        EXPECT_EQ(heard.notices, std::vector { SessionNotice::displayOptionsDidChange });
    }
    // Gone: the preference no longer calls it.
    EXPECT_TRUE(motion.watchers.empty());
}

TEST(X11SessionNotices, ADisplayWithoutDpmsNeverSleeps)
{
    KELVARA_NEED_DISPLAY();
    FakeMotionPreference motion;
    X11SessionNotices notices(QDBusConnection(QStringLiteral("unconnected")),
        QDBusConnection(QStringLiteral("unconnected")), motion);
    ASSERT_TRUE(notices.hasDisplay());
    Heard heard;
    observeAll(notices, heard);
    // Polled twice, so that neither the first reading nor its comparison with a second one may
    // give a notice.
    notices.pollDisplayPower();
    notices.pollDisplayPower();
    EXPECT_TRUE(heard.notices.empty());
}

TEST(X11SessionNotices, WorkspaceSwitchesUnderAWindowManager)
{
    KELVARA_NEED_DISPLAY();
    for (const char* tool : { "openbox", "wmctrl" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed; it is needed to switch workspaces for this test";
    }
    // A display of its own, so that the window manager disturbs no other test.
    PrivateDesktop desktop;
    const QString display = desktop.startDisplay();
    ASSERT_FALSE(display.isEmpty());
    ASSERT_TRUE(desktop.startWindowManager());
    // The tool must talk to the new display, so only its copy of the environment is changed and
    // the test's own DISPLAY stays as it is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    const auto wmctrl = [&environment](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("wmctrl"), arguments);
        // True only if the tool started, ended within 20 seconds, did not crash and returned 0.
        // The exit code means nothing after a crash, so the exit status is asked first.
        return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit
            && tool.exitCode() == 0;
    };

    FakeMotionPreference motion;
    X11SessionNotices notices(QDBusConnection(QStringLiteral("unconnected")),
        QDBusConnection(QStringLiteral("unconnected")), motion, display);
    ASSERT_TRUE(notices.hasDisplay());
    Heard heard;
    observeAll(notices, heard);

    // Workspaces are counted from 0, so this goes from the first to the second.
    ASSERT_TRUE(wmctrl({ QStringLiteral("-s"), QStringLiteral("1") }));
    // The first switch is waited for before the next command, so that each is counted on its own.
    ASSERT_TRUE(heard.settlesAt(1));
    ASSERT_TRUE(wmctrl({ QStringLiteral("-s"), QStringLiteral("1") })); // already there: no switch
    ASSERT_TRUE(wmctrl({ QStringLiteral("-s"), QStringLiteral("0") }));
    // Three commands make two switches: 0 to 1, 1 to 1, which is none, and 1 to 0.
    ASSERT_TRUE(heard.settlesAt(2));
    EXPECT_EQ(heard.notices, std::vector(2, SessionNotice::activeWorkspaceDidChange));
}

} // namespace kelvara::platform
