#include "Kelvara/Updates/UpdatesSection.hpp"

#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Updates/WindowLook.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// A 26 px rounded tile in a named colour with a white glyph.
QLabel* iconTile(const QColor& colour, const QString& glyph, QWidget* parent)
{
    QPixmap picture(52, 52);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0, 0, 26, 26), 6, 6);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(15, QFont::Bold));
    painter.drawText(QRectF(0, 0, 26, 26), Qt::AlignCenter, glyph);
    painter.end();
    auto* tile = new QLabel(parent);
    tile->setPixmap(picture);
    tile->setFixedSize(26, 26);
    return tile;
}

// Title over a wrapped secondary subtitle.
QLabel* addLabel(QHBoxLayout* row, QWidget* parent, QLabel*& subtitle, const QString& title = {})
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* heading = new QLabel(title, parent);
    heading->setFont(pixelFont(13));
    heading->setTextFormat(Qt::PlainText);
    subtitle = new QLabel(parent);
    subtitle->setFont(pixelFont(11));
    subtitle->setWordWrap(true);
    subtitle->setTextFormat(Qt::PlainText);
    makeSecondary(*subtitle);
    column->addWidget(heading);
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    return heading;
}

} // namespace

QString relativeTime(const QDateTime& then, const QDateTime& now)
{
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60)
        return UpdatesSection::tr("just now");
    const auto count
        = [](qint64 n, const QString& one, const QString& many) { return n == 1 ? one : many.arg(n); };
    if (seconds < 3600)
        return count(seconds / 60, UpdatesSection::tr("1 minute ago"), UpdatesSection::tr("%1 minutes ago"));
    if (seconds < 86400)
        return count(seconds / 3600, UpdatesSection::tr("1 hour ago"), UpdatesSection::tr("%1 hours ago"));
    const qint64 days = then.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days <= 1)
        return UpdatesSection::tr("yesterday");
    return UpdatesSection::tr("%1 days ago").arg(days);
}

QString switchSubtitle(const Updater& updater)
{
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
    if (!updater.installsAutomatically())
        return UpdatesSection::tr("Off: use Check for Updates… to look for a new version");
    if (!updater.waitingVersion())
        return UpdatesSection::tr("Quietly, while your computer is locked or restarting. Nothing to click");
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
    layout->setSpacing(6);
    auto* header = new QLabel(tr("Updates"), this);
    header->setFont(pixelFont(11, QFont::DemiBold));
    layout->addWidget(header);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("updatesCard"));
    card->setStyleSheet(QStringLiteral("#updatesCard { background: palette(base); border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(8);
    layout->addWidget(card);

    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(iconTile(QColor(0x00, 0x7A, 0xFF), QStringLiteral("↓"), card), 0, Qt::AlignTop);
    addLabel(first, card, switchSubtitle_, tr("Install updates automatically"));
    switch_ = new QCheckBox(card);
    switch_->setAccessibleName(tr("Install updates automatically"));
    first->addWidget(switch_, 0, Qt::AlignVCenter);
    rows->addLayout(first);

    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    rows->addWidget(line);

    auto* second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(iconTile(QColor(0x30, 0xB0, 0xC7), QStringLiteral("↻"), card), 0, Qt::AlignTop);
    versionTitle_ = addLabel(second, card, versionSubtitle_);
    button_ = new QPushButton(card);
    second->addWidget(button_, 0, Qt::AlignVCenter);
    rows->addLayout(second);

    connect(
        switch_, &QAbstractButton::clicked, this, [this](bool on) { updater_.setInstallsAutomatically(on); });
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
        button_->setEnabled(true);
    } else {
        button_->setText(tr("Check for Updates…"));
        button_->setEnabled(updater_.status() != UpdateStatus::running || updater_.canCheck());
    }
}

} // namespace kelvara::app
