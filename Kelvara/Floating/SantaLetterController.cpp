/*
 * Builds a letter's model, view and window for each showing and takes them down again, with at
 * most one current panel at a time. Showing starts by closing whatever is up, then wires the
 * model's three callbacks back to the controller, so a button press travels from the view through
 * the model to save, copy or close. The window owns the view and the view owns the model, while
 * the controller keeps only a weak pointer to the window. Callbacks that can outlive the
 * controller or the letter hold weak pointers and check them first. Saving renders the picture
 * before it asks for a path, so the answer needs neither letter nor controller.
 */
#include "Kelvara/Floating/SantaLetterController.hpp"

#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"
#include "Kelvara/Floating/OutsideClicks.hpp"
#include "Kelvara/Floating/SantaLetterView.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/MotionPreference.hpp"
#include "Platform/SafeFiles.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara::app {

// A null picture and a failed encoding both give an empty array, so callers need only test
// isEmpty().
QByteArray letterPNGData(const QImage& picture)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may already have put some bytes into the buffer, so a fresh empty array is
    // returned instead of a partial PNG.
    if (!picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

bool writeLetterFile(const QString& path, const QByteArray& bytes)
{
    return bool(platform::writeFileAtomically(path, bytes));
}

QString proposedLetterPath(const QDate& date, const QLocale& locale)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt can name a desktop folder that is not on the disk, so its existence is checked as well as
    // its name.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString name = QStringLiteral("Letter from Santa - ") + fileSafe(letterDate(date, locale))
        + QStringLiteral(".png");
    return QDir(folder).filePath(name);
}

namespace {

// Returns at once; done runs later, from the dialog's finished signal, with the chosen path or
// with none.
void chooseWithDialog(const QString& proposed, std::function<void(std::optional<QString>)> done)
{
    // The user's window that had the focus: as the dialog closes, KWin gives the focus to the program's only
    // other managed window (the letter), so it is handed back when it landed on one of ours.
    const std::optional<std::uintptr_t> before = platform::activeWindow();
    auto* dialog = new QFileDialog(nullptr, QObject::tr("Save Santa's letter"), proposed);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QObject::tr("PNG image (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(proposed);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, before, done = std::move(done)](int result) {
            // The names are read here, while the dialog still exists: it deletes itself on close,
            // which is also why the delayed hand-back captures only the window's number.
            const QStringList chosen = dialog->selectedFiles();
            if (result == QDialog::Accepted && !chosen.isEmpty())
                done(chosen.front());
            else
                done(std::nullopt);
            // With no earlier active window, or with one of the program's own, there is nobody to
            // hand the focus back to.
            if (!before || isOwnWindow(*before))
                return;
            // Now, and once more when the manager has dealt with the dialog's going (it may pick its window
            // after this request).
            const auto handBack = [window = *before] {
                // The active window is asked for anew at each try, so a user who has gone on to
                // another program in the meantime is not pulled back.
                const std::optional<std::uintptr_t> now = platform::activeWindow();
                if (!now || isOwnWindow(*now))
                    platform::requestActiveWindow(window);
            };
            handBack();
            QTimer::singleShot(300, qApp, handBack);
        });
    dialog->open();
}

} // namespace

// The scheduler is held by reference and must outlive the controller. The motion preference may be
// null, which counts as motion not reduced.
SantaLetterController::SantaLetterController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
    platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , clicks_(clicks)
    , motion_(motion)
    , chooser_(chooseWithDialog)
    , beep_([] { QApplication::beep(); })
{
}

// The hook is dropped first, so destruction never calls it. The click monitor was built on the
// panel and goes before it. The panel is deleted at once without a fade; one already fading is no
// longer held here and finishes by itself.
SantaLetterController::~SantaLetterController()
{
    onClose_ = nullptr;
    monitors_.reset();
    delete panel_.data();
}

bool SantaLetterController::reduceMotion() const
{
    return motion_ != nullptr && motion_->reduceMotion();
}

void SantaLetterController::show(const SantaLetters::Written& letter, Vec2 point,
    const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose)
{
    // Must come before onClose_ is replaced: the old letter's hook runs in here, and a later call
    // would run the new letter's hook instead.
    close();
    registerLetterFonts();
    onClose_ = std::move(onClose);
    // Without a frame the area is a square around the gift's point, so its middle is that point
    // and the envelope's offset is zero.
    const kelvara::Rect area
        = visibleFrame.value_or(kelvara::Rect { point.x - 600, point.y - 600, 1200, 1200 });
    // The middle serves both the flight and the window. A frame of 1920 × 1080 at the origin gives
    // 960, 540: a gift at 200, 300 then has the offset -760, -240, and the panel's top left corner
    // lands on 700, 190.
    const Vec2 middle { area.x + area.width / 2, area.y + area.height / 2 };

    auto* model = new LetterModel(letter, QDateTime::currentDateTime(),
        { point.x - middle.x, point.y - middle.y }, reduceMotion(), clock_);
    const QPointer<LetterModel> weakModel(model);
    model->onSave = [self = QPointer(this), weakModel] {
        if (self && weakModel)
            self->save(*weakModel);
    };
    model->onCopy = [self = QPointer(this), weakModel] {
        if (self && weakModel)
            self->copy(*weakModel);
    };
    model->onClose = [self = QPointer(this)] {
        if (self)
            self->close();
    };
    // The timer only ends this letter's animation, if the letter is still there.
    scheduler_.startOneShot(LetterClock::finishAfter(model->wordCount(), model->reduceMotion()), [weakModel] {
        if (weakModel)
            weakModel->setFinished(true);
    });

    auto* panel = new WishPanelWindow();
    panel->setObjectName(QStringLiteral("letterPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view adopts the model, and the layout puts the view under the panel, so deleting the
    // panel frees all three.
    auto* view = new SantaLetterView(model);
    view->setBackdrop(!panel->translucent());
    layout->addWidget(view);
    // No entrance of the window's own: the envelope's flight is the entrance.
    panel->present(QRect(static_cast<int>(std::lround(middle.x - panelWidth / 2)),
        static_cast<int>(std::lround(middle.y - panelHeight / 2)), static_cast<int>(panelWidth),
        static_cast<int>(panelHeight)));
    panel_ = panel;
    // Made after the panel is presented and reset first in close(), so the monitor never watches a
    // panel that the controller has let go.
    monitors_ = std::make_unique<OutsideClicks>(clicks_, *panel, [self = QPointer(this)] {
        if (self)
            self->close();
    });
    // The save dialog is a window of its own: clicks in it, or anywhere while it is open, leave the letter.
    monitors_->holdWhile([self = QPointer(this)] { return self && self->saving_; });
}

// With no panel this only drops the monitor, and the hook is not called. Otherwise the hook runs
// before this returns, even though the window may still be fading.
void SantaLetterController::close()
{
    monitors_.reset();
    if (!panel_)
        return;
    WishPanelWindow* panel = panel_.data();
    // Cleared before anything else happens to the window, so a second close() during the fade
    // returns early and panel() no longer reports a letter that is leaving.
    panel_.clear();
    const bool fades = panel->translucent() && !reduceMotion();
    if (fades) {
        // The animation is the panel's child and the panel is the connection's context, so both
        // vanish if the window is deleted early. No start value is set, so the fade begins at the
        // current opacity.
        auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
        fade->setDuration(static_cast<int>(fadeSeconds * 1000));
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, panel, [panel] {
            panel->hide();
            panel->deleteLater();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        // A click inside the letter may be closing it: the window goes after that event.
        panel->hide();
        panel->deleteLater();
    }
    // The member is emptied before the call, so a hook that calls show() or close() neither runs
    // twice nor loses the new letter's hook.
    const std::function<void()> hook = std::exchange(onClose_, nullptr);
    if (hook)
        hook();
}

void SantaLetterController::save(LetterModel& model)
{
    const QImage picture = LetterImage::render(model);
    const QByteArray bytes = letterPNGData(picture);
    if (picture.isNull() || bytes.isEmpty()) {
        beep_();
        return;
    }
    // Set before the chooser is called, because a replaced chooser may answer before it returns.
    saving_ = true;
    const QPointer<WishPanelWindow> lowered = panel_;
    // The letter stops being kept above other windows while the path is asked for, so it does not
    // cover the dialog.
    if (lowered)
        lowered->setKeptAbove(false);
    chooser_(proposedLetterPath(model.date().date()),
        [self = QPointer(this), lowered, bytes](std::optional<QString> path) {
            if (self) {
                self->saving_ = false;
                // Only the letter that was lowered is raised again, and only while it is still the
                // current one; a letter shown in the meantime is left alone.
                if (lowered && self->panel_ == lowered)
                    lowered->setKeptAbove(true);
            }
            // The file is written even when the letter or the controller has gone meanwhile.
            if (path && !writeLetterFile(*path, bytes)) {
                if (self)
                    self->beep_();
                else
                    QApplication::beep();
            }
        });
}

// A picture that cannot be rendered leaves the clipboard as it was. If only the PNG encoding
// fails, the plain image is still offered.
void SantaLetterController::copy(LetterModel& model)
{
    const QImage picture = LetterImage::render(model);
    if (picture.isNull())
        return;
    auto* data = new QMimeData();
    data->setImageData(picture);
    const QByteArray bytes = letterPNGData(picture);
    if (!bytes.isEmpty())
        data->setData(QStringLiteral("image/png"), bytes);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace kelvara::app
