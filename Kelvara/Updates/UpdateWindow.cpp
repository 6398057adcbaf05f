/*
 * Shows the updater's state and passes the user's choices back to it. UpdateWindows listens to the
 * updater's signals, makes the one UpdateWindow when it is first needed and a fresh message box
 * for each notice. UpdateWindow holds no state of its own: refresh() rewrites its labels and
 * buttons from the updater, and a click calls the updater, whose next signal brings the change
 * back here. Closing works the same way round, so the window is hidden once the updater says it is
 * closed.
 */
#include "Kelvara/Updates/UpdateWindow.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Updates/Updater.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// Counts in steps of 1024 with one decimal: 1536 bytes read as 1.5 kB in an English locale.
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

void presentCentred(QWidget& window)
{
    // Sized first, because the centring uses the size. With 1920 by 1080 free at the origin and a
    // 420 by 300 frame, the corner lands at 750, 390.
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

UpdateWindow::UpdateWindow(Updater& updater, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , updater_(updater)
    , title_(new QLabel(this))
    , text_(new QLabel(this))
    , progress_(new QProgressBar(this))
    , primary_(new QPushButton(this))
    , secondary_(new QPushButton(this))
{
    setWindowTitle(tr("Kelvara Update"));
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(new KelvaraIcon(64, this), 0, Qt::AlignHCenter);
    title_->setFont(pixelFont(17, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    text_->setTextFormat(Qt::PlainText); // the notes are the feed's text, never markup
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(pixelFont(13));
    layout->addWidget(text_);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(secondary_);
    row->addWidget(primary_);
    layout->addLayout(row);

    for (const auto key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, primary_, &QPushButton::click);
    // The button's meaning follows the updater's state at the moment of the click. The default
    // branch serves both Cancel and OK, since closeWindow() stops a running download itself.
    connect(primary_, &QPushButton::clicked, this, [this] {
        switch (updater_.window()) {
        case Updater::Window::found:
            updater_.installFound();
            break;
        case Updater::Window::ready:
            updater_.restartToUpdate();
            break;
        default:
            updater_.closeWindow();
        }
    });
    connect(secondary_, &QPushButton::clicked, this, [this] { updater_.closeWindow(); });
    connect(&updater_, &Updater::windowChanged, this, &UpdateWindow::refresh);
    // The ready text follows the automatic-install switch.
    connect(&updater_, &Updater::stateChanged, this, &UpdateWindow::refresh);
    // A window made while windowChanged is being emitted isn't called for that emission, so it
    // fills itself here before it is shown.
    refresh();
}

QString UpdateWindow::title() const
{
    return title_->text();
}

QString UpdateWindow::text() const
{
    return text_->text();
}

QStringList UpdateWindow::buttons() const
{
    QStringList out;
    // isHidden() asks about the button itself, so one that refresh() has hidden is left out. The
    // order is that of the row on screen.
    for (const QPushButton* button : { secondary_, primary_ })
        if (!button->isHidden())
            out << button->text();
    return out;
}

void UpdateWindow::refresh()
{
    const auto& offer = updater_.offer();
    const QString version = offer ? offer->version : QString();
    // Back to the common layout first, so that no state inherits what the one before it hid or
    // showed.
    progress_->hide();
    secondary_->show();
    switch (updater_.window()) {
    // The last words stay in place while the window goes away.
    case Updater::Window::closed:
        return;
    case Updater::Window::found:
        title_->setText(tr("A new Kelvara is available"));
        // The notes are joined on after arg() has run, so a "%1" inside them stays as written.
        text_->setText(tr("Kelvara %1 is here. You have %2.").arg(version, updater_.runningCopy().version)
            + (offer && !offer->notes.isEmpty() ? QStringLiteral("\n\n") + offer->notes : QString()));
        primary_->setText(tr("Install Update"));
        secondary_->setText(tr("Later"));
        break;
    case Updater::Window::downloading:
        title_->setText(tr("Downloading Kelvara %1…").arg(version));
        text_->setText(tr("%1 of %2").arg(sizeText(updater_.received()), sizeText(offer ? offer->size : 0)));
        progress_->setRange(0, 1000);
        // Thousandths of the whole, multiplied before dividing to keep the fraction: 50 of 200 MB
        // gives 250. A size of zero is kept out of the division.
        progress_->setValue(offer && offer->size > 0 ? int(updater_.received() * 1000 / offer->size) : 0);
        progress_->show();
        primary_->setText(tr("Cancel"));
        secondary_->hide();
        break;
    case Updater::Window::ready:
        title_->setText(tr("Kelvara %1 is ready").arg(version));
        text_->setText(updater_.whenItGoesIn());
        primary_->setText(tr("Restart to Update"));
        secondary_->setText(tr("Later"));
        break;
    case Updater::Window::error:
        title_->setText(tr("Kelvara couldn't update"));
        text_->setText(updater_.errorText());
        primary_->setText(tr("OK"));
        secondary_->hide();
        break;
    }
    adjustSize();
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window is "Later" (or "Cancel" while downloading).
    if (updater_.window() != Updater::Window::closed)
        updater_.closeWindow();
    event->accept();
}

UpdateWindows::UpdateWindows(Updater& updater, QObject* parent)
    : QObject(parent)
    , updater_(updater)
{
    connect(&updater_, &Updater::windowChanged, this, &UpdateWindows::windowChanged);
    connect(&updater_, &Updater::noticeChanged, this, &UpdateWindows::noticeChanged);
}

UpdateWindows::~UpdateWindows()
{
    // The box has no parent and its handler holds this object, so it must not outlive it.
    delete notice_.data();
}

QMessageBox* UpdateWindows::notice() const
{
    return notice_;
}

void UpdateWindows::windowChanged()
{
    if (updater_.window() == Updater::Window::closed) {
        if (window_)
            window_->hide();
        return;
    }
    // Download progress arrives through this same signal, so centring and raising happen just on
    // opening; otherwise the window would jump back and take the focus at every step.
    const bool opening = !window_ || window_->isHidden();
    if (!window_)
        window_ = std::make_unique<UpdateWindow>(updater_);
    if (opening)
        presentCentred(*window_);
}

void UpdateWindows::noticeChanged()
{
    // A new notice replaces the one shown.
    if (QMessageBox* old = notice_) {
        // Cleared before close(), because closing emits finished. The handler below then sees a
        // box that is no longer current and leaves the updater's new notice alone.
        notice_ = nullptr;
        old->close();
    }
    const auto& notice = updater_.notice();
    if (!notice)
        return;
    // The program's name in the title bar, which a plain window manager cuts to the box's width; the
    // notice's own title heads the box.
    auto* box = new QMessageBox(QMessageBox::Information, tr("Kelvara"), notice->title, QMessageBox::Ok);
    box->setInformativeText(notice->message);
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(KelvaraIcon::pixmap(64));
    styleDialogButtons(*box);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, &updater_, [this, box] {
        if (notice_ != box)
            return;
        // closeNotice() signals noticeChanged and so comes back into this method; with the pointer
        // already empty it finds no box to close.
        notice_ = nullptr;
        updater_.closeNotice();
    });
    notice_ = box;
    presentCentred(*box);
}

} // namespace kelvara::app
