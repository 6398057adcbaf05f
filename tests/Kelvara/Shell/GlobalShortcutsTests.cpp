/*
 * Checks global key chords against a real X server on a display of the test's own.
 * X11GlobalShortcuts binds a chord to a name, xdotool sends the keys, and the release handler
 * collects the reported names in a list that the tests compare. Reports arrive only while the Qt
 * event loop runs, so each key press is followed by a wait that keeps it turning. Some tests also
 * probe the server from outside to see which grabs are held. The last test puts AppShortcuts on
 * top, so a chord ends in an application callback.
 */
#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Platform/X11/X11GlobalShortcuts.hpp"
#include "tests/Kelvara/Commands/MemoryShortcutStore.hpp"
#include "tests/Kelvara/Shell/TestSession.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using kelvara::app::AppShortcuts;
using kelvara::platform::GrabResult;
using kelvara::platform::KeyChord;
using kelvara::platform::X11GlobalShortcuts;
using kelvara::testing::chordModifierBits;
using kelvara::testing::keyGrabIsTaken;
using kelvara::testing::lockModifierBits;
using kelvara::testing::numLockModifierBits;
using kelvara::testing::runOnDisplay;
using kelvara::testing::VirtualDisplay;

namespace {

using namespace kelvara::platform;

constexpr unsigned int shiftBit = 1u << 0; // X's Shift modifier

// The tests send this chord to xdotool as "ctrl+alt+super+s", so the two spellings have to change
// together.
const KeyChord toggleChord { modifierControl | modifierAlt | modifierSuper, "S" };

// Lets the event loop run until `done` holds or `ms` pass.
template <typename Predicate> bool waitFor(Predicate done, int ms = 20000)
{
    // With a predicate that is never true this serves as a pause that still delivers events, which
    // is how the tests check that nothing more arrives.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asks once more, so a condition met during the very last turn still counts although the time
    // is up.
    return done();
}

// Sends `keys` with xdotool (its own arguments, e.g. {"key", "ctrl+alt+super+s"}).
bool xdotool(const VirtualDisplay& display, const QStringList& arguments)
{
    return runOnDisplay(display, QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
}

class X11Shortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so no test meets
        // a null shortcuts pointer.
        if (!display.available())
            GTEST_SKIP() << display.whyNot().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        shortcuts = std::make_unique<X11GlobalShortcuts>(display.name());
        ASSERT_TRUE(shortcuts->connected());
        shortcuts->setReleaseHandler([this](const std::string& name) { released.push_back(name); });
    }

    // Members are destroyed in reverse order, so the connection in shortcuts closes before the
    // display it talks to goes away.
    VirtualDisplay display;
    std::unique_ptr<X11GlobalShortcuts> shortcuts;
    std::vector<std::string> released;
};

TEST_F(X11Shortcuts, ASyntheticChordReachesItsNameOnce)
{
    ASSERT_TRUE(shortcuts->bind("toggleKelvara", toggleChord).ok());
    ASSERT_TRUE(
        shortcuts->bind("launchFirework", { modifierControl | modifierAlt | modifierSuper, "F" }).ok());
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+super+s" }));
    // Waiting for the first name before sending the second chord keeps the expected order certain.
    ASSERT_TRUE(waitFor([&] { return !released.empty(); }));
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+super+f" }));
    ASSERT_TRUE(waitFor([&] { return released.size() >= 2; }));
    // Gives a doubled report time to arrive; the exact comparison below would then fail.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(released, (std::vector<std::string> { "toggleKelvara", "launchFirework" }));
}

TEST_F(X11Shortcuts, HoldsTheChordWithCapsLockAndNumLockOnToo)
{
    ASSERT_TRUE(shortcuts->bind("toggleKelvara", toggleChord).ok());
    const unsigned int chord = chordModifierBits(display);
    const unsigned int caps = lockModifierBits(display);
    const unsigned int num = numLockModifierBits(display);
    // X counts the lock keys as modifiers and matches a grab exactly, so one chord needs a grab
    // for each of the four lock states. With a zero Num Lock bit the list would shrink to two
    // distinct states and prove nothing about Num Lock.
    ASSERT_NE(num, 0u);
    for (const unsigned int locks : { 0u, caps, num, caps | num })
        EXPECT_TRUE(keyGrabIsTaken(display, "s", chord | locks)) << "locks " << locks;
    EXPECT_FALSE(keyGrabIsTaken(display, "s", chord | shiftBit)) << "Shift makes another chord";

    // One unbind has to give back all four grabs, or the chord would stay blocked for others while
    // a lock key is on.
    shortcuts->unbind("toggleKelvara");
    for (const unsigned int locks : { 0u, caps, num, caps | num })
        EXPECT_FALSE(keyGrabIsTaken(display, "s", chord | locks)) << "released, locks " << locks;
}

TEST_F(X11Shortcuts, AHeldChordFiresOnceWhenReleased)
{
    ASSERT_TRUE(shortcuts->bind("toggleKelvara", toggleChord).ok());
    // X auto-repeat normally sends a release and a press for each repeat, so a held key looks as
    // if it were let go many times. None of these may count as the real release.
    ASSERT_TRUE(xdotool(display, { "keydown", "ctrl+alt+super+s" }));
    // Long enough for the server's auto-repeat to send many repeats of the held key.
    waitFor([] { return false; }, 1200);
    EXPECT_TRUE(released.empty()) << "nothing before the key goes up";
    ASSERT_TRUE(xdotool(display, { "keyup", "s" }));
    // Letting the modifiers go afterwards must not fire the chord a second time.
    ASSERT_TRUE(xdotool(display, { "keyup", "ctrl+alt+super" }));
    EXPECT_TRUE(waitFor([&] { return !released.empty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(X11Shortcuts, AChordAnotherProgramHoldsIsReportedAsTaken)
{
    // A second connection is another client to the X server, which grants a given key and modifier
    // combination to one client at a time.
    X11GlobalShortcuts otherProgram(display.name());
    ASSERT_TRUE(otherProgram.bind("theirs", toggleChord).ok());
    const GrabResult result = shortcuts->bind("toggleKelvara", toggleChord);
    EXPECT_EQ(result.outcome, GrabResult::Outcome::taken);
    EXPECT_EQ(result.message, "Ctrl+Alt+Super+S is used by another program.");

    otherProgram.unbind("theirs");
    // The two connections have no common order at the server, so this relies on the unbind having
    // taken effect there before the new bind asks.
    EXPECT_TRUE(shortcuts->bind("toggleKelvara", toggleChord).ok()) << "free again once released";
}

TEST_F(X11Shortcuts, UnknownKeysAndUnboundNamesAreHandled)
{
    EXPECT_EQ(
        shortcuts->bind("x", { modifierControl, "NoSuchKeyName" }).outcome, GrabResult::Outcome::unknownKey);
    ASSERT_TRUE(shortcuts->bind("toggleKelvara", toggleChord).ok());
    shortcuts->unbind("toggleKelvara");
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+super+s" }));
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(released.empty());
}

// Uses no fixture, so it also runs on machines where the other tests are skipped. Binding without
// a connection has to return an outcome instead of touching a display.
TEST(X11ShortcutsWithoutDisplay, EveryBindReportsUnavailable)
{
    X11GlobalShortcuts shortcuts(QStringLiteral(":999999"));
    EXPECT_FALSE(shortcuts.connected());
    EXPECT_EQ(shortcuts.bind("toggleKelvara", toggleChord).outcome, GrabResult::Outcome::unavailable);
}

TEST_F(X11Shortcuts, TheToggleChordFlipsTheSnowThroughTheAppShortcuts)
{
    kelvara::testing::MemoryShortcutStore store;
    bool snowOn = true;
    int fireworks = 0;
    AppShortcuts app(*shortcuts, store);
    // The callbacks go by position, fireworks first and the snow switch second. The final count of
    // 0 shows that the chord did not reach the wrong one.
    app.registerShortcuts({ [&] { ++fireworks; }, [&] { snowOn = !snowOn; } });
    ASSERT_TRUE(app.failure(AppShortcuts::toggleKelvara).isEmpty());

    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+super+s" }));
    // The first flip must be seen before the second press: two presses in a row would bring snowOn
    // back to true and could hide both.
    EXPECT_TRUE(waitFor([&] { return !snowOn; }));
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+super+s" }));
    EXPECT_TRUE(waitFor([&] { return snowOn; }));
    EXPECT_EQ(fireworks, 0);
}

} // namespace
