/*
 * Lays out the two rows that pair a slider with a title and a live value text. Each constructor
 * creates its slider and an empty value label, then hands both to one helper, which formats the
 * current value and follows the slider from then on. The rows do not read or write settings
 * themselves; callers reach the slider through its accessor.
 */
#include "Kelvara/Kit/SliderRows.hpp"

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// The parent may not be null: its palette and pixel ratio decide the tint and sharpness of the
// image.
QLabel* symbolLabel(const QString& symbol, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const QImage image
        = SymbolIcon::image(symbol, pixelSize, secondaryText(parent->palette()), parent->devicePixelRatioF());
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(pixelSize, pixelSize);
    return label;
}

void showValues(DoubleSlider* slider, QLabel* label, const ValueFormat& format)
{
    // The formatter is copied into the connection, so the caller's need not outlive the
    // constructor. An empty one gives blank text, as calling it would throw.
    auto show = [label, format](double value) { label->setText(format ? format(value) : QString()); };
    QObject::connect(slider, &DoubleSlider::shownValueChanged, label, show);
    // The signal reports later changes; this call fills in the starting value.
    show(slider->doubleValue());
}

} // namespace

SettingsSlider::SettingsSlider(SettingLabel* label, double low, double high, const SliderSymbols& symbols,
    ValueFormat format, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The row takes the label over. It must not be null, as its title is read below for the
    // slider's accessible name.
    label->setParent(this);
    row->addWidget(label, 1);

    auto* content = new QHBoxLayout;
    content->setSpacing(8);
    lowSymbol_ = symbolLabel(symbols.low, symbols.growing ? 9 : 11, this);
    content->addWidget(lowSymbol_, 0, Qt::AlignVCenter);
    slider_ = new DoubleSlider(low, high, this);
    slider_->setAccessibleName(label->titleLabel().text());
    content->addWidget(slider_, 0, Qt::AlignVCenter);
    highSymbol_ = symbolLabel(symbols.high, symbols.growing ? 15 : 11, this);
    content->addWidget(highSymbol_, 0, Qt::AlignVCenter);
    value_ = secondaryLabel(QString(), numberFont(12), false, this);
    // A fixed column keeps the slider from shifting as the text changes between, say, "5" and
    // "100".
    value_->setFixedWidth(52);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content->addWidget(value_, 0, Qt::AlignVCenter);
    row->addLayout(content);
    showValues(slider_, value_, format);
}

SliderRow::SliderRow(
    const QString& icon, const QString& title, double low, double high, ValueFormat format, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(new RowLabel(icon, title, this));
    top->addStretch(1);
    value_ = secondaryLabel(QString(), numberFont(12), false, this);
    top->addWidget(value_);
    column->addLayout(top);
    slider_ = new DoubleSlider(low, high, this);
    // Clears an explicit minimum width on the slider, so that it does not hold a narrow panel
    // open.
    slider_->setMinimumWidth(0);
    slider_->setAccessibleName(title);
    column->addWidget(slider_);
    showValues(slider_, value_, format);
}

} // namespace kelvara::app
