/*
 * Runs AppShortcuts against a fake platform and an in-memory store, so that bindings, failures and
 * writes can be checked without a desktop. Chords already stored or taken must be set up before
 * registerShortcuts, because that call reads the store, binds the chords and reports what failed.
 * Key presses then go in through the fake platform and come out as numbers in Counts.
 */
#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Platform/Fakes/FakeGlobalShortcuts.hpp"
#include "tests/Kelvara/Commands/MemoryShortcutStore.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kelvara::app::AppShortcuts;
using namespace kelvara::platform;

namespace {

const KeyChord fireworkChord { modifierControl | modifierAlt | modifierSuper, "F" };
const KeyChord toggleChord { modifierControl | modifierAlt | modifierSuper, "S" };

struct Counts {
    int fireworks = 0;
    int toggles = 0;
    // The lambdas capture this, so the Counts object must stay in place and outlive the shortcut
    // set; the tests declare it first for that reason. The firework handler comes before the
    // toggle handler, and swapping them would cross the two counts.
    AppShortcuts::Handlers handlers()
    {
        return { [this] { ++fireworks; }, [this] { ++toggles; } };
    }
};

TEST(AppShortcuts, DefaultsAreStoredOnceAndRunTheirHandlersOnKeyUp)
{
    FakeGlobalShortcuts platform;
    kelvara::testing::MemoryShortcutStore store;
    Counts counts;
    {
        AppShortcuts shortcuts(platform, store);
        shortcuts.registerShortcuts(counts.handlers());
        EXPECT_EQ(store.values[AppShortcuts::launchFirework], "Ctrl+Alt+Super+F");
        EXPECT_EQ(store.values[AppShortcuts::toggleKelvara], "Ctrl+Alt+Super+S");
        EXPECT_EQ(shortcuts.displayText(AppShortcuts::toggleKelvara).toStdString(), "Ctrl+Alt+Super+S");
        EXPECT_TRUE(shortcuts.failure(AppShortcuts::toggleKelvara).isEmpty());

        platform.press(toggleChord);
        platform.press(toggleChord);
        platform.press(fireworkChord);
        // Ctrl+S shares its key with the toggle chord but lacks Alt and Super, so it must leave
        // both counts alone.
        platform.press({ modifierControl, "S" });
        EXPECT_EQ(counts.toggles, 2);
        EXPECT_EQ(counts.fireworks, 1);
    }
    // The platform outlives the inner block, so this sees what the destructor of the first set
    // left bound.
    EXPECT_TRUE(platform.bound.empty()) << "released with the shortcut set";

    AppShortcuts again(platform, store);
    again.registerShortcuts(counts.handlers());
    // The two writes are the two defaults from the first set; the second set finds both names
    // stored and adds none.
    EXPECT_EQ(store.writes, 2) << "defaults are written only the first time";
}

TEST(AppShortcuts, StoredChordsAreUsedAndUnreadableOnesFallBackUntouched)
{
    FakeGlobalShortcuts platform;
    kelvara::testing::MemoryShortcutStore store;
    store.values[AppShortcuts::launchFirework] = "Ctrl+Shift+K";
    store.values[AppShortcuts::toggleKelvara] = "Wobble+";
    Counts counts;
    AppShortcuts shortcuts(platform, store);
    shortcuts.registerShortcuts(counts.handlers());

    EXPECT_EQ(
        platform.bound[AppShortcuts::launchFirework], (KeyChord { modifierControl | modifierShift, "K" }));
    // Text that can't be read as a chord gives the default binding, while the stored text stays as
    // the user left it.
    EXPECT_EQ(platform.bound[AppShortcuts::toggleKelvara], toggleChord);
    EXPECT_EQ(store.values[AppShortcuts::toggleKelvara], "Wobble+");
    EXPECT_EQ(store.writes, 0);
}

TEST(AppShortcuts, AFailedGrabIsReportedAndTheOtherStillWorks)
{
    FakeGlobalShortcuts platform;
    platform.takenChords.push_back(fireworkChord);
    kelvara::testing::MemoryShortcutStore store;
    Counts counts;
    AppShortcuts shortcuts(platform, store);
    // The spy has to be connected before registerShortcuts, since the signal is sent during that
    // call.
    QSignalSpy failures(&shortcuts, &AppShortcuts::failuresChanged);
    shortcuts.registerShortcuts(counts.handlers());

    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(shortcuts.failure(AppShortcuts::launchFirework).toStdString(),
        "Ctrl+Alt+Super+F is used by another program.");
    EXPECT_TRUE(shortcuts.failure(AppShortcuts::toggleKelvara).isEmpty());
    platform.press(fireworkChord);
    platform.press(toggleChord);
    EXPECT_EQ(counts.fireworks, 0);
    EXPECT_EQ(counts.toggles, 1);
}

} // namespace
