/*
 * Shows the offer to move Kelvara into Applications and carries the user through asking, working
 * and, after a failure, moving by hand. The mode steers everything: startMove takes it from asking
 * to working, showFailure from working to manual, and closing and the Return key look at it to
 * decide what they do. The move itself is a command handed in by the owner, which reports back
 * through a callback. Both pages are built up front in the same layout, and only one is visible at
 * a time.
 */
#include "Kelvara/Updates/MoveWindow.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/MovePicture.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Updates/AppFolder.hpp"
#include "Kelvara/Updates/UpdateWindow.hpp"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace kelvara::app {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format, and a failure message with
// "<" in a path could be read as markup.
QLabel* wrapped(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryText(palette));
    label->setPalette(palette);
    return label;
}

// The program's icon going into the folder, in one picture whose arrow follows the swing.
QLabel* movePictureLabel(int size, const MoveArrowSwing& swing, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The frames are shared with the lambda below, so they live as long as its connection does.
    // The label is the connection's context object and the swing its sender; when either is
    // destroyed the connection ends, which keeps the captured pointer and reference from being
    // used afterwards.
    auto frames = std::make_shared<MovePictureFrames>(
        size, MovePictureGround::light, secondaryText(parent->palette()));
    label->setPixmap(frames->at(swing.nudge()));
    QObject::connect(&swing, &MoveArrowSwing::changed, label,
        [label, frames, &swing] { label->setPixmap(frames->at(swing.nudge())); });
    label->setAccessibleName(MoveWindow::tr("Kelvara going into the Applications folder"));
    return label;
}

} // namespace

// The swing is created in the initializer list because the picture label, built first in the body,
// already reads its position. Widgets made here get a parent and are deleted with the window.
MoveWindow::MoveWindow(MoveCommand move, std::function<void()> notNow, std::function<void()> quit,
    const platform::MotionPreference* motion, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , onMove_(std::move(move))
    , onNotNow_(std::move(notNow))
    , onQuit_(std::move(quit))
    , swing_(new MoveArrowSwing(motion, this))
{
    setWindowTitle(tr("Kelvara"));
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 36, 28, 28);
    layout->setSpacing(16);
    layout->addWidget(movePictureLabel(76, *swing_, this), 0, Qt::AlignHCenter);
    title_ = new QLabel(tr("Let's put Kelvara in Applications"), this);
    title_->setFont(pixelFont(17, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);

    asking_ = new QWidget(this);
    auto* askingLayout = new QVBoxLayout(asking_);
    askingLayout->setContentsMargins(0, 0, 0, 0);
    askingLayout->setSpacing(16);
    // Updates are promised only by a build that looks for them.
    askingLayout->addWidget(wrapped(buildFacts().feedUrl.isEmpty()
            ? tr("Right now Kelvara is running from your download. In Applications "
                 "it keeps working after you delete the download and can open "
                 "when your computer starts.")
            : tr("Right now Kelvara is running from your download. In Applications "
                 "it keeps working after you delete the download, can open when "
                 "your computer starts, and can update itself."),
        asking_));
    move_ = prominentButton(tr("Move to Applications"), QString(), asking_);
    askingLayout->addWidget(move_);
    layout->addWidget(asking_);

    // The manual page is built now but hidden below, and a hidden widget takes no room in the
    // layout. Its failure label stays empty until showFailure fills it.
    manual_ = new QWidget(this);
    auto* manualLayout = new QVBoxLayout(manual_);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    manualLayout->setSpacing(10);
    failure_ = wrapped({}, manual_, Qt::AlignLeft);
    manualLayout->addWidget(failure_);
    const QStringList steps { tr("Find the Kelvara folder you downloaded (in Downloads)."),
        tr("Move it into the Applications folder in your home folder."),
        tr("Quit this one, then open Kelvara from Applications. That's it!") };
    for (int i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* badge = new QLabel(QString::number(i + 1), manual_);
        badge->setFixedSize(20, 20);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(pixelFont(10, QFont::Bold));
        // The radius of 10 is half the badge's fixed side of 20, which turns the square into a
        // circle. Changing one means changing the other.
        badge->setStyleSheet(
            QStringLiteral("background: palette(highlight); color: white; border-radius: 10px;"));
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* text = new QLabel(steps[i], manual_);
        text->setWordWrap(true);
        text->setFont(pixelFont(13));
        row->addWidget(text, 1);
        manualLayout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* open = new QPushButton(tr("Open Applications"), manual_);
    auto* quitButton = new QPushButton(tr("Quit"), manual_);
    buttons->addWidget(open);
    buttons->addWidget(quitButton);
    buttons->addStretch();
    manualLayout->addLayout(buttons);
    manual_->hide();
    layout->addWidget(manual_);

    auto* notNowButton = new QPushButton(tr("Not now"), this);
    showAsLink(*notNowButton);
    notNowButton->setToolTip(tr("Kelvara runs from here this time and asks again next time"));
    layout->addWidget(notNowButton, 0, Qt::AlignHCenter);

    connect(move_, &QPushButton::clicked, this, &MoveWindow::startMove);
    connect(notNowButton, &QPushButton::clicked, this, &QWidget::close);
    connect(open, &QPushButton::clicked, this,
        [] { openApplicationsFolder(QDir::homePath() + QStringLiteral("/Applications")); });
    connect(quitButton, &QPushButton::clicked, this, [this] {
        // This has to come before onQuit_: quitting may close the window, and closeEvent would
        // then still find the callback and report "Not now".
        onNotNow_ = {}; // quitting is no "not now"
        if (onQuit_)
            onQuit_();
    });
    // Return moves while asking and quits once the manual steps show.
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        // While the move is working neither branch applies, so the key does nothing. In manual
        // mode it goes through the button's click, so that the "Not now" callback is dropped in
        // the same way.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this, quitButton] {
            if (mode_ == Mode::asking)
                startMove();
            else if (mode_ == Mode::manual)
                quitButton->click();
        });
    }
}

QString MoveWindow::title() const
{
    return title_->text();
}

void MoveWindow::startMove()
{
    // The button, both shortcuts and outside callers all arrive here, so this test keeps a second
    // move from starting while one is running or after one has failed.
    if (mode_ != Mode::asking)
        return;
    mode_ = Mode::working;
    move_->setText(tr("Moving…"));
    move_->setEnabled(false);
    // On the next turn, so that "Moving…" is drawn first.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self || !self->onMove_)
            return;
        self->onMove_([self](MoveOutcome outcome) {
            if (self && outcome.failure)
                self->showFailure(*outcome.failure);
        });
    });
}

void MoveWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The swing runs only while the window can be seen: hideEvent stops it, and showing the window
    // again starts it anew.
    swing_->start();
}

void MoveWindow::hideEvent(QHideEvent* event)
{
    swing_->stop();
    QWidget::hideEvent(event);
}

// Closing the window is "Not now", except while the move runs.
void MoveWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, so a failure that arrives later still has a place
    // to be shown.
    if (mode_ == Mode::working) {
        event->ignore();
        return;
    }
    event->accept();
    // The callback is taken out of the member before it runs, so it is called at most once, even
    // if it closes the window again or the window is shown and closed a second time.
    if (auto notNow = std::exchange(onNotNow_, {}))
        notNow();
}

void MoveWindow::showFailure(const QString& message)
{
    // Leaving working mode makes the window closable again and gives Return its quitting role,
    // while startMove keeps refusing because the mode is not asking.
    mode_ = Mode::manual;
    title_->setText(tr("One small step for you"));
    failure_->setText(message);
    asking_->hide();
    manual_->show();
    // The manual page differs in height from the one it replaces, so the window is fitted anew;
    // its width stays fixed at 420.
    adjustSize();
}

void MoveWindow::openApplicationsFolder(const QString& applications)
{
    // The folder may not exist before the first program is put there, and the file manager needs
    // something to open.
    QDir().mkpath(applications);
    QDesktopServices::openUrl(QUrl::fromLocalFile(applications));
}

} // namespace kelvara::app
