/*
 * Paints one tip as a widget of fixed width whose height follows its wrapped message. The size,
 * the outline and the painting rest on the same constants and text height, so a change to one must
 * be carried through the others. The pointing reserves room for the arrow; outline() turns it and
 * the shift into one path, which paintEvent() fills and strokes before laying the picture and text
 * on top.
 */
#include "Kelvara/Tips/TipBubbleView.hpp"

#include "Kelvara/Kit/FaceTile.hpp"
#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/CharacterTile.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace kelvara::app {

namespace {

using TipGeometry::Pointing;

constexpr int textWidth = 250;
constexpr int pictureSize = 40;
constexpr int symbolSize = 36;
constexpr int spacing = 12;
constexpr int padX = 14;
constexpr int padY = 12;
constexpr double corner = 14;

// The match is exact, case included. An unknown or empty name gives cyan, so painting has a colour
// whatever the content says.
QColor tintColour(const std::string& name)
{
    static const std::pair<const char*, NamedColour> names[] = {
        { "cyan", NamedColour::cyan },
        { "orange", NamedColour::orange },
        { "blue", NamedColour::blue },
        { "green", NamedColour::green },
        { "red", NamedColour::red },
        { "purple", NamedColour::purple },
    };
    for (const auto& [key, colour] : names)
        if (name == key)
            return namedColour(colour);
    return namedColour(NamedColour::cyan);
}

QFont titleFont()
{
    return pixelFont(13, QFont::DemiBold);
}

QFont messageFont()
{
    return pixelFont(12);
}

} // namespace

TipBubbleView::TipBubbleView(const TipContent& content, Pointing pointing, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , pointing_(pointing)
{
    // Loaded once here so that painting can reuse it. If the app icon comes out null, paintEvent()
    // falls through to the symbol.
    if (content_.appIcon && !content_.face)
        picture_ = KelvaraIcon::picture();
    else if (!content_.character.empty())
        picture_ = CharacterArt::image(QString::fromStdString(content_.character));
    // The text is painted rather than held in labels, so assistive tools get it from here: "Title"
    // and "Body" read as "Title. Body".
    setAccessibleName(QString::fromStdString(content_.title + ". " + content_.message));
    resize(sizeHint());
}

void TipBubbleView::setPointing(Pointing pointing)
{
    pointing_ = pointing;
    resize(sizeHint());
    // Up and down take the same height, so resize() changes nothing when one turns into the other;
    // this repaint is what moves the arrow.
    update();
}

void TipBubbleView::setArrowShift(double shift)
{
    shift_ = shift;
    update();
}

void TipBubbleView::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    update();
}

// The 10000 leaves the height open, so wrapping at textWidth decides it. The 2 is the gap between
// title and message; paintEvent() leaves the same gap, and the two must change together.
int TipBubbleView::textHeight() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics message(messageFont());
    const QRect wrapped = message.boundingRect(
        QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, QString::fromStdString(content_.message));
    return title.height() + 2 + wrapped.height();
}

QSize TipBubbleView::sizeHint() const
{
    const int margin = static_cast<int>(TipGeometry::margin);
    const int arrowRoom = pointing_ == Pointing::none ? 0 : static_cast<int>(TipGeometry::arrow);
    const int inner = std::max(pictureSize, textHeight());
    // The width comes to 28 + 28 + 40 + 12 + 250 = 358. With an arrow and a text no taller than
    // the picture, the height is 28 + 24 + 40 + 9 = 101.
    return { 2 * margin + 2 * padX + pictureSize + spacing + textWidth,
        2 * margin + 2 * padY + inner + arrowRoom };
}

QRectF TipBubbleView::bubbleRect() const
{
    const double margin = TipGeometry::margin;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

QPainterPath TipBubbleView::outline() const
{
    const QRectF r = bubbleRect();
    const double arrow = TipGeometry::arrow;
    // The body gives up the arrow's height on the arrow's side, so the tip ends exactly on the
    // edge of bubbleRect().
    QRectF body = r;
    if (pointing_ == Pointing::up)
        body.setTop(r.top() + arrow);
    else if (pointing_ == Pointing::down)
        body.setBottom(r.bottom() - arrow);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(body, corner, corner);
    const double tipX = TipGeometry::arrowTipX(r.left(), r.width(), shift_);
    // The triangle's base lies half a point inside the body so the two meet without a seam.
    if (pointing_ == Pointing::up) {
        path.moveTo(tipX - arrow, r.top() + arrow + 0.5);
        path.lineTo(tipX, r.top());
        path.lineTo(tipX + arrow, r.top() + arrow + 0.5);
        path.closeSubpath();
    } else if (pointing_ == Pointing::down) {
        path.moveTo(tipX - arrow, r.bottom() - arrow - 0.5);
        path.lineTo(tipX, r.bottom());
        path.lineTo(tipX + arrow, r.bottom() - arrow - 0.5);
        path.closeSubpath();
    }
    // Merges body and triangle into one contour; otherwise the stroke in paintEvent() would also
    // draw the arrow's base across the body.
    return path.simplified();
}

void TipBubbleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    if (translucent_) {
        // A soft shadow: the outline spread out in fading rings, 4 points lower.
        for (int ring = 10; ring >= 1; ring -= 3) {
            QPen pen(QColor(0, 0, 0, 10));
            // Rings 10, 7, 4 and 1 give pens 20, 14, 8 and 2 wide, half of each outside the
            // outline. The widest reaches 10 out and, moved 4 down, 14 at the bottom: the whole
            // margin, so a larger one would be cut off.
            pen.setWidthF(ring * 2.0);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(path.translated(0, 4), pen);
        }
    }
    const QColor base = palette().color(QPalette::Window);
    QColor fill = base;
    fill.setAlpha(translucent_ ? 242 : 255);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(QColor(255, 255, 255, 46), 1));

    const QRectF r = bubbleRect();
    double top = r.top() + padY + (pointing_ == Pointing::up ? TipGeometry::arrow : 0);
    const double innerHeight = std::max<double>(pictureSize, textHeight());
    const QRectF pictureBox(r.left() + padX, top + (innerHeight - pictureSize) / 2, pictureSize, pictureSize);
    const qreal ratio = devicePixelRatioF();
    // A name that characterNamed() does not know leaves this empty; the picture loaded by the
    // constructor, if there is one, is drawn instead.
    const std::optional<CharacterName> character = content_.face || content_.appIcon
        ? std::nullopt
        : characterNamed(QString::fromStdString(content_.character));
    if (content_.face) {
        FaceTile::paint(painter, pictureBox, tintColour(content_.tint));
    } else if (character) {
        // The same tile as the tray panel's.
        CharacterTile::paint(painter, pictureBox, *character, tintColour(content_.tint), ratio);
    } else if (!picture_.isNull()) {
        if (!content_.appIcon) {
            IconTile::paintBackground(painter, pictureBox, tintColour(content_.tint));
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF inset = content_.appIcon ? pictureBox : pictureBox.adjusted(3, 3, -3, -3);
        painter.drawImage(inset, picture_);
    } else {
        const double pad = (pictureSize - symbolSize) / 2.0;
        IconTile::paint(painter, pictureBox.adjusted(pad, pad, -pad, -pad),
            QString::fromStdString(content_.symbol), tintColour(content_.tint), ratio);
    }

    const double textLeft = pictureBox.right() + spacing;
    // Whichever of picture and text is shorter is centred against the other: a text 30 high starts
    // 5 lower beside the 40 picture, while a text 60 high moves the picture down by 10.
    top += (innerHeight - textHeight()) / 2;
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics title(titleFont());
    painter.drawText(QRectF(textLeft, top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromStdString(content_.title));
    painter.setFont(messageFont());
    painter.setPen(secondaryText(palette()));
    painter.drawText(QRectF(textLeft, top + title.height() + 2, textWidth, 10000),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(content_.message));
}

} // namespace kelvara::app
