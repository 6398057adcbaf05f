/*
 * Drives a panel whose inputs a test controls. The constructor prepares the settings and
 * navigation; a test then adjusts `settings`, `playState` or the plain members and calls
 * makePanel(), which must come before open(), find() and cells(), since these dereference `panel`.
 * Gift, day, pointer display and motion preference reach the panel as callbacks that read the
 * fixture's members at the time of the call. Commands, quit and opening the settings append a name
 * to `sent`, so a test clears it, acts and compares.
 */
#pragma once
// A tray panel over settings on in-memory defaults and a command set that records what it is sent.

#include "Kelvara/Panel/PanelBlocks.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace kelvara::app::testing {

class PanelViewTest : public SettingsFixture {
protected:
    PanelViewTest()
    {
        start();
        navigation = std::make_unique<SettingsNavigation>(defaults);
    }

    AppActions recordingActions()
    {
        AppActions set;
        // Each closure owns a copy of its name, as it outlives the call that made it.
        const auto record = [this](std::string name) { return [this, name] { sent.push_back(name); }; };
        set.clearSnow = record("clearSnow");
        set.launchFirework = record("launchFirework");
        set.meteorShower = record("meteorShower");
        set.auroraSurge = record("auroraSurge");
        set.checkForUpdates = record("checkForUpdates");
        set.sendSnowmen = record("sendSnowmen");
        set.sendFox = record("sendFox");
        set.addTree = record("addTree");
        set.sendSanta = record("sendSanta");
        set.toggleSlingshot = record("toggleSlingshot");
        set.sendPlough = record("sendPlough");
        return set;
    }

    // A second call replaces the panel, so widget pointers found in the earlier one dangle.
    // `hotkey` is copied into its callback and stays fixed for that panel.
    PanelView& makePanel(const QString& hotkey = QString())
    {
        panel = std::make_unique<PanelView>(PanelInputs { *settings, playState, *navigation,
            recordingActions(), [this] { sent.push_back("openSettings"); }, [hotkey] { return hotkey; },
            [this] { sent.push_back("quit"); }, [this] { return gift; }, [this] { return today; },
            [this] { return pointerDisplay; }, [this] { return reduceMotion; }, &debugOptions,
            &modifierKeys });
        return *panel;
    }

    // A failed ASSERT returns from this function only; callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void open()
    {
        panel->openAt(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The page is rebuilt after the event that changed it.
    void settle() { QCoreApplication::processEvents(); }

    template <typename T> T* find(const char* name) { return panel->content()->findChild<T*>(name); }

    QList<EffectCell*> cells() { return panel->content()->findChildren<EffectCell*>(); }

    // Noon of a day in local time, as seconds since 1970.
    static double day(int year, int month, int dayOfMonth)
    {
        return static_cast<double>(
            QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0)).toSecsSinceEpoch());
    }

    // Declared before `playState`, whose initializer uses it.
    platform::FakeScheduler scheduler;
    GiftKind gift = GiftKind::letter;
    double today = day(2026, 11, 15); // out of season
    std::optional<std::uint32_t> pointerDisplay = 1;
    bool reduceMotion = false;
    DebugOptions debugOptions;
    platform::FakeModifierKeys modifierKeys;
    PlayState playState { scheduler };
    std::unique_ptr<SettingsNavigation> navigation;
    std::vector<std::string> sent;
    // Declared last, so destroyed first, while the members its callbacks and pointers refer to
    // still exist.
    std::unique_ptr<PanelView> panel;
};

} // namespace kelvara::app::testing
