/*
 * Builds the General page one section at a time. addGeneralSections first refreshes the login
 * status, then calls one helper per section in the order they are added to the form. Controls for
 * stored settings are bound to a SettingKey, so the page keeps no copy of their values. The login
 * switch has no such key: it is drawn from LoginItem and redrawn on that object's signals. The
 * settings and models are held by reference in the connections made here, so they must outlive the
 * page's widgets.
 */
#include "Kelvara/SettingsWindow/GeneralPage.hpp"

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/Kit/WhenShown.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/SettingsWindow/ScreensSection.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Kelvara/SettingsWindow/SettingsView.hpp"
#include "Kelvara/SettingsWindow/ShortcutRecorder.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Updates/UpdatesSection.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef KELVARA_VERSION
// Keeps the file compiling when the build passes no version. A definition from the build must be a
// quoted string literal, because versionText puts it inside QStringLiteral.
#define KELVARA_VERSION ""
#endif

namespace kelvara::app {

namespace {

using C = NamedColour;

// Each entry shows the effect's title but carries its raw value as item data, so a title can be
// reworded without altering that value. The entries come from offeredEffects, in its order; an
// effect left out of that list cannot be picked here.
QComboBox* effectPicker(Settings& settings)
{
    auto* picker = new QComboBox;
    picker->setFont(textFont(TextStyle::body));
    // The symbols are drawn in the picker's own text colour, so they match the titles beside them.
    const QColor ink = picker->palette().color(QPalette::Text);
    for (WeatherEffect effect : offeredEffects)
        picker->addItem(SymbolIcon::icon(pageSymbol(pageForEffect(effect)), ink), effectTitle(effect),
            modelText(rawValue(effect)));
    // Bound only once the entries exist, because a combo box cannot select an entry it does not
    // have yet.
    bindComboBox(*picker, settings, SettingKey::effect);
    return picker;
}

// Offers the three amounts of snow over windows and is greyed out while behindWindows is on. The
// picker is the owner of that rule, so the rule ends with the picker, while the settings are
// captured by reference and have to live longer.
QComboBox* snowOverWindowsPicker(Settings& settings)
{
    auto* picker = new QComboBox;
    picker->setFont(textFont(TextStyle::body));
    const struct {
        const char* title;
        SnowOverWindows value;
    } items[] = {
        { "None", SnowOverWindows::none },
        { "Light", SnowOverWindows::light },
        { "Full", SnowOverWindows::full },
    };
    // The stored number is widened to qlonglong, so all three entries carry the same variant type
    // whatever the enum's underlying type is.
    for (const auto& item : items)
        picker->addItem(
            QString::fromLatin1(item.title), QVariant::fromValue<qlonglong>(storedValue(item.value)));
    bindComboBox(*picker, settings, SettingKey::snowOverWindows);
    // The choice is kept while it does not apply, and comes back with it.
    followSettings(*picker, settings, { SettingKey::behindWindows },
        [picker, &settings] { picker->setEnabled(!settings.behindWindows()); });
    return picker;
}

// The master switch is an ordinary bound switch row. The effect needs a combo box, which
// SwitchSpec cannot describe, so its row is put together by hand.
void addOnAndEffect(FormPage& form, Settings& settings)
{
    FormSection* section = form.addSection();
    addSwitchRow(*section, settings,
        { SettingKey::isOn, QStringLiteral("Kelvara is on"),
            QStringLiteral("Switch everything off without quitting"), QStringLiteral("power"), C::green });
    section->addRow(
        new SettingRow(QStringLiteral("Effect"), QStringLiteral("What falls or flies across your screen"),
            QStringLiteral("sparkles"), namedColour(C::purple), effectPicker(settings)));
}

// Open at login shows the session's status, not the user's wish: after a failed change it shows what
// the status has become, with the reason in red beneath.
void addStartup(FormPage& form, SettingsView& view)
{
    // A reference into the view's models. The connections below capture it, so a LoginItem must
    // not be replaced while the page exists.
    LoginItem& loginItem = view.models().loginItem;
    FormSection* section = form.addSection(QStringLiteral("Startup"));
    addShortcutRow(*section, view.models().shortcuts, AppShortcuts::toggleKelvara,
        QStringLiteral("On/off hotkey"), QStringLiteral("Turn Kelvara on or off from any app"));

    // Made by hand instead of with addSwitchRow, which would bind it to a SettingKey; here
    // LoginItem holds the state.
    auto* login = new SwitchButton;
    login->setObjectName(QStringLiteral("openAtLogin"));
    section->addRow(
        new SettingRow(QStringLiteral("Open at login"), QStringLiteral("Start Kelvara when you log in"),
            QStringLiteral("person.crop.circle.badge.checkmark"), namedColour(C::gray), login));
    // Starts hidden because it has no message yet; the lambda below fills it and shows or hides
    // it.
    QLabel* error = errorLine();
    error->setObjectName(QStringLiteral("loginError"));
    section->addRow(error);

    // Redraws the switch and the error together, so that they cannot describe two different
    // moments. A pending login item counts as on.
    auto show = [login, error, &loginItem] {
        login->setChecked(loginItem.isOnOrPending());
        showError(*error, loginItem.errorMessage());
    };
    // The signals tell of later changes only, so the first state has to be drawn here.
    show();
    QObject::connect(&loginItem, &LoginItem::statusChanged, login, show);
    QObject::connect(&loginItem, &LoginItem::errorMessageChanged, login, show);
    // Listens to clicked, which Qt raises for a user's press and not for setChecked, so the redraw
    // in show does not come back as a new request. Example: the item is off, the user presses the
    // switch and it flips to on, setEnabled(true) fails and the status stays off; show then sets
    // the switch back to off and displays the message.
    QObject::connect(login, &SwitchButton::clicked, &loginItem, [&loginItem, show](bool on) {
        loginItem.setEnabled(on);
        show(); // an unchanged status sends no signal, yet the switch must go back
    });
}

// Adds two sections, each from a small table plus, in the second, one row made by hand. dockText
// is given two wordings, the first mentioning the dock and the second not, so a change to one
// usually needs the same change in the other.
void addScreenRules(FormPage& form, Settings& settings)
{
    FormSection* screen = form.addSection(QStringLiteral("Screen"));
    const SwitchSpec screenRows[] = {
        { SettingKey::hideOverFullScreen, QStringLiteral("Hide over full-screen apps"),
            QStringLiteral("Stays out of the way of videos, games and presentations"),
            QStringLiteral("arrow.up.left.and.arrow.down.right"), C::blue },
        { SettingKey::fairyLights, QStringLiteral("Fairy lights"),
            dockText(QStringLiteral("Twinkling lights along window tops and the dock"),
                QStringLiteral("Twinkling lights along window tops")),
            QStringLiteral("lightbulb.fill"), C::orange },
    };
    for (const SwitchSpec& spec : screenRows)
        addSwitchRow(*screen, settings, spec);

    FormSection* around = form.addSection(QStringLiteral("Around windows"),
        QStringLiteral("Snow stays out of your way inside windows and dialogs. The wallpaper keeps its full "
                       "snowfall, and rain, petals and leaves follow the same rule."));
    // This picker is greyed out by the behindWindows switch, the first entry of the table just
    // below.
    around->addRow(new SettingRow(QStringLiteral("Snow over windows"),
        QStringLiteral("Over what you read and type: none, a few faint flakes, or all of it"),
        QStringLiteral("macwindow"), namedColour(C::indigo), snowOverWindowsPicker(settings)));
    const SwitchSpec aroundRows[] = {
        { SettingKey::behindWindows, QStringLiteral("Behind windows"),
            dockText(
                QStringLiteral(
                    "Weather only over the wallpaper; window tops, the dock and snowballs work as always"),
                QStringLiteral("Weather only over the wallpaper; window tops and snowballs work as always")),
            QStringLiteral("square.stack.fill"), C::teal },
        { SettingKey::keepWindowsClear, QStringLiteral("Keep windows clear"),
            dockText(QStringLiteral("Snow melts on window tops and the dock instead of piling up; the bottom "
                                    "of the screen still fills"),
                QStringLiteral(
                    "Snow melts on window tops instead of piling up; the bottom of the screen still fills")),
            QStringLiteral("drop.fill"), C::blue },
    };
    for (const SwitchSpec& spec : aroundRows)
        addSwitchRow(*around, settings, spec);
}

// These rows only inform: the null last argument means that they have no control. Their texts make
// promises about frame rate, pausing and network use, so they must change when that behaviour
// does.
void addNotes(FormPage& form)
{
    FormSection* section = form.addSection(QStringLiteral("Battery & privacy"));
    section->addRow(new SettingRow(QStringLiteral("Light on your battery"),
        QStringLiteral("Slows to 30 frames a second on battery and in power saver mode, and pauses over "
                       "full-screen apps, the screen saver and sleep"),
        QStringLiteral("battery.100.bolt"), namedColour(C::green), nullptr));
    section->addRow(new SettingRow(QStringLiteral("Private by design"),
        QStringLiteral(
            "Never reads your screen, window titles or keystrokes. It goes online only to look for "
            "updates."),
        QStringLiteral("lock.fill"), namedColour(C::blue), nullptr));
}

// The text can be selected with the mouse, so a user can copy the version from the row.
QLabel* valueLabel(const QString& text)
{
    QLabel* label = secondaryLabel(text, textFont(TextStyle::body), false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The updater's own section, whole; without an updater the place tells the version alone.
void addUpdates(FormPage& form, Updater* updater)
{
    // The pointer may be null, but UpdatesSection takes a reference, so the test has to come
    // before the dereference.
    if (updater) {
        form.addWidget(new UpdatesSection(*updater));
        return;
    }
    FormSection* section = form.addSection(QStringLiteral("Updates"));
    // nullopt leaves the row without a subtitle.
    section->addRow(new SettingRow(QStringLiteral("Version"), std::nullopt,
        QStringLiteral("arrow.triangle.2.circlepath"), namedColour(C::blue), valueLabel(versionText())));
}

// The command is copied into the connection, so the button does not depend on the caller's object
// staying alive. An empty std::function would throw when called; the test makes a press do nothing
// instead.
QPushButton* commandButton(const QString& text, const std::function<void()>& command)
{
    auto* button = new QPushButton(text);
    button->setFont(textFont(TextStyle::body));
    QObject::connect(button, &QPushButton::clicked, button, [command] {
        if (command)
            command();
    });
    return button;
}

// The actions are read while the page is being built and each button keeps its own copy. They must
// therefore be filled in beforehand; assigning them later does not reach buttons that already
// exist.
void addGettingStarted(FormPage& form, const AppActions& actions)
{
    FormSection* section = form.addSection(QStringLiteral("Getting started"));
    section->addRow(new SettingRow(QStringLiteral("Welcome"),
        QStringLiteral("The first pages again: snow amount, open at login, a wallpaper"),
        QStringLiteral("hand.wave.fill"), namedColour(C::orange),
        commandButton(QStringLiteral("Show"), actions.showWelcome)));
    section->addRow(new SettingRow(QStringLiteral("Tips"),
        QStringLiteral("The little notes about snowballs, snowmen, the fox and the tray"),
        QStringLiteral("lightbulb.fill"), namedColour(C::yellow),
        commandButton(QStringLiteral("Show again"), actions.showTipsAgain)));
}

// Lays out the icon on the left with the name and version in a column beside it.
QWidget* aboutRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    layout->addWidget(new KelvaraIcon(48), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = plainLabel(QStringLiteral("Kelvara"));
    name->setFont(textFont(TextStyle::headline));
    column->addWidget(name);
    const QString version = QStringLiteral("Version ") + versionText();
    column->addWidget(secondaryLabel(version, textFont(TextStyle::body), false));
    // The two lines sit together at the icon's middle.
    column->insertStretch(0, 1);
    // Matches the stretch inserted above the two lines: with equal factors the spare height is
    // split evenly, which centres them.
    column->addStretch(1);
    layout->addLayout(column);
    // Takes up the spare width, so the icon and text stay at the left.
    layout->addStretch(1);
    // Gives the row one name for screen readers, holding both the program and its version: for a
    // version 1.2 it reads "Kelvara, Version 1.2".
    row->setAccessibleName(QStringLiteral("Kelvara, ") + version);
    return row;
}

// The snowmen count follows its setting, so it goes on changing while the page is open.
void addAbout(FormPage& form, Settings& settings)
{
    FormSection* section = form.addSection(QStringLiteral("About"));
    section->addRow(aboutRow());
    section->addRow(
        new SettingRow(QStringLiteral("Snowmen built"), QStringLiteral("By you, and by the snow itself"),
            QStringLiteral("figure.stand"), namedColour(C::cyan), snowmenBuiltText(settings)));
}

} // namespace

// An empty version would leave a bare label, so "?" takes its place and the About row then reads
// "Version ?". The Updates row, when there is no updater, shows the same text.
QString versionText()
{
    const QString version = QStringLiteral(KELVARA_VERSION);
    return version.isEmpty() ? QStringLiteral("?") : version;
}

// Expects a form that does not have these sections yet: each call adds a full set and makes new
// connections.
void addGeneralSections(FormPage& form, SettingsView& view)
{
    SettingsModels& models = view.models();
    // A status changed in the session's own settings (or by removing the autostart entry) shows each
    // time the page is shown, also when the window comes back.
    models.loginItem.refresh();
    // The refresh above runs before addStartup, so the switch is first drawn from a fresh status.
    // Later refreshes reach it through LoginItem's signals. The capture refers to the login item
    // itself, not to the local name models, which is gone once this function returns.
    whenShown(form, [&loginItem = models.loginItem] { loginItem.refresh(); });
    addOnAndEffect(form, models.settings);
    addStartup(form, view);
    addScreenRules(form, models.settings);
    addScreensSection(form, models.settings, view.connectedScreens());
    addNotes(form);
    addUpdates(form, models.updater);
    addGettingStarted(form, models.actions);
    addAbout(form, models.settings);
}

} // namespace kelvara::app
