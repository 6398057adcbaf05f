/*
 * Shows one switch row per connected screen and keeps the rows in step with two sources, the
 * connected screens and the stored list of screens that are off. A click only writes to the
 * settings. Rows are not patched in place: a signal from either source clears and refills the
 * section, footer included, so both always describe the same two lists.
 */
#include "Kelvara/SettingsWindow/ScreensSection.hpp"

#include "Engine/Rules/ScreenChoice.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QLabel>

#include <algorithm>
#include <set>
#include <string>

namespace kelvara::app {

namespace {

std::vector<std::string> connectedKeys(const std::vector<ConnectedScreens::Screen>& screens)
{
    std::vector<std::string> keys;
    keys.reserve(screens.size());
    for (const ConnectedScreens::Screen& screen : screens)
        keys.push_back(screen.id.toStdString());
    return keys;
}

std::set<std::string> offKeys(const QStringList& off)
{
    std::set<std::string> keys;
    for (const QString& key : off)
        keys.insert(key.toStdString());
    return keys;
}

void fillRows(FormSection& section, Settings& settings, ConnectedScreens& connected)
{
    section.clearRows();
    const std::vector<ConnectedScreens::Screen>& screens = connected.screens();
    const std::vector<std::string> keys = connectedKeys(screens);
    const QStringList off = settings.screensOff();
    const std::set<std::string> offSet = offKeys(off);
    for (const ConnectedScreens::Screen& screen : screens) {
        auto* control = new SwitchButton;
        control->setChecked(!off.contains(screen.id));
        // The rule gets all connected keys and the whole off set, so one switch's state depends on
        // the other screens; this is why a change to a single screen rebuilds every row.
        control->setEnabled(ScreenChoice::canTurnOff(screen.id.toStdString(), keys, offSet));
        // The click handler needs its own copy of the key, since screen refers into a list that
        // may change before the click comes.
        const QString id = screen.id;
        QObject::connect(control, &SwitchButton::clicked, &settings,
            [&settings, id](bool checked) { settings.setScreen(id, checked); });
        const std::optional<QString> subtitle = screen.isMain
            ? std::optional(QStringLiteral("Main screen (the one with the tray)"))
            : std::nullopt;
        auto* row = new SettingRow(screen.name, subtitle,
            screen.isBuiltIn ? QStringLiteral("laptopcomputer") : QStringLiteral("display"),
            namedColour(NamedColour::blue), control);
        row->setObjectName(QStringLiteral("screen-") + screen.id);
        section.addRow(row);
    }
    section.footerLabel()->setText(screensFooter(screens, off));
}

} // namespace

QString screensFooter(const std::vector<ConnectedScreens::Screen>& screens, const QStringList& off)
{
    // all_of is true for an empty range, so without the first test having no screens would count
    // as all of them being off. A single screen that is off gets the warning; a single one that is
    // on falls through to the next text.
    const bool allOff = !screens.empty()
        && std::all_of(screens.begin(), screens.end(),
            [&off](const ConnectedScreens::Screen& screen) { return off.contains(screen.id); });
    if (allOff)
        return QStringLiteral("Every connected screen is switched off, so weather shows on them anyway. "
                              "Switch one on, or connect a screen that is on.");
    if (screens.size() < 2)
        return QStringLiteral("With more screens connected, you can pick which of them show weather.");
    return QStringLiteral("A switched-off screen stays clean: no weather and no work there. Its snowmen and "
                          "trees wait for it. At least one screen stays on; to stop everything, use the "
                          "on/off switch at the top.");
}

void addScreensSection(FormPage& form, Settings& settings, ConnectedScreens& screens)
{
    FormSection* section = form.addSection(QStringLiteral("Screens"), QString());
    section->setObjectName(QStringLiteral("screens"));
    auto refill = [section, &settings, &screens] { fillRows(*section, settings, screens); };
    // The signals below announce later changes only; the rows for the present state come from this
    // call.
    refill();
    // With the section as context object, Qt drops both connections when it is destroyed, so
    // refill never touches a dead section.
    QObject::connect(&screens, &ConnectedScreens::screensChanged, section, refill);
    QObject::connect(&settings, &Settings::screensOffChanged, section, refill);
}

} // namespace kelvara::app
