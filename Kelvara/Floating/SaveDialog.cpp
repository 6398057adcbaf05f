#include "Kelvara/Floating/SaveDialog.hpp"

#include "Kelvara/Kit/ProminentButton.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include "Platform/X11/X11OverlayWindows.hpp"

#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace kelvara::app {

namespace {

// How long after the dialog the manager may still hand the focus to the window the dialog belonged to
// (KWin gives it to a closing transient's window), and the program hands it back again.
constexpr int handBackGraceMs = 1500;

// Gives the focus back to the other program's window that had it before the dialog, while the focus is
// ours or nowhere: the user may have moved on meanwhile.
void handBack(std::uintptr_t previous, std::uintptr_t dialog)
{
    const std::optional<std::uintptr_t> active = platform::activeWindow();
    if (!active || (*active != previous && (ownsWindow(*active) || *active == dialog)))
        platform::requestActiveWindow(previous);
}

} // namespace

bool ownsWindow(std::uintptr_t window)
{
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->handle() != nullptr && each->winId() == window)
            return true;
    return false;
}

QWidget* openSaveDialog(
    QWidget* owner, const SaveDialogAsk& ask, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(nullptr, ask.title, ask.proposed);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(ask.filter);
    dialog->setDefaultSuffix(ask.suffix);
    dialog->selectFile(ask.proposed);
    styleDialogButtons(*dialog);
    // Kept above the normal windows (_NET_WM_STATE_ABOVE from the first map), in the layer of a floating
    // window that is kept above, or that lowering leaves there (openbox, xfwm4).
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    // WM_TRANSIENT_FOR the owner's window: the manager stacks the dialog above it (openbox does not let
    // a dialog of the group come above a window kept above, however that window lowers itself). Set on
    // the native window only: a widget parent would take the dialog down with a closing letter.
    if (owner != nullptr && owner->windowHandle() != nullptr) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
    }
    // Out of the program's window group: xfwm4 and mutter keep a utility window (the letter) above every
    // other window of its group, the dialog among them.
    platform::leaveWindowGroup(dialog->winId());
    // The focus goes back where it was when Save was pressed, also when the manager gives it to the
    // dialog's window as the dialog goes.
    const std::optional<std::uintptr_t> before
        = ask.givesFocusBack ? platform::activeWindow() : std::optional<std::uintptr_t> {};
    const std::optional<std::uintptr_t> previous
        = before && !ownsWindow(*before) ? before : std::optional<std::uintptr_t> {};
    const std::uintptr_t native = dialog->winId();
    QObject::connect(dialog, &QFileDialog::finished, dialog,
        [dialog, native, previous, done = std::move(done)](int result) {
            const QStringList chosen = dialog->selectedFiles();
            done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.front())
                                                                  : std::nullopt);
            if (!previous)
                return;
            handBack(*previous, native);
            auto* grace = new QTimer(qApp);
            grace->setSingleShot(true);
            QObject::connect(grace, &QTimer::timeout, grace, &QObject::deleteLater);
            // Once: the first of our windows the manager hands the focus to.
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, grace,
                [grace, window = *previous, native](QWindow* focused) {
                    if (focused == nullptr)
                        return;
                    handBack(window, native);
                    QObject::disconnect(qApp, &QGuiApplication::focusWindowChanged, grace, nullptr);
                });
            grace->start(handBackGraceMs);
        });
    dialog->open();
    // Managers differ on a transient whose window the program's stack raises again: xfwm4 put the snow
    // card back over its dialog. While open, the dialog stands in the stack's panel tier, above the
    // window it belongs to in any tier.
    platform::processWindowStack().enroll(native, platform::StackTier::panel, platform::StackKind::managed);
    QObject::connect(
        dialog, &QObject::destroyed, [native] { platform::processWindowStack().withdraw(native); });
    return dialog;
}

} // namespace kelvara::app
