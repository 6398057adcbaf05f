/*
 * Paints the panel's rounded box, weather banner and effect cell by hand with QPainter, in layers
 * from back to front. The banner and the cell take their effect and on state in the constructor
 * and have no setter for them, so a change of weather calls for new widgets. Both look up names
 * and symbols through panelFacts() while painting. White labels go through one helper twice: first
 * to measure, then to draw at a place worked out from that width. The box paints just its
 * background; its rows are child widgets laid out over it.
 */
#include "Kelvara/Panel/PanelBlocks.hpp"

#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Panel/PanelEffects.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// Takes the colour by value, so the caller's copy keeps its alpha. The new alpha (0 to 1) replaces
// the old one and is not multiplied with it.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

QColor primaryText(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

// A symbol and a text in white, drawn from `origin` (left, vertical centre); returns the width used.
qreal drawWhiteLabel(QPainter& painter, const QPointF& origin, const QString& symbol, const QString& text,
    const QFont& font, bool measureOnly)
{
    const QFontMetricsF metrics(font);
    const qreal side = metrics.height() * 0.9;
    const qreal gap = 4;
    const qreal width = side + gap + metrics.horizontalAdvance(text);
    // The measuring pass ends before the painter is touched, so callers can pass an empty origin
    // and use the width to size or centre what they draw next.
    if (measureOnly)
        return width;
    const QImage glyph
        = SymbolIcon::image(symbol, static_cast<int>(side), Qt::white, painter.device()->devicePixelRatioF());
    // The glyph was asked for at a whole number of pixels, but the target square keeps the
    // fraction, so the image is scaled slightly to fit and stays centred on origin.y().
    painter.drawImage(QRectF(origin.x(), origin.y() - side / 2, side, side), glyph);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(origin.x() + side + gap, origin.y() - metrics.height() / 2, width, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
    return width;
}

// A 1 px line in the quaternary colour, starting `indent` px in.
class Divider final : public QWidget {
public:
    Divider(int indent, QWidget* parent)
        : QWidget(parent)
        , indent_(indent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(indent_, 0, width() - indent_, 1), quaternaryText(palette()));
    }

private:
    int indent_;
};

} // namespace

PanelBox::PanelBox(QWidget* parent)
    : QWidget(parent)
    , rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(9, 9, 9, 9);
    rows_->setSpacing(8);
}

void PanelBox::addDividedRow(QWidget* row, int indent)
{
    // The count includes whatever was put in through rows() as well, so a line also appears when
    // the earlier content was not added by this method.
    if (rows_->count() > 0) {
        auto* line = new Divider(indent, this);
        rows_->addWidget(line);
    }
    rows_->addWidget(row);
}

void PanelBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side, because the 1 px outline is centred on the path. In a box 100
    // px wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100; without the inset its
    // outer half would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, withAlpha(primaryText(palette()), 0.05));
    painter.setPen(QPen(withAlpha(primaryText(palette()), 0.06), 1));
    painter.drawPath(shape);
}

PanelBanner::PanelBanner(WeatherEffect effect, bool on, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , effect_(effect)
    , on_(on)
    , live_(new LivePreview(*this, settings))
{
    setObjectName(QStringLiteral("panelBanner"));
    setFixedHeight(bannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString()); // decoration
}

void PanelBanner::setPaused(bool paused)
{
    live_->clock().setPaused(paused);
}

bool PanelBanner::paused() const
{
    return live_->clock().paused();
}

QSize PanelBanner::sizeHint() const
{
    // The width is just a wish, as the horizontal policy is Expanding; the height is already fixed
    // in the constructor.
    return { 296, bannerHeight };
}

void PanelBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath shape;
    shape.addRoundedRect(area, 12, 12);
    // The clip keeps the picture, the shade and the dimming inside the rounded corners. It is
    // lifted again before the outline is drawn.
    painter.setClipPath(shape);
    live_->paint(painter, area, effect_);

    // The gradient starts at the centre, and a linear gradient continues its first colour before
    // its start. At 70 px high the upper 35 px stay clear, and the black grows to 0.45 at the
    // bottom edge.
    QLinearGradient shade(area.center(), QPointF(area.center().x(), area.bottom()));
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, withAlpha(Qt::black, 0.45));
    painter.fillRect(area, shade);

    const PanelEffectFacts& facts = panelFacts(effect_);
    if (on_) {
        QFont font = textFont(TextStyle::caption);
        font.setWeight(QFont::DemiBold);
        // Measured first because the capsule lies under the label and must be painted before it.
        // With a font 14 px high the capsule is 22 px high and spans y 40 to 62, which leaves 8 px
        // below it; the extra 16 px of width give the label 8 px on either side.
        const qreal textWidth = drawWhiteLabel(painter, {}, facts.symbol, facts.shortName, font, true);
        const qreal height = QFontMetricsF(font).height() + 8;
        const QRectF capsule(8, area.bottom() - 8 - height, textWidth + 16, height);
        QPainterPath pill;
        pill.addRoundedRect(capsule, height / 2, height / 2);
        painter.fillPath(pill, withAlpha(Qt::black, 0.35));
        drawWhiteLabel(painter, { capsule.left() + 8, capsule.center().y() }, facts.symbol, facts.shortName,
            font, false);
    } else {
        painter.fillRect(area, withAlpha(Qt::black, 0.4));
        QFont font = textFont(TextStyle::callout);
        font.setWeight(QFont::DemiBold);
        const QString off = QStringLiteral("Off");
        // The label is drawn from its left edge, so centring it needs the width beforehand: 40 px
        // wide in a 296 px banner, it starts at 148 - 20 = 128.
        const qreal width = drawWhiteLabel(painter, {}, QStringLiteral("power"), off, font, true);
        drawWhiteLabel(painter, { area.center().x() - width / 2, area.center().y() }, QStringLiteral("power"),
            off, font, false);
    }
    painter.setClipping(false);
    painter.setPen(QPen(withAlpha(primaryText(palette()), 0.1), 1));
    painter.drawPath(shape);
}

EffectCell::EffectCell(WeatherEffect effect, bool selected, bool weatherOn, QWidget* parent)
    : QAbstractButton(parent)
    , effect_(effect)
    , weatherOn_(weatherOn)
{
    const QString& name = panelFacts(effect).shortName;
    setCheckable(true);
    setChecked(selected);
    setToolTip(name.toHtmlEscaped());
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EffectCell::sizeHint() const
{
    QFont font = textFont(TextStyle::caption);
    // The sum mirrors paintEvent(): 5 px above the tile, the 28 px tile, 5 px between, the text
    // and 5 px below. A text 14 px high gives 57. Change both places together. The width can be
    // tiny because the cell expands with its column.
    return { 10, 5 + 28 + 5 + QFontMetrics(font).height() + 5 };
}

void EffectCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = pageTint(pageForEffect(effect_));
    const bool selected = isChecked();
    // The inset is half of the 1.5 px outline, so the stroke stays within the widget.
    const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(area, 9, 9);
        painter.fillPath(shape, withAlpha(tint, 0.18));
        painter.setPen(QPen(withAlpha(tint, 0.6), 1.5));
        painter.drawPath(shape);
    }
    // The other cells fade a little while the weather is on, so the chosen one stands out.
    QColor tileColour = tint;
    // Hue and lightness stay and the saturation drops to 85 %. With the weather off, all cells
    // keep the full tint.
    if (!selected && weatherOn_)
        tileColour = QColor::fromHslF(tint.hslHueF(), tint.hslSaturationF() * 0.85f, tint.lightnessF());
    // Dividing by 2.0 keeps the half pixel of an odd spare width: a cell 93 px wide puts the tile
    // at 32.5.
    const QRectF tile((width() - 28) / 2.0, 5, 28, 28);
    IconTile::paint(painter, tile, panelFacts(effect_).symbol, tileColour, devicePixelRatioF());

    QFont font = textFont(TextStyle::caption);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    const QRectF textArea(2, tile.bottom() + 5, width() - 4, QFontMetricsF(font).height());
    QString text = panelFacts(effect_).shortName;
    // A name that is too wide first gets a font of four fifths the size, but no less than 8 px (12
    // px becomes 9), and is cut with an ellipsis if it still does not fit. The check comes after
    // the weight is set, since the bold text of the chosen cell is usually wider.
    if (QFontMetricsF(font).horizontalAdvance(text) > textArea.width()) {
        font.setPixelSize(std::max(8, font.pixelSize() * 4 / 5));
        text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textArea.width());
    }
    painter.setFont(font);
    painter.setPen(selected ? primaryText(palette()) : secondaryText(palette()));
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

} // namespace kelvara::app
