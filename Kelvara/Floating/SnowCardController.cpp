/*
 * Runs one snow card from opening to closing and watches the whole application's events while it
 * is open. Opening closes any earlier card, sweeps the folder, wires the model's actions to this
 * controller and puts the editor in a new window that owns the model. The event filter then tracks
 * input method composition, Escape, clicks and window activation, and the saving flag changes how
 * it treats each of the last three. Closing undoes this in a fixed order and calls the caller's
 * hook last.
 */
#include "Kelvara/Floating/SnowCardController.hpp"

#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SaveDialog.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Platform/MotionPreference.hpp"
#include "Platform/WindowServer.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

// With neither a frame nor a screen, the panel is placed against an empty rectangle at the origin.
QRect snowCardPanelPlace(const std::optional<kelvara::Rect>& visibleFrame)
{
    kelvara::Rect frame { 0, 0, 0, 0 };
    if (visibleFrame) {
        frame = *visibleFrame;
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        frame = { static_cast<double>(area.x()), static_cast<double>(area.y()),
            static_cast<double>(area.width()), static_cast<double>(area.height()) };
    }
    const double w = SnowCardController::panelWidth;
    const double h = SnowCardController::panelHeight;
    const double middleX = frame.x + frame.width / 2;
    const double middleY = frame.y + frame.height / 2;
    // The smaller value wins. For a frame 1080 high at 0 the choices are 166 and 332, so the panel
    // is centred at 166; for one 600 high they are -74 and -148, so the top goes to -148 and the
    // bottom meets the frame's bottom at 600.
    const double top = std::min(middleY - h / 2, frame.y + frame.height - h);
    return { static_cast<int>(std::lround(middleX - w / 2)), static_cast<int>(std::lround(top)),
        static_cast<int>(w), static_cast<int>(h) };
}

SnowCardController::SnowCardController(
    platform::MotionPreference* motion, std::function<void()> clearTempFolder, QObject* parent)
    : QObject(parent)
    , motion_(motion)
    , clearTempFolder_(std::move(clearTempFolder))
    , editorFactory_(
          [](SnowCardModel& model, CardPictures& pictures) { return new SnowCardEditor(model, pictures); })
    , chooser_([this](const QString& proposed, std::function<void(std::optional<QString>)> done) {
        // The proposed name's ending alone decides between video and picture, for the filter and
        // for the suffix.
        const bool video = proposed.endsWith(QStringLiteral(".mp4"));
        // The panel is looked up when the chooser runs, so the dialog belongs to the card open at
        // that time. The dialog's own focus return stays off, as this controller has returnFocus
        // for that.
        openSaveDialog(panel_.data(),
            { QObject::tr("Save the snow card"), proposed,
                video ? QObject::tr("MPEG-4 video (*.mp4)") : QObject::tr("PNG image (*.png)"),
                video ? QStringLiteral("mp4") : QStringLiteral("png") },
            std::move(done));
    })
    , beep_([] { QApplication::beep(); })
    , pictures_(KelvaraIcon::resourceFolder())
{
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] {
        if (model_ && model_->status())
            model_->setStatus(std::nullopt);
    });
}

SnowCardController::~SnowCardController()
{
    // Teardown releases the fields only: no hook runs and the folder is left to the quit.
    qApp->removeEventFilter(this);
    onClose_ = nullptr;
    // The model is the panel's child and normally goes with it; its weak pointer is then null and
    // the next delete does nothing.
    delete panel_.data();
    delete model_.data();
}

void SnowCardController::show(const QString& fromName, const QString& wallpaperID, bool footer,
    const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose)
{
    // The earlier card's hook runs in here, so this has to come before onClose_ takes the new one.
    close();
    // close() returns early when no card was open, so this call is what sweeps leftovers in that
    // case.
    if (clearTempFolder_)
        clearTempFolder_();
    registerLetterFonts();
    onClose_ = std::move(onClose);
    const bool reduceMotion = motion_ != nullptr && motion_->reduceMotion();

    auto* model = new SnowCardModel(fromName, wallpaperID, footer, reduceMotion);
    // With reduced motion the intro counts as done from the start.
    model->setIntroDone(reduceMotion);
    model->copy = [self = QPointer(this)] {
        if (self)
            self->copyCard();
    };
    model->save = [self = QPointer(this)] {
        if (self)
            self->saveCard();
    };
    model->share = [self = QPointer(this)] {
        if (self)
            self->shareCard();
    };
    model->email = [self = QPointer(this)] {
        if (self)
            self->emailCard();
    };
    model->cancelVideo = [self = QPointer(this)] {
        if (self)
            self->cancelVideo();
    };
    model->close = [self = QPointer(this)] {
        if (self)
            self->close();
    };
    model_ = model;

    auto* panel = new WishPanelWindow();
    panel->setObjectName(QStringLiteral("snowCardPanel"));
    // The card stays under the falling snow, above the user's windows.
    panel->setRaisedTier(platform::StackTier::card);
    // Ties the model's life to the window, which is deleted later than close() lets go of it, so
    // the editor keeps a valid model until then.
    model->setParent(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editorFactory_(*model, pictures_));
    panel->setFixedSize(panelWidth, panelHeight);
    // Presented before the inset is set, because a widget has no window handle until its native
    // window exists.
    panel->present(snowCardPanelPlace(visibleFrame));
    // The card's sheet sits inside its window's transparent margin: the snow hides 14 pt in from the edges.
    if (QWindow* window = panel->windowHandle())
        window->setProperty(platform::ownWindowInsetProperty, snowInset);
    panel_ = panel;
    composing_ = false;
    // Set on the application because keys and clicks are delivered to the editor's inner widgets,
    // not to the panel. close() removes it again.
    qApp->installEventFilter(this);
}

// The filter, the status timer and the video are dealt with even when no card is open; the rest,
// the hook included, needs a panel.
void SnowCardController::close()
{
    qApp->removeEventFilter(this);
    statusTimer_.stop();
    forgetVideo();
    if (!panel_)
        return;
    WishPanelWindow* panel = panel_.data();
    // Both pointers are emptied before the focus return and the hook, so anything called from
    // there sees no open card and a nested close() stops early.
    panel_.clear();
    model_.clear();
    // Set directly and not through setSaving(), which would raise a panel if there were one; this
    // one is leaving.
    saving_ = false;
    returnFocus();
    // A press or key inside the card may be closing it: the window goes after that event.
    panel->hide();
    panel->deleteLater();
    pictures_.clear();
    lights_.clear();
    // The guard against double presses must not hold back the next card's first email.
    lastEmail_.reset();
    // Files handed on stay; everything else of the card goes with it.
    if (clearTempFolder_)
        clearTempFolder_();
    // Comes last, with the hook already taken out of the member, so a hook may open a new card
    // without the rest of this method tearing it down.
    const std::function<void()> hook = std::exchange(onClose_, nullptr);
    if (hook)
        hook();
}

void SnowCardController::showStatus(const QString& text, double seconds)
{
    if (model_)
        model_->setStatus(text);
    // Starting a running timer restarts it, so a newer text gets its full time: 2.5 seconds become
    // 2500 ms, whatever was left of the older one.
    statusTimer_.start(static_cast<int>(std::lround(seconds * 1000)));
}

void SnowCardController::setSaving(bool saving)
{
    saving_ = saving;
    if (panel_)
        panel_->setKeptAbove(!saving);
}

// Walks up the parents, because the filter sees an event both at the native window and at the
// widget inside it. A null object is not on the panel.
bool SnowCardController::onPanel(QObject* object) const
{
    if (!panel_)
        return false;
    for (QObject* each = object; each != nullptr; each = each->parent()) {
        if (each == panel_.data())
            return true;
        // True for a QWindow only, not for a top-level widget; the walk ends there, and only the
        // panel's own window counts.
        if (each->isWindowType())
            return each == static_cast<QObject*>(panel_->windowHandle());
    }
    return false;
}

// Only an Escape that closes the card is swallowed; every other event is observed and passed on.
bool SnowCardController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        // Text still being composed makes the preedit string non-empty, and Escape then belongs to
        // the input method. An empty string ends the composition.
        if (onPanel(watched))
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    case QEvent::KeyPress:
        if (onPanel(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !composing_
            && !saving_) {
            // Queued, so the card is not closed in the middle of delivering this very key press.
            QMetaObject::invokeMethod(this, &SnowCardController::close, Qt::QueuedConnection);
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        handedBackTo_.reset(); // the user's own click may give the card the focus
        // A click into the card brings it back above the windows a mail program or dialog put over it.
        if (onPanel(watched) && !saving_ && panel_)
            panel_->setKeptAbove(true);
        return false;
    case QEvent::WindowActivate:
        // The panel's own activation may be the window manager's doing, which cardActivated()
        // deals with. While saving, another top-level widget that becomes active is taken for the
        // dialog; internalWinId() reads its number without creating a native window.
        if (panel_ && watched == panel_.data()) {
            cardActivated();
        } else if (auto* window = qobject_cast<QWidget*>(watched);
                   saving_ && window != nullptr && window->isWindow() && window->internalWinId() != 0) {
            // The save dialog: its native window may be gone by the time it has ended, while the window
            // manager still names it as the active window.
            dialogWindow_ = window->internalWinId();
        }
        return false;
    default:
        return false;
    }
}

} // namespace kelvara::app
