/*
 * Builds the two settings rows for updates and turns the updater's state into their wording.
 * Clicks go straight to the updater; its stateChanged signal, or the minute timer, brings control
 * back to refresh(), which rewrites both rows from the updater's current values. The updater is
 * held by reference, so it must outlive the section.
 */
#include "Kelvara/Updates/UpdatesSection.hpp"

#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Updates/Updater.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvara::app {

// Rounds down within each unit. The free functions here borrow the tr() of UpdatesSection, so
// their strings share that class's translation context.
QString relativeTime(const QDateTime& then, const QDateTime& now)
{
    const qint64 seconds = then.secsTo(now);
    // A clock set back makes the difference negative, which also lands here.
    if (seconds < 60)
        return UpdatesSection::tr("just now");
    const auto count
        = [](qint64 n, const QString& one, const QString& many) { return n == 1 ? one : many.arg(n); };
    // Whole division: 119 seconds give 1 minute and 3599 give 59.
    if (seconds < 3600)
        return count(seconds / 60, UpdatesSection::tr("1 minute ago"), UpdatesSection::tr("%1 minutes ago"));
    if (seconds < 86400)
        return count(seconds / 3600, UpdatesSection::tr("1 hour ago"), UpdatesSection::tr("%1 hours ago"));
    // From 24 hours on, local calendar days count instead of hours: Monday 23:00 to Wednesday
    // 01:00 is 26 hours but reads "2 days ago".
    const qint64 days = then.toLocalTime().date().daysTo(now.toLocalTime().date());
    // On the day the clocks go back, 24 hours can pass within one date, so 0 counts as yesterday
    // too.
    if (days <= 1)
        return UpdatesSection::tr("yesterday");
    return UpdatesSection::tr("%1 days ago").arg(days);
}

QString switchSubtitle(const Updater& updater)
{
    // A status other than running decides the text alone, before the switch or a waiting version
    // is looked at.
    switch (updater.status()) {
    case UpdateStatus::notInApplications:
        return UpdatesSection::tr("Once Kelvara is in your Applications folder");
    case UpdateStatus::testBuild:
        return UpdatesSection::tr("Off in test builds");
    case UpdateStatus::managedBySystem:
        return UpdatesSection::tr("Your system's software updates keep Kelvara current");
    case UpdateStatus::failed:
        return UpdatesSection::tr("Not available right now");
    case UpdateStatus::running:
        break;
    }
    // An off switch wins over a waiting version here; the button still offers that version.
    if (!updater.installsAutomatically())
        return UpdatesSection::tr("Off: use Check for Updates… to look for a new version");
    // An update goes in only at a quiet moment, never at a restart: this copy swaps no folder on quit.
    if (!updater.waitingVersion())
        return UpdatesSection::tr("Quietly, while your computer is locked or asleep. Nothing to click");
    return UpdatesSection::tr("Version %1 is ready and goes in the next time your computer is locked")
        .arg(*updater.waitingVersion());
}

QString versionSubtitle(const Updater& updater, const QDateTime& now)
{
    if (updater.status() != UpdateStatus::running)
        return UpdatesSection::tr("The version on this computer");
    if (!updater.lastChecked())
        return UpdatesSection::tr("Not checked yet");
    return UpdatesSection::tr("Last checked %1").arg(relativeTime(*updater.lastChecked(), now));
}

UpdatesSection::UpdatesSection(Updater& updater, QWidget* parent)
    : QWidget(parent)
    , updater_(updater)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(tr("Updates"), std::nullopt, this);
    layout->addWidget(section);

    switch_ = new SwitchButton;
    auto* switchLabel = new SettingLabel(tr("Install updates automatically"), QString(),
        QStringLiteral("arrow.down.circle.fill"), namedColour(NamedColour::blue));
    switchSubtitle_ = switchLabel->subtitleLabel();
    section->addRow(new SettingRow(switchLabel, switch_));

    button_ = new QPushButton;
    auto* versionLabel = new SettingLabel(tr("Kelvara %1").arg(updater_.versionText()), QString(),
        QStringLiteral("arrow.triangle.2.circlepath"), namedColour(NamedColour::teal));
    versionTitle_ = &versionLabel->titleLabel();
    versionSubtitle_ = versionLabel->subtitleLabel();
    section->addRow(new SettingRow(versionLabel, button_));
    button_->setAccessibleName(QString()); // the button reads as what it does

    // clicked fires for the user's action and not for setChecked(), so refresh() can set the
    // switch without writing the setting back.
    connect(
        switch_, &QAbstractButton::clicked, this, [this](bool on) { updater_.setInstallsAutomatically(on); });
    // The choice is made at the click, by the same test that names the button in refresh().
    connect(button_, &QPushButton::clicked, this, [this] {
        if (updater_.waitingVersion())
            updater_.restartToUpdate();
        else
            updater_.checkByHand();
    });
    connect(&updater_, &Updater::stateChanged, this, &UpdatesSection::refresh);
    // "Last checked" ages while the page is open.
    auto* ticker = new QTimer(this);
    connect(ticker, &QTimer::timeout, this, &UpdatesSection::refresh);
    ticker->start(60'000);
    refresh();
}

void UpdatesSection::refresh()
{
    switch_->setChecked(updater_.installsAutomatically());
    switch_->setEnabled(updater_.status() == UpdateStatus::running);
    switchSubtitle_->setText(switchSubtitle(updater_));
    versionTitle_->setText(tr("Kelvara %1").arg(updater_.versionText()));
    versionSubtitle_->setText(versionSubtitle(updater_, QDateTime::currentDateTimeUtc()));
    if (updater_.waitingVersion()) {
        button_->setText(tr("Restart to Update"));
        // An earlier refresh may have left the button disabled while no check was possible.
        button_->setEnabled(true);
    } else {
        button_->setText(tr("Check for Updates…"));
        // Only a running updater can grey the button out, through canCheck(); in the other states
        // a press still reaches checkByHand().
        button_->setEnabled(updater_.status() != UpdateStatus::running || updater_.canCheck());
    }
}

} // namespace kelvara::app
