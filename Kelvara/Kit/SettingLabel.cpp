/*
 * Builds the kit's text labels and the two composite rows made from them. Both rows create their
 * text through the same helpers: the plain one fixes the text format, the secondary one adds font,
 * wrapping and colour on top. The symbol constructor of SettingLabel makes a tile and delegates to
 * the tile constructor, which does all the layout. The widgets are given Qt parents, so the rows
 * keep bare pointers and delete nothing.
 */
#include "Kelvara/Kit/SettingLabel.hpp"

#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvara::app {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // A new QLabel guesses between plain and rich text, so the format is fixed before any text
    // arrives: "<b>Rain</b>" shows with its brackets.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* secondaryLabel(const QString& text, const QFont& font, bool wraps, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wraps);
    setTextColour(*label, secondaryText(label->palette()));
    return label;
}

SettingLabel::SettingLabel(const QString& title, const std::optional<QString>& subtitle,
    const QString& symbol, const QColor& colour, QWidget* parent)
    : SettingLabel(new IconTile(symbol, colour, 26), title, subtitle, parent)
{
}

SettingLabel::SettingLabel(
    QWidget* tile, const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , tile_(tile)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (tile_) {
        // A tile from the delegating constructor has no parent until this point; from here on the
        // row owns it.
        tile_->setParent(this);
        row->addWidget(tile_, 0, Qt::AlignVCenter);
    }

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    title_ = plainLabel(title, this);
    title_->setFont(textFont(TextStyle::body));
    texts->addWidget(title_);
    if (subtitle) {
        subtitle_ = secondaryLabel(*subtitle, textFont(TextStyle::caption), true, this);
        texts->addWidget(subtitle_);
    }
    row->addLayout(texts, 1);
    // Screen readers get both texts as one name: "Wind" with the subtitle "Strong" reads "Wind,
    // Strong".
    setAccessibleName(subtitle ? title + QStringLiteral(", ") + *subtitle : title);
}

RowLabel::RowLabel(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setFixedWidth(20);
    symbol->setAlignment(Qt::AlignCenter);
    const QImage image = SymbolIcon::image(icon, 14, secondaryText(palette()), devicePixelRatioF());
    symbol->setPixmap(QPixmap::fromImage(image));
    row->addWidget(symbol);
    title_ = plainLabel(title, this);
    title_->setFont(textFont(TextStyle::body));
    row->addWidget(title_, 1);
    setAccessibleName(title);
}

} // namespace kelvara::app
