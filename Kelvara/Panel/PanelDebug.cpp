/*
 * Builds the debug box as a heading, a column of switches and a grid of buttons, driven by two
 * local tables. A table row pairs a title with pointers to DebugOptions members, so the same code
 * serves all rows. A switch and its option follow each other in both directions, while a button
 * raises a counter by one. The options object is one end of these connections, so Qt drops them
 * when it is destroyed and the captured reference is not used afterwards.
 */
#include "Kelvara/Panel/PanelDebug.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Panel/PanelBlocks.hpp"
#include "Kelvara/State/DebugOptions.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kelvara::app {

namespace {

constexpr int debugButtonHeight = 26;

// One switch line. `name` becomes the widget's object name, `title` is both the visible and the
// accessible text, and `changed` is the signal that tells the switch to read the option again.
struct DebugSwitch {
    const char* name;
    QString title;
    bool (DebugOptions::*read)() const;
    void (DebugOptions::*write)(bool);
    void (DebugOptions::*changed)();
};

// One request button. It has no change signal because the button shows no state; the count is read
// at the moment of the click, so a counter at 4 becomes 5 even if something else raised it before.
struct DebugRequest {
    const char* name;
    QString title;
    int (DebugOptions::*read)() const;
    void (DebugOptions::*write)(int);
};

QWidget* switchLine(DebugOptions& options, const DebugSwitch& spec, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = plainLabel(spec.title, line);
    title->setFont(textFont(TextStyle::callout));
    row->addWidget(title, 1);
    auto* toggle = new SwitchButton(ControlSize::small, line);
    toggle->setObjectName(QLatin1String(spec.name));
    toggle->setAccessibleName(spec.title);
    // Set before the connections are made, so showing the initial state does not write it back to
    // the option.
    toggle->setChecked((options.*spec.read)());
    // The member pointer is copied into the lambda because `spec` lives in a table that is gone
    // once buildDebugBox() returns.
    QObject::connect(toggle, &QAbstractButton::toggled, &options,
        [&options, write = spec.write](bool on) { (options.*write)(on); });
    // The way back, for changes made elsewhere. The two connections do not chase each other:
    // setChecked() with the state the switch already has emits no toggled().
    QObject::connect(&options, spec.changed, toggle,
        [toggle, &options, read = spec.read] { toggle->setChecked((options.*read)()); });
    row->addWidget(toggle);
    return line;
}

} // namespace

QWidget* buildDebugBox(DebugOptions& options, QWidget* parent)
{
    const DebugSwitch switches[] = {
        { "tintOverlay", QStringLiteral("Tint the overlay"), &DebugOptions::tintOverlay,
            &DebugOptions::setTintOverlay, &DebugOptions::tintOverlayChanged },
        { "showStats", QStringLiteral("Frame statistics"), &DebugOptions::showStats,
            &DebugOptions::setShowStats, &DebugOptions::showStatsChanged },
        { "showSurfaces", QStringLiteral("Snow surfaces"), &DebugOptions::showSurfaces,
            &DebugOptions::setShowSurfaces, &DebugOptions::showSurfacesChanged },
        { "showGrabZones", QStringLiteral("Grab zones"), &DebugOptions::showGrabZones,
            &DebugOptions::setShowGrabZones, &DebugOptions::showGrabZonesChanged },
        { "santaHat", QStringLiteral("Santa hats all year"), &DebugOptions::santaHat,
            &DebugOptions::setSantaHat, &DebugOptions::santaHatChanged },
        { "shortTimers", QStringLiteral("Short timers"), &DebugOptions::shortTimers,
            &DebugOptions::setShortTimers, &DebugOptions::shortTimersChanged },
    };
    const DebugRequest requests[] = {
        { "fillPiles", QStringLiteral("Fill piles"), &DebugOptions::fillPilesRequests,
            &DebugOptions::setFillPilesRequests },
        { "clearPiles", QStringLiteral("Clear piles"), &DebugOptions::clearPilesRequests,
            &DebugOptions::setClearPilesRequests },
        { "newYearShow", QStringLiteral("New Year show"), &DebugOptions::newYearShowRequests,
            &DebugOptions::setNewYearShowRequests },
        { "lightning", QStringLiteral("Lightning"), &DebugOptions::lightningRequests,
            &DebugOptions::setLightningRequests },
    };

    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("debugBox"));
    QFont heading = textFont(TextStyle::caption);
    heading.setWeight(QFont::DemiBold);
    box->rows().addWidget(secondaryLabel(QStringLiteral("Debug"), heading, false, box));
    for (const DebugSwitch& spec : switches)
        box->rows().addWidget(switchLine(options, spec, box));
    // Created without a parent; addLayout() below hands it to the box, which is already the parent
    // of the buttons.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    int index = 0;
    for (const DebugRequest& request : requests) {
        // The program's bordered button, at the panel's smaller size.
        QPushButton* button = borderedButton(request.title, box);
        button->setObjectName(QLatin1String(request.name));
        button->setFont(textFont(TextStyle::callout));
        button->setFixedHeight(debugButtonHeight);
        // A request is one more on its counter; the overlay acts once on each new value.
        QObject::connect(
            button, &QPushButton::clicked, &options, [&options, read = request.read, write = request.write] {
                (options.*write)((options.*read)() + 1);
            });
        // Two buttons to a row, filled from left to right: the fourth one, index 3, lands in row
        // 1, column 1.
        buttons->addWidget(button, index / 2, index % 2);
        ++index;
    }
    box->rows().addLayout(buttons);
    return box;
}

} // namespace kelvara::app
