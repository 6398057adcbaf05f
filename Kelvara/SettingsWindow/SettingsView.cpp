/*
 * Sets the sidebar beside a scrolling detail area and serves the page shown there. Control starts
 * at the navigation: its signal makes showPage build a new form, and the builder calls back into
 * this view for the models and the restore row. Forms come and go, so what must outlast one page,
 * such as the screen list, is kept here.
 */
#include "Kelvara/SettingsWindow/SettingsView.hpp"

#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ShowEffectPill.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/SettingsWindow/SettingsPages.hpp"
#include "Kelvara/SettingsWindow/SettingsSidebar.hpp"
#include "Kelvara/State/Screens.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Scheduler.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

#include <utility>

namespace kelvara::app {

SettingsView::SettingsView(SettingsModels models, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , models_(std::move(models))
{
    setObjectName(QStringLiteral("settingsView"));
    setChildrenCollapsible(false);
    setHandleWidth(1);
    sidebar_ = new SettingsSidebar(models_.navigation, this);
    sidebar_->setMinimumWidth(190);
    sidebar_->setMaximumWidth(240);
    detail_ = new QScrollArea(this);
    detail_->setWidgetResizable(true);
    detail_->setFrameShape(QFrame::NoFrame);
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form's cards are the base colour; the page around them is the window's.
    detail_->setBackgroundRole(QPalette::Window);
    detail_->viewport()->setBackgroundRole(QPalette::Window);
    addWidget(sidebar_);
    addWidget(detail_);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({ 200, 660 });

    connect(&models_.navigation, &SettingsNavigation::pageChanged, this, &SettingsView::showPage);
    // Has to come after detail_ is set up, since showPage works on it; the connection covers later
    // changes only.
    showPage(models_.navigation.page());
}

// Defined here, where ConnectedScreens is a complete type: unique_ptr needs that to delete it, and
// the header only declares the class.
SettingsView::~SettingsView() = default;

ConnectedScreens& SettingsView::connectedScreens()
{
    if (!connectedScreens_)
        connectedScreens_ = std::make_unique<ConnectedScreens>(models_.screens);
    return *connectedScreens_;
}

QWidget* SettingsView::pageWidget() const
{
    return detail_->widget();
}

void SettingsView::showPage(SettingsPage page)
{
    // The old page goes with all its view state.
    QWidget* old = detail_->takeWidget();
    // setWidget would delete the former form at once. Taking it out and deleting it later lets a
    // control on it finish the signal that led here. The first call finds none.
    if (old)
        old->deleteLater();
    detail_->setWidget(buildSettingsPage(page, *this));
    emit pageShown(page);
}

void SettingsView::addRestoreSection(FormPage& form, SettingsPage page)
{
    FormSection* section = form.addSection();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* button = new QPushButton(QStringLiteral("Restore Defaults"), row);
    button->setObjectName(QStringLiteral("restoreDefaults"));
    button->setFont(textFont(TextStyle::body));
    button->setToolTip(QStringLiteral("Put this page's settings back to how they started"));
    layout->addWidget(button);
    // The page is captured by value, so the button resets the page it was built for.
    connect(button, &QPushButton::clicked, this, [this, page] { models_.settings.restoreDefaults(page); });
    section->addRow(row);
}

ShowEffectPill* SettingsView::effectPill(WeatherEffect effect, bool hidden)
{
    if (hidden)
        return nullptr;
    return new ShowEffectPill(effect, models_.settings);
}

void SettingsView::runEffectAction(std::optional<WeatherEffect> effect, std::function<void()> action)
{
    Settings& settings = models_.settings;
    bool changed = false;
    // With snow on and rain asked for, the effect changes and the action waits; with rain already
    // on, it runs at once. From off it waits in any case, even when the effect stays the same.
    if (settings.isOn()) {
        if (effect) {
            changed = settings.effect() != *effect;
            settings.setEffect(*effect);
        }
    } else {
        changed = true;
        // Set before the weather goes on, so that it starts with the right effect.
        if (effect)
            settings.setEffect(*effect);
    }
    if (!settings.isOn())
        settings.setIsOn(true);
    if (!action)
        return;
    // A delayed action may run after the page that asked for it has gone, so what it captures has
    // to last that long.
    if (changed)
        models_.scheduler.startOneShot(effectActionDelay, std::move(action));
    else
        action();
}

} // namespace kelvara::app
