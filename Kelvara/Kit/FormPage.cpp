/*
 * Lays out settings pages as a column of sections, each with a card of rows. Rows are direct
 * children of their card, which reads their positions while painting and draws the lines between
 * them, so no separator widgets need to be kept in step with the rows. A card is visible only
 * between the first addRow and the next clearRows. The page keeps a stretch as its last layout
 * item and inserts everything before it, so content stays at the top.
 */
#include "Kelvara/Kit/FormPage.hpp"

#include "Kelvara/Kit/MenuLook.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

constexpr int cardRadius = 8;
// Serves as the card's margin, the gap between rows and the measure for placing the hairlines,
// which rely on all three being equal.
constexpr int rowPadding = 10;

// The rounded card behind a section's rows, with a hairline between neighbouring rows.
class FormCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-pixel inset keeps the one-pixel border inside the widget and on whole pixels.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
        painter.fillPath(card, palette().color(QPalette::Base));
        painter.setPen(QPen(quaternaryText(palette()), 1));
        painter.drawPath(card);
        // Direct children only, or the labels and controls inside the rows would get lines too.
        const QList<QWidget*> rows = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* row : rows) {
            // The topmost visible row starts at the card's margin and gets no line above it.
            if (row->isHidden() || row->geometry().top() <= rowPadding)
                continue;
            // For a row starting at 50, with the gap from 40 to 50, the line lies at 44.5, the
            // middle of a pixel in mid-gap.
            const qreal y = row->geometry().top() - rowPadding / 2.0 - 0.5;
            painter.drawLine(QPointF(rowPadding, y), QPointF(width() - rowPadding, y));
        }
    }
};

} // namespace

// The label must not be null, as its title names the row. Adding both widgets to the layout makes
// them children of the row.
SettingRow::SettingRow(SettingLabel* label, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , control_(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(label_, 1);
    if (control_) {
        if (auto* picker = qobject_cast<QComboBox*>(control_))
            letEntriesFit(*picker);
        row->addWidget(control_, 0, Qt::AlignVCenter | Qt::AlignRight);
        // One name for the whole row; the control carries it to a screen reader.
        control_->setAccessibleName(label_->titleLabel().text());
    }
    setAccessibleName(label_->titleLabel().text());
}

// The new label has no parent at first; the other constructor's layout gives it one.
SettingRow::SettingRow(const QString& title, const std::optional<QString>& subtitle, const QString& symbol,
    const QColor& colour, QWidget* control, QWidget* parent)
    : SettingRow(new SettingLabel(title, subtitle, symbol, colour), control, parent)
{
}

// The optional itself decides whether a label is made, so an empty string still creates one.
FormSection::FormSection(
    const std::optional<QString>& header, const std::optional<QString>& footer, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (header) {
        header_ = secondaryLabel(*header, textFont(TextStyle::headline), true, this);
        header_->setContentsMargins(rowPadding, 0, rowPadding, 0);
        column->addWidget(header_);
    }
    card_ = new FormCard(this);
    card_->setBackgroundRole(QPalette::Base);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    rows_->setSpacing(rowPadding);
    column->addWidget(card_);
    card_->hide(); // until it has a row
    if (footer) {
        footer_ = secondaryLabel(*footer, textFont(TextStyle::caption), true, this);
        footer_->setContentsMargins(rowPadding, 0, rowPadding, 0);
        column->addWidget(footer_);
    }
}

// The row's parent is the card, not the section, as the card looks for its rows among its own
// children.
QWidget* FormSection::addRow(QWidget* row)
{
    row->setParent(card_);
    rows_->addWidget(row);
    card_->show();
    return row;
}

void FormSection::clearRows()
{
    // Each takeAt hands over the layout item but not its widget, so the two are disposed of
    // separately; it returns null once the layout is empty.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // Out of the card at once, so a search of the page finds only the new rows; deleted later, as
        // the change may come from a signal of a row's own control.
        if (QWidget* row = item->widget()) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        delete item;
    }
    card_->hide();
}

// Hidden rows count too.
int FormSection::rowCount() const
{
    return rows_->count();
}

FormPage::FormPage(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSpacing(18);
    layout_->addStretch(1);
}

FormSection* FormPage::addSection(const std::optional<QString>& header, const std::optional<QString>& footer)
{
    auto* section = new FormSection(header, footer, this);
    // The first section goes in at index 0 and the second at 1, each just before the stretch.
    layout_->insertWidget(layout_->count() - 1, section);
    return section;
}

void FormPage::addWidget(QWidget* widget)
{
    widget->setParent(this);
    layout_->insertWidget(layout_->count() - 1, widget);
}

// Reads the page's children rather than its layout, so banners and other plain widgets are left
// out.
QList<FormSection*> FormPage::sections() const
{
    return findChildren<FormSection*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace kelvara::app
