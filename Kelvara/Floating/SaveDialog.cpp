#include "Kelvara/Floating/SaveDialog.hpp"

#include "Kelvara/Kit/ProminentButton.hpp"

#include <QFileDialog>
#include <QWindow>

namespace kelvara::app {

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
    // WM_TRANSIENT_FOR the owner's window: the manager stacks the dialog above it (openbox does not let
    // a dialog of the group come above a window kept above, however that window lowers itself). Set on
    // the native window only: a widget parent would take the dialog down with a closing letter.
    if (owner != nullptr && owner->windowHandle() != nullptr) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.front()) : std::nullopt);
    });
    dialog->open();
    return dialog;
}

} // namespace kelvara::app
