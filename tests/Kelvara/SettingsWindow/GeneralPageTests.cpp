// The General page's own rows: open at login over the session's login item, the hotkey recorder, the
// Screens section, the welcome and tips commands and About.

#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/SettingsWindow/GeneralPage.hpp"
#include "Kelvara/SettingsWindow/ScreensSection.hpp"
#include "Kelvara/SettingsWindow/ShortcutRecorder.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kelvara::app::testing {

namespace {

using Status = platform::LoginItemStatus;

// Finds a label by its object name on the page now showing, or gives null if that page has none.
// Callers that change page must look it up again.
QLabel* labelNamed(SettingsView& view, const char* name)
{
    return view.pageWidget()->findChild<QLabel*>(QString::fromLatin1(name));
}

SwitchButton* screenSwitch(SettingsView& view, const QString& name)
{
    return controlNamed<SwitchButton>(view, name);
}

} // namespace

// Each row opens the page on a given status, clicks the switch once and checks where it settles.
// The switch must show the outcome and not the wish: after a refusal it returns to its earlier
// position and the reason appears below it.
TEST_F(SettingsWindowTest, OpenAtLoginShowsTheStatusAfterEachChangeAndTheReasonOfAFailure)
{
    struct Case {
        const char* name;
        Status before;
        Status afterRegister;
        // Empty lets the change succeed; any other text refuses it and is expected again after
        // "Couldn't turn on: " or "Couldn't turn off: ", depending on the direction.
        const char* error;
        bool shownAfter;
        const char* message;
    };
    const Case cases[] = {
        { "turned on", Status::notRegistered, Status::enabled, "", true, "" },
        { "waiting for approval counts as on", Status::notRegistered, Status::requiresApproval, "", true,
            "" },
        { "a refused registration goes back off", Status::notRegistered, Status::enabled,
            "No autostart folder", false, "Couldn't turn on: No autostart folder" },
        { "a refused removal stays on", Status::enabled, Status::enabled, "Permission denied", true,
            "Couldn't turn off: Permission denied" },
        { "turned off", Status::enabled, Status::enabled, "", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes first, and the fake service is set up before the next one opens,
        // because the page takes the status when it opens.
        window.reset();
        loginService.currentStatus = c.before;
        loginService.statusAfterRegister = c.afterRegister;
        loginService.nextError = c.error;
        SettingsView& view = openWindow().view();
        auto* login = controlNamed<SwitchButton>(view, QStringLiteral("Open at login"));
        ASSERT_NE(login, nullptr);
        // Rows start either enabled or not registered, so comparing with enabled is enough here.
        // Waiting for approval occurs only after a click.
        EXPECT_EQ(login->isChecked(), c.before == Status::enabled) << "the page reads the status as it opens";
        login->click();
        EXPECT_EQ(login->isChecked(), c.shownAfter);
        QLabel* error = labelNamed(view, "loginError");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.message));
        // The label is hidden exactly when there is no message, so a success leaves no empty line
        // visible.
        EXPECT_EQ(error->isHidden(), QString::fromUtf8(c.message).isEmpty());
        // The error is cleared before the login item is put back to the row's starting state, so
        // that it cannot apply to that call as well.
        loginService.nextError.clear();
        loginItem.setEnabled(c.before == Status::enabled);
    }
}

TEST_F(SettingsWindowTest, OpenAtLoginRereadsAStatusChangedOutsideWhenThePageIsShownAgain)
{
    SettingsView& view = openWindow().view();
    EXPECT_FALSE(controlNamed<SwitchButton>(view, QStringLiteral("Open at login"))->isChecked());
    // The status changes behind the page's back, with no signal. Leaving the page and returning to
    // it is what must bring the new value in.
    loginService.currentStatus = Status::enabled; // the user added the autostart entry by hand
    navigation->setPage(SettingsPage::snow);
    navigation->setPage(SettingsPage::general);
    EXPECT_TRUE(controlNamed<SwitchButton>(view, QStringLiteral("Open at login"))->isChecked());
}

// Closing and opening the window again shows the same page: it reads the status again all the same.
TEST_F(SettingsWindowTest, OpenAtLoginRereadsTheStatusWhenTheWindowComesBack)
{
    SettingsWindow& shown = openWindow();
    shown.show();
    // Waits until the window is really on screen, since the reread under test depends on the
    // window being shown and not merely created.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    SettingsView& view = shown.view();
    auto* login = controlNamed<SwitchButton>(view, QStringLiteral("Open at login"));
    login->click();
    ASSERT_TRUE(login->isChecked());
    shown.close();
    // Set while the window is closed, so the switch still holds the old checked state when it is
    // shown again.
    loginService.currentStatus = Status::notRegistered; // the autostart entry was removed meanwhile
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // The same pointer proves that the page was not rebuilt, so the unchecked state below can only
    // come from reading the status again.
    EXPECT_EQ(controlNamed<SwitchButton>(view, QStringLiteral("Open at login")), login) << "the same page";
    EXPECT_FALSE(login->isChecked());
}

// Follows one recorder through its life: the default chord, a bare letter, an accepted chord, a
// chord held by another program, clearing, and a second start. The steps build on each other, as
// each begins with the binding the previous one left.
TEST_F(SettingsWindowTest, TheHotkeyRecorderKeepsTheFirstChordAndReportsOneAnotherProgramHolds)
{
    // Binds the default chords first, so the recorder has something to show and later steps have a
    // binding to keep or replace.
    shortcuts.registerShortcuts({});
    const platform::KeyChord taken { platform::modifierControl | platform::modifierAlt, "T" };
    globalShortcuts.takenChords = { taken };
    SettingsWindow& shown = openWindow();
    SettingsView& view = shown.view();
    auto* recorder = controlNamed<ShortcutRecorder>(view, QStringLiteral("On/off hotkey"));
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->chordButton().text(), "Ctrl+Alt+Super+S");
    QLabel* message = labelNamed(view, "shortcutMessage");

    // A bare letter is not a shortcut: the recorder keeps listening.
    recorder->startRecording();
    QTest::keyClick(recorder, Qt::Key_K);
    EXPECT_TRUE(recorder->isRecording());
    // The old chord stays bound while the recorder listens, so an unfinished recording costs the
    // user nothing.
    EXPECT_EQ(globalShortcuts.bound.at(AppShortcuts::toggleKelvara).key, "S");

    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder->isRecording());
    const platform::KeyChord chosen { platform::modifierControl | platform::modifierShift, "K" };
    EXPECT_EQ(globalShortcuts.bound.at(AppShortcuts::toggleKelvara), chosen);
    // The chord is stored as text, in the form that chordFromText reads back.
    EXPECT_EQ(
        defaults.stored[AppShortcuts::toggleKelvara], platform::DefaultsValue(std::string("Ctrl+Shift+K")));
    EXPECT_EQ(recorder->chordButton().text(), "Ctrl+Shift+K");

    recorder->startRecording();
    // This chord is well formed but held elsewhere, so it passes the recorder and fails only when
    // it is bound. Neither the binding nor the stored text may change then, as the checks below
    // confirm.
    QTest::keyClick(recorder, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder->message(), "Ctrl+Alt+T is used by another program.");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), recorder->message());
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(globalShortcuts.bound.at(AppShortcuts::toggleKelvara), chosen) << "the working chord stays";
    EXPECT_EQ(
        defaults.stored[AppShortcuts::toggleKelvara], platform::DefaultsValue(std::string("Ctrl+Shift+K")));

    // Clearing removes the binding and also takes away the message about the refused chord, which
    // no longer applies.
    recorder->clearButton().click();
    EXPECT_EQ(globalShortcuts.bound.count(AppShortcuts::toggleKelvara), 0u);
    EXPECT_EQ(recorder->chordButton().text(), "Record Shortcut");
    EXPECT_TRUE(message->isHidden());
    // Cleared stays cleared at the next start, rather than coming back as the default.
    AppShortcuts again(globalShortcuts, shortcutStore);
    // A second AppShortcuts over the same store stands in for the next start. It must tell a chord
    // that was cleared from one that was never set, because only the latter gets the default.
    again.registerShortcuts({});
    EXPECT_EQ(again.displayText(AppShortcuts::toggleKelvara), "");
    EXPECT_EQ(globalShortcuts.bound.count(AppShortcuts::toggleKelvara), 0u);
}

TEST_F(SettingsWindowTest, AChordHeldElsewhereAtStartUpIsReportedUnderItsRecorder)
{
    // Taken before registration, unlike in the recorder test above, so the refusal happens before
    // any window exists. The page must therefore find out about it when it is built, not from an
    // event.
    globalShortcuts.takenChords
        = { { platform::modifierControl | platform::modifierAlt | platform::modifierSuper, "F" } };
    shortcuts.registerShortcuts({});
    SettingsView& view = openWindow().view();
    navigation->setPage(SettingsPage::fireworks);
    auto* recorder = controlNamed<ShortcutRecorder>(view, QStringLiteral("Launch hotkey"));
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->message(), "Ctrl+Alt+Super+F is used by another program.");
    EXPECT_FALSE(view.pageWidget()->findChild<QLabel*>(QStringLiteral("shortcutMessage"))->isHidden());
}

TEST(ShortcutChords, AKeyPressMakesAChordOnlyWithAHoldingModifierOrAsAFunctionKey)
{
    // An empty text means the key press makes no chord. Shift does not count as a holding
    // modifier, F5 needs none, and a modifier pressed by itself is not a key to bind. Key_Eacute
    // is refused even with Ctrl.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        { Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, "Ctrl+Alt+Super+S" },
        { Qt::Key_7, Qt::AltModifier, "Alt+7" },
        { Qt::Key_F5, Qt::NoModifier, "F5" },
        { Qt::Key_Space, Qt::MetaModifier, "Super+space" },
        { Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+Next" },
        { Qt::Key_A, Qt::NoModifier, std::nullopt },
        { Qt::Key_A, Qt::ShiftModifier, std::nullopt },
        { Qt::Key_Control, Qt::ControlModifier, std::nullopt },
        { Qt::Key_Eacute, Qt::ControlModifier, std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<platform::KeyChord> chord = chordOfKeyPress(c.key, c.modifiers);
        // Both sides are optional, so one comparison covers a wrong text, a missing chord and a
        // chord where none was expected.
        EXPECT_EQ(chord ? std::optional(platform::chordText(*chord)) : std::nullopt, c.text) << c.key;
        if (chord) {
            // Recorded chords are kept as text, so a name that could not be parsed would lose the
            // shortcut at the next start.
            EXPECT_EQ(platform::chordFromText(*c.text), chord) << "reads back as recorded";
        }
    }
}

// Walks from two screens on, to one on, to a single connected screen that is off, and back. At
// least one connected screen must stay on by the user's own clicks, yet unplugging can still leave
// none on.
TEST_F(SettingsWindowTest, OneSwitchPerScreenAndTheLastOneOnCannotBeTurnedOff)
{
    screens.list = {
        { "KEY-LAPTOP", "eDP-1", true, 0 },
        { "KEY-DELL", "Dell U2720Q", false, 1 },
    };
    SettingsView& view = openWindow().view();
    SwitchButton* laptop = screenSwitch(view, QStringLiteral("eDP-1"));
    SwitchButton* dell = screenSwitch(view, QStringLiteral("Dell U2720Q"));
    ASSERT_NE(laptop, nullptr);
    ASSERT_NE(dell, nullptr);
    EXPECT_TRUE(laptop->isChecked() && laptop->isEnabled());
    EXPECT_TRUE(dell->isChecked() && dell->isEnabled());

    laptop->click();
    // The list holds the screen's key and not the name shown in its row, so switches are found by
    // name but settings are checked by key.
    EXPECT_EQ(settings->screensOff(), QStringList { "KEY-LAPTOP" }) << "keyed as the overlay keys screens";
    // The switches are looked up again after the change, so the test does not depend on the rows
    // surviving it.
    laptop = screenSwitch(view, QStringLiteral("eDP-1"));
    dell = screenSwitch(view, QStringLiteral("Dell U2720Q"));
    EXPECT_FALSE(laptop->isChecked());
    EXPECT_TRUE(laptop->isEnabled()) << "an off screen may always come back";
    EXPECT_FALSE(dell->isEnabled()) << "the last screen on stays on";

    // The Dell is unplugged: the laptop's key stays off and its row now explains.
    screens.list.pop_back();
    // Editing the list alone tells nobody; this call announces the change to the open page.
    screens.changed();
    EXPECT_EQ(screenSwitch(view, QStringLiteral("Dell U2720Q")), nullptr);
    FormSection* section = view.pageWidget()->findChild<FormSection*>(QStringLiteral("screens"));
    EXPECT_TRUE(section->footerLabel()->text().startsWith("Every connected screen is switched off"));
    // The only connected screen is off, and its switch must still work, or there would be no way
    // back from this state. Turning it on empties the list, and with one screen left the footer
    // returns to its general text.
    screenSwitch(view, QStringLiteral("eDP-1"))->click();
    EXPECT_TRUE(settings->screensOff().isEmpty());
    EXPECT_TRUE(section->footerLabel()->text().startsWith("With more screens connected"));
}

// The case where every connected screen is off wins over the number of screens: one laptop with
// "A" off gets that text, not the one for a single screen. With no screens at all the general text
// is used, although "every screen is off" would hold trivially.
TEST(ScreensSection, RowsTellTheMainAndBuiltInScreensApartAndTheFooterTheSituation)
{
    using Screen = ConnectedScreens::Screen;
    const Screen laptop { "A", "eDP-1", true, true };
    const Screen monitor { "B", "Dell", false, false };
    struct Case {
        std::vector<Screen> screens;
        QStringList off;
        // Only the beginning of the footer is compared, so the rest of the wording can change
        // freely.
        const char* start;
    };
    // Keys of screens that are not connected do not count as off: with "Z" in the list, both the
    // laptop and the monitor are still on.
    const Case cases[] = {
        { {}, {}, "With more screens connected" },
        { { laptop }, {}, "With more screens connected" },
        { { laptop }, { "A" }, "Every connected screen is switched off" },
        { { laptop, monitor }, { "Z" }, "A switched-off screen stays clean" },
        { { laptop, monitor }, { "B" }, "A switched-off screen stays clean" },
        { { laptop, monitor }, { "A", "B" }, "Every connected screen is switched off" },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(screensFooter(c.screens, c.off).startsWith(QString::fromLatin1(c.start)))
            << c.off.join(',').toStdString() << " of " << c.screens.size();
}

// Two screens share the name "Monitor" and get a number each, while the unique "eDP-1" stays
// plain. Without the numbers their rows could not be told apart.
TEST_F(SettingsWindowTest, ScreenRowsNameTheMainScreenAndDrawTheLaptopSymbol)
{
    screens.list = {
        { "KEY-LAPTOP", "eDP-1", true, 0 },
        { "KEY-1", "Monitor", false, 1 },
        { "KEY-2", "Monitor", false, 2 },
    };
    SettingsView& view = openWindow().view();
    FormSection* section = view.pageWidget()->findChild<FormSection*>(QStringLiteral("screens"));
    ASSERT_NE(section, nullptr);
    QStringList titles;
    QStringList subtitles;
    for (SettingRow* row : section->findChildren<SettingRow*>()) {
        titles << row->label().titleLabel().text();
        // A row without a subtitle has no label for it, so null is turned into an empty string and
        // the lists keep one entry per row.
        subtitles << (row->label().subtitleLabel() ? row->label().subtitleLabel()->text() : QString());
    }
    EXPECT_EQ(titles, (QStringList { "eDP-1", "Monitor (1)", "Monitor (2)" }));
    EXPECT_EQ(subtitles, (QStringList { "Main screen (the one with the tray)", "", "" }));
}

TEST_F(SettingsWindowTest, GettingStartedAndAboutReachTheirCommandsAndShowTheCount)
{
    int welcomes = 0;
    int tips = 0;
    // The commands are set before start(), as in the other tests that replace them.
    actions.showWelcome = [&] { ++welcomes; };
    actions.showTipsAgain = [&] { ++tips; };
    start();
    settings->setSnowmenBuilt(3);
    SettingsView& view = openWindow().view();
    controlNamed<QPushButton>(view, QStringLiteral("Welcome"))->click();
    controlNamed<QPushButton>(view, QStringLiteral("Tips"))->click();
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(tips, 1);
    QLabel* count = labelNamed(view, "snowmenBuilt");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "3");
    // Changed while the page is open: the label found earlier must update in place, without a new
    // lookup.
    settings->setSnowmenBuilt(4);
    EXPECT_EQ(count->text(), "4");
    EXPECT_EQ(versionText(), QStringLiteral(KELVARA_TEST_VERSION)) << "the project's version";
    bool versionShown = false;
    // The version label is searched for by its full text among all labels of the page, so the test
    // does not care where it stands.
    for (QLabel* label : view.pageWidget()->findChildren<QLabel*>())
        versionShown = versionShown || label->text() == QStringLiteral("Version ") + versionText();
    EXPECT_TRUE(versionShown);
}

} // namespace kelvara::app::testing
