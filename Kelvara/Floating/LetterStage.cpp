/*
 * Draws one frame of the letter animation from the time t alone: paint() asks LetterClock for the
 * positions and progress of that moment and places the envelope and the sheet by them. The
 * envelope is drawn before 1.45 and the sheet from 1.05 on, so in between both are there with the
 * sheet on top. Nothing is carried from frame to frame except two shadow caches, one for each
 * object, which spare blurring a picture again at every frame.
 */
#include "Kelvara/Floating/LetterStage.hpp"

#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"

#include <QPainter>

#include <cmath>

namespace kelvara::app {

namespace LetterStage {

namespace {

// A shadow of a picture at a size, made once per picture size and kept.
struct CachedShadow {
    QSize size;
    qint64 key = 0;
    QImage shadow;
};

// Returns the kept shadow while picture and pixel size are the same, and rebuilds it otherwise.
// Blur and opacity are not part of the comparison, so one cache must always be used with the same
// two values. The reference points into the cache and changes with the next rebuild.
const QImage& shadowOf(CachedShadow& cache, const QImage& picture, QSizeF size, double blur, double opacity)
{
    const QSize pixels = size.toSize();
    // Copies of a QImage share their cacheKey until one is modified, so the image the shelf hands
    // out at each frame still matches here.
    if (cache.key != picture.cacheKey() || cache.size != pixels) {
        cache.key = picture.cacheKey();
        cache.size = pixels;
        cache.shadow = picture.isNull()
            ? QImage()
            : softShadow(
                picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), blur, opacity);
    }
    return cache.shadow;
}

void drawShadow(QPainter& painter, const QImage& shadow, const QRectF& box, QPointF offset)
{
    if (shadow.isNull())
        return;
    // The shadow is wider than its box by the blur's margin; half the difference is the margin on
    // one side. A shadow 376 wide for a box of 320 gives 28, so it starts 28 left of and above the
    // box, before the offset.
    const double room = (shadow.width() - box.width()) / 2;
    painter.drawImage(box.topLeft() + offset - QPointF(room, room), shadow);
}

// Breaks the seal as `seal` goes from 0 to 1: the halves start edge to edge, then move apart, tilt
// away from each other, fall and fade out.
void paintSeal(QPainter& painter, const QRectF& envelope, double seal)
{
    const double w = envelope.width();
    const double h = envelope.height();
    const double s = 0.13 * w;
    const double fall = 46 * seal * seal;
    painter.save();
    painter.setOpacity(painter.opacity() * (1 - seal));
    for (const auto& [name, side] :
        { std::pair { "letter-seal-left", -1.0 }, std::pair { "letter-seal-right", 1.0 } }) {
        const QImage half = letterPicture(QString::fromLatin1(name));
        const double height = fittedHeight(half, s);
        // On an envelope 320 wide, s is 41.6 and the halves meet at x = 163.2. At seal 0 their
        // centres are at 142.4 and 184; at seal 1 each is 10 further out and 46 lower. The fall is
        // squared, so it starts slowly: halfway it is 11.5.
        const QPointF centre
            = envelope.topLeft() + QPointF(0.51 * w + side * (s / 2 + 10 * seal), 0.56 * h + fall);
        painter.save();
        painter.translate(centre);
        painter.rotate(side * 28 * seal);
        drawFitted(painter, half, QRectF(-s / 2, -height / 2, s, height));
        painter.restore();
    }
    painter.restore();
}

void paintPaper(QPainter& painter, const LetterModel& model, double t, const QRectF& rest)
{
    static CachedShadow cache;
    const LetterClock::Sheet sheet = LetterClock::sheet(t);
    painter.save();
    // Turned about its centre, dropped, then unfolded downward from its top edge.
    painter.translate(rest.center());
    painter.rotate(-1.5);
    painter.translate(-rest.center());
    // The origin moves to the sheet's top left corner, so that the vertical scale below leaves the
    // top edge where it is.
    painter.translate(rest.left(), rest.top() + sheet.drop);
    painter.translate(rest.width() / 2, 0);
    painter.scale(1, sheet.heightScale);
    painter.translate(-rest.width() / 2, 0);
    const QImage paper = letterPicture(QStringLiteral("letter-paper"));
    // The offset is divided by the height scale because the painter multiplies it again: at 0.5 it
    // is 16 here and 8 on the stage. The floor of 0.01 avoids a division by zero while the sheet
    // is folded flat.
    drawShadow(painter, shadowOf(cache, paper, rest.size(), 14, 0.35), QRectF(QPointF(0, 0), rest.size()),
        QPointF(0, 8 / std::max(sheet.heightScale, 0.01)));
    LetterPaper::paint(painter, model, t);
    painter.restore();
}

} // namespace

Layout layout(double rowHeight)
{
    const QSizeF paper = LetterPaper::size;
    // The gap counts only when there is a row. For a sheet 500 high and a row of 40 the stack is
    // 554, so the sheet starts at 73 and the row at 587.
    const double stack = paper.height() + (rowHeight > 0 ? rowSpacing + rowHeight : 0);
    const double top = (size.height() - stack) / 2;
    Layout result;
    result.paper = QRectF((size.width() - paper.width()) / 2, top, paper.width(), paper.height());
    result.row = QRectF(0, top + paper.height() + rowSpacing, size.width(), rowHeight);
    return result;
}

bool paperShown(double t)
{
    return t >= 1.05;
}

bool buttonsShown(double t)
{
    return t >= LetterClock::writingStarts;
}

void paintEnvelope(QPainter& painter, double t, Vec2 fromGift, QPointF centre)
{
    static CachedShadow cache;
    const LetterClock::Envelope e = LetterClock::envelope(t);
    const Vec2 start = LetterClock::envelopeStart(fromGift);
    const QImage closed = letterPicture(QStringLiteral("letter-envelope-closed"));
    const QImage open = letterPicture(QStringLiteral("letter-envelope-open"));
    // The taller picture sets the box, and either one alone is enough to draw the envelope.
    const double height = std::max(fittedHeight(closed, envelopeWidth), fittedHeight(open, envelopeWidth));
    if (height <= 0)
        return;
    const QRectF box(-envelopeWidth / 2, -height / 2, envelopeWidth, height);
    painter.save();
    // Moves before scaling, so the flight and the drop of up to 160 are in stage units whatever
    // the envelope's size.
    painter.translate(centre
        + QPointF(start.x * (1 - e.arrival), 160 * e.departure * e.departure + start.y * (1 - e.arrival)));
    const double scale = 0.3 + 0.7 * e.arrival;
    painter.scale(scale, scale);
    painter.setOpacity(painter.opacity() * (1 - e.departure));
    drawShadow(
        painter, shadowOf(cache, closed.isNull() ? open : closed, box.size(), 10, 0.3), box, QPointF(0, 6));
    // The two pictures share their bottom edge.
    const auto bottomAligned = [&](const QImage& picture, double opacity) {
        const double h = fittedHeight(picture, envelopeWidth);
        painter.save();
        // Multiplying by the current opacity keeps the fade of the departure in both pictures;
        // setOpacity alone would replace it.
        painter.setOpacity(painter.opacity() * opacity);
        drawFitted(painter, picture, QRectF(box.left(), box.bottom() - h, envelopeWidth, h));
        painter.restore();
    };
    bottomAligned(closed, 1 - e.opening);
    bottomAligned(open, e.opening);
    if (t >= 0.5 && t < 1.05)
        paintSeal(painter, box, e.seal);
    painter.restore();
}

void paint(QPainter& painter, const LetterModel& model, double t, double fade, double rowHeight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (t < 1.45)
        paintEnvelope(painter, t, model.fromGift(), QPointF(size.width() / 2, size.height() / 2));
    if (paperShown(t)) {
        painter.setOpacity(fade);
        // The row takes room only once the buttons are shown. With a row of 40 the sheet then
        // rests (14 + 40) / 2 = 27 higher.
        paintPaper(painter, model, t, layout(buttonsShown(t) ? rowHeight : 0).paper);
    }
    painter.restore();
}

} // namespace LetterStage
} // namespace kelvara::app
