/*
 * Shows a copy of the diary's saved wishes in a collapsible list and lets the user delete them
 * all. The constructor makes the fixed parts once; reload fetches the wishes, and rebuildRows
 * turns them into rows, updates the count and hides the whole block when there are none. Deleting
 * runs through a confirmation box that does not block: its button handler clears the diary first,
 * then the copy, then the rows. wishes_ and the rows must always change together, because reload
 * relies on the copy to decide whether the rows are still right.
 */
#include "Kelvara/SettingsWindow/KeptWishes.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara::app {

// The diary is kept by reference and has to outlive this widget. The settings are needed only for
// their change signal and are not stored.
KeptWishes::KeptWishes(platform::Defaults& diary, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , diary_(diary)
{
    setObjectName(QStringLiteral("keptWishes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("keptWishesDisclosure"));
    disclosure_->setCheckable(true);
    disclosure_->setAutoRaise(true);
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setFont(textFont(TextStyle::body));
    disclosure_->setCursor(Qt::PointingHandCursor);
    column->addWidget(disclosure_, 0, Qt::AlignLeft);

    list_ = new QWidget(this);
    auto* inside = new QVBoxLayout(list_);
    inside->setContentsMargins(18, 0, 0, 0);
    inside->setSpacing(8);
    // The wishes get a layout of their own inside the list, so rebuildRows can empty it completely
    // without removing the "Delete all…" button below.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    inside->addLayout(rows_);
    deleteAll_ = new QPushButton(QStringLiteral("Delete all…"), list_);
    deleteAll_->setObjectName(QStringLiteral("deleteAllWishes"));
    deleteAll_->setFont(textFont(TextStyle::body));
    // Starts from the button's own palette and changes only the text colour, so its other colours
    // stay as they were.
    QPalette red = deleteAll_->palette();
    red.setColor(QPalette::ButtonText, namedColour(NamedColour::red));
    deleteAll_->setPalette(red);
    inside->addWidget(deleteAll_, 0, Qt::AlignLeft);
    column->addWidget(list_);
    // Matches the unchecked disclosure. toggled fires only on a change, so nothing else would
    // close the list at the start.
    list_->hide();

    connect(disclosure_, &QToolButton::toggled, this, [this](bool open) {
        disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        list_->setVisible(open);
    });
    connect(deleteAll_, &QPushButton::clicked, this, &KeptWishes::askToDeleteAll);
    // Switching the keep setting either way only reads the list again; it deletes nothing.
    connect(&settings, &Settings::keepWishesChanged, this, &KeptWishes::reload);
    // Comes last because it uses the disclosure and the rows layout made above. It also sets the
    // first title and visibility.
    reload();
}

// The pointer is a QPointer, so it turns null by itself once the box has been deleted.
QMessageBox* KeptWishes::confirmation() const
{
    return confirmation_.data();
}

QString KeptWishes::title(int count)
{
    return QStringLiteral("Your wishes (%1)").arg(count);
}

// Leaves the rows alone when the wishes are unchanged, which keeps a text selection in them alive.
// The isEmpty test matters on the first call: with an empty diary both lists are equal, yet
// rebuildRows must still run to set "Your wishes (0)" and hide the block.
void KeptWishes::reload()
{
    std::vector<SantaDiary::SavedWish> now = SantaDiary::savedWishes(diary_);
    if (now == wishes_ && !rows_->isEmpty())
        return;
    wishes_ = std::move(now);
    rebuildRows();
}

void KeptWishes::rebuildRows()
{
    // takeAt hands over the layout item but not its widget, so both are deleted here. The row goes
    // at once, not through deleteLater, so old and new rows never stand side by side. A null item
    // ends the loop.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget())
            delete row;
        delete item;
    }
    disclosure_->setText(title(static_cast<int>(wishes_.size())));
    for (const SantaDiary::SavedWish& wish : wishes_) {
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        QLabel* text = plainLabel(QString::fromStdString(wish.text), row);
        text->setObjectName(QStringLiteral("wishText"));
        text->setFont(textFont(TextStyle::body));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        line->addWidget(text, 1);
        QLabel* day
            = secondaryLabel(QString::fromStdString(wish.day), textFont(TextStyle::caption), false, row);
        day->setObjectName(QStringLiteral("wishDay"));
        // Aligned to the top, so the day stays beside the first line of a wish that wraps.
        line->addWidget(day, 0, Qt::AlignTop | Qt::AlignRight);
        row->setAccessibleName(QString::fromStdString(wish.text));
        rows_->addWidget(row);
    }
    // Hides the disclosure as well as the list, as both are children of this widget.
    setVisible(!wishes_.empty());
}

void KeptWishes::askToDeleteAll()
{
    // One box at a time: while one exists, another request is ignored.
    if (confirmation_)
        return;
    // A title short enough for a plain window manager's title bar; the question heads the box.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete kept wishes"),
        QStringLiteral("Delete all your kept wishes?"), QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("deleteWishesConfirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("They are removed from this computer. This cannot be undone."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete all"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteAll"));
    box->addButton(QMessageBox::Cancel);
    // Cancel is the default, so pressing Enter straight away deletes nothing.
    box->setDefaultButton(QMessageBox::Cancel);
    styleDialogButtons(*box);
    // The box outlives this function, so it is made on the heap and frees itself when closed,
    // which also clears confirmation_.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    confirmation_ = box;
    // Whichever way the box closes, only "Delete all" deletes.
    connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* pressed) {
        if (pressed != remove)
            return;
        // The diary goes first. If only the copy were cleared, the next reload would bring the
        // wishes back.
        SantaDiary::deleteSavedWishes(diary_);
        wishes_.clear();
        rebuildRows();
    });
    // Returns at once; the answer arrives later in the handler above.
    box->open();
}

} // namespace kelvara::app
