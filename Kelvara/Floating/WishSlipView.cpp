/*
 * Draws the slip and turns typing and clicks into calls on the model. `frame` is the heartbeat: it
 * settles the opening, places the child widgets and asks for a repaint, with every position
 * derived from the model's clock through `wishMotion`, so a late frame skips ahead instead of
 * slowing the motion. The shake runs apart, on its own animation, which moves `shakeNow_` towards
 * the model's count. The text field and its painted copy take turns, so `placeChildren` and
 * `paintEvent` must agree on the geometry.
 */
#include "Kelvara/Floating/WishSlipView.hpp"

#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

constexpr QSizeF stageSize { 520, 330 };
constexpr double stackSpacing = 14;
// Matches the buttons' fixed height of 30 plus the row's margins of 8 above and below.
constexpr double rowHeight = 46;
constexpr double defaultPaperHeight = 216; // a slip without its picture keeps its place
constexpr double pencilWidth = 46;
const QColor ink = QColor::fromRgbF(0.24f, 0.14f, 0.08f);

QString title()
{
    return QObject::tr("Make a wish");
}

QImage paperPicture()
{
    return wishPicture(hasWishPicture(QStringLiteral("wish-slip")) ? QStringLiteral("wish-slip")
                                                                   : QStringLiteral("wish-slip-pencil"));
}

double paperHeight()
{
    const double height = fittedHeight(paperPicture(), WishSlipView::paperWidth);
    return height > 0 ? height : defaultPaperHeight;
}

} // namespace

// After a send with motion, `fold` is 0.5 at 0.3 s and 1 at 0.6 s; only then does `fly` start,
// reaching 1 at 1.2 s, just before the hand-over at 1.25 s. Without motion the fold ends at 0.2 s,
// and at the hand-over at 0.4 s `fly` is about 0.33, where the star is already fully opaque.
WishMotion wishMotion(double opened, double sent, bool reduceMotion)
{
    WishMotion m;
    m.appear = reduceMotion ? 1 : std::min(std::max(opened, 0.0) / 0.45, 1.0);
    if (sent >= 0) {
        const double foldTime = reduceMotion ? 0.2 : 0.6;
        m.fold = std::min(sent / foldTime, 1.0);
        m.fly = std::clamp((sent - foldTime) / 0.6, 0.0, 1.0);
    }
    // A full fold leaves 1 - 0.92 = 0.08 of the width. The floor of 0.04 matters at the opening,
    // where `appear` is 0 and the painter's scale would otherwise collapse to zero.
    m.widthScale = std::max((1 - 0.92 * m.fold) * m.appear, 0.04);
    m.heightScale = 1 - 0.4 * m.fold;
    // The star overshoots: it grows to 1.2 at `fly` 0.6, then shrinks to 1 at the end, passing 1.1
    // at 0.8. Both branches meet at 1.2, so there is no jump.
    const double pop = m.fly < 0.6 ? m.fly / 0.6 * 1.2 : 1.2 - 0.2 * (m.fly - 0.6) / 0.4;
    m.starScale = reduceMotion ? 1 : pop;
    m.starOpacity = std::min(3 * m.fly, 1.0);
    return m;
}

double shakeOffset(double shakes)
{
    // Each whole step of the count makes two full swings of up to 8 either way: 0.125 gives 8,
    // 0.25 gives 0. Whole counts come to rest at practically 0, so a finished shake leaves the
    // slip in place.
    return 8 * std::sin(4 * std::numbers::pi * shakes);
}

WishSlipView::WishSlipView(WishModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("wishSlip"));
    setFixedSize(stageSize.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title());

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("wishField"));
    field_->setFrame(false);
    field_->setFont(handwriting(Hand::regular, 20));
    field_->setPlaceholderText(tr("I wish…"));
    field_->setAccessibleName(tr("Your wish"));
    field_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ink);
    QColor placeholder = ink;
    placeholder.setAlphaF(0.35f);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    field_->setPalette(palette);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // This signal also fires when the program sets the text; `textEdited` ends that loop by
    // comparing with the model.
    connect(field_, &QLineEdit::textChanged, this, &WishSlipView::textEdited);
    // Return does not pass through the send button and its disabled state, so it has to ask
    // `canSend` itself.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (model_.canSend())
            model_.send(false);
    });

    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("wishButtons"));
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    send_ = new QPushButton(tr("Send to Santa"), row_);
    send_->setObjectName(QStringLiteral("wishSend"));
    send_->setStyleSheet(QStringLiteral("QPushButton { background: #b81f24; color: white; border: none; "
                                        "border-radius: 6px; padding: 0 14px; font-weight: 600; }"
                                        "QPushButton:disabled { background: #dca5a7; color: #fff5f5; }"));
    quiet_ = new QPushButton(tr("Wish quietly"), row_);
    quiet_->setObjectName(QStringLiteral("wishQuietly"));
    quiet_->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #3d2414; border: 1px solid "
                                         "#c9b99a; border-radius: 6px; padding: 0 14px; }"));
    for (QPushButton* button : { send_, quiet_ }) {
        button->setFixedHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }
    connect(send_, &QPushButton::clicked, this, [this] { model_.send(false); });
    connect(quiet_, &QPushButton::clicked, this, [this] { model_.send(true); });
    rowFade_ = new QGraphicsOpacityEffect(row_);
    row_->setGraphicsEffect(rowFade_);
    row_->adjustSize();

    shake_.setDuration(400);
    shake_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shakeNow_ = value.toDouble();
        placeChildren();
        update();
    });
    // A running animation ignores `start`, hence the stop. Starting from the value on screen
    // avoids a jump: a second correction at 0.4 runs from 0.4 to 2, not from 1.
    connect(&model_, &WishModel::shakesChanged, this, [this] {
        shake_.stop();
        shake_.setStartValue(shakeNow_);
        shake_.setEndValue(static_cast<double>(model_.shakes()));
        shake_.start();
    });
    connect(&model_, &WishModel::textChanged, this, [this] {
        // In ordinary typing the field already holds these words; setting them again would throw
        // the cursor to the end.
        if (field_->text() != model_.text())
            field_->setText(model_.text());
        send_->setEnabled(model_.canSend());
        update();
    });
    // The timer usually stopped when the slip settled, so the send starts it again. The direct
    // call hides the field and buttons without waiting for the first tick.
    connect(&model_, &WishModel::sendingChanged, this, [this] {
        frames_.start();
        frame();
    });
    // Signals report only later changes, so the starting state is read from the model here.
    send_->setEnabled(model_.canSend());
    shakeNow_ = model_.shakes();

    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &WishSlipView::frame);
    frames_.start();
    frame();
}

double WishSlipView::fieldWidth() const
{
    return hasWishPicture(QStringLiteral("wish-pencil")) ? 330 : 270;
}

std::optional<double> WishSlipView::pencilOffset() const
{
    if (!hasWishPicture(QStringLiteral("wish-pencil")))
        return std::nullopt;
    // On an empty slip the pencil waits after "I wish…" rather than over it.
    const QString shown = model_.text().isEmpty() ? field_->placeholderText() : model_.text();
    // Must measure with the field's font. Words 100 wide put the pencil at 106; the cap stops it
    // at 326, inside the field's 330, however long the wish is.
    const double width = QFontMetricsF(handwriting(Hand::regular, 20)).horizontalAdvance(shown);
    return std::min(width, 320.0) + 6;
}

QRectF WishSlipView::paperBox() const
{
    const double height = paperHeight();
    // Paper, gap and button row are centred as one block. At the default height that is 216 + 14 +
    // 46 = 276, so the top is (330 - 276) / 2 = 27 and the row starts at 257.
    const double top = (stageSize.height() - (height + stackSpacing + rowHeight)) / 2;
    return { (stageSize.width() - paperWidth) / 2, top, paperWidth, height };
}

QRectF WishSlipView::fieldBox() const
{
    const QRectF paper = paperBox();
    const double titleHeight = QFontMetricsF(handwriting(Hand::bold, 22)).height();
    const double fieldHeight = QFontMetricsF(handwriting(Hand::regular, 20)).height() + 6;
    // Title and field form one block around the paper's centre, 4 apart. With heights of 26 and 30
    // the block is 60, and the field starts at -30 + 26 + 4 = 0 from the centre.
    const double top = paper.center().y() - (titleHeight + 4 + fieldHeight) / 2 + titleHeight + 4;
    return { paper.left() + 30, top, fieldWidth(), fieldHeight };
}

WishMotion WishSlipView::motion() const
{
    const double now = model_.now();
    // Zero already means the moment of sending, so a negative value has to stand for an unsent
    // wish.
    const double sent = model_.sentAt() ? now - *model_.sentAt() : -1;
    return wishMotion(now - model_.opened(), sent, model_.reduceMotion());
}

void WishSlipView::textEdited(const QString& text)
{
    if (text == model_.text())
        return;
    // Read before `write`, whose change signal can refill the field and move the cursor to the
    // end. The limit covers a text that cleaning made shorter than the old position.
    const int cursor = field_->cursorPosition();
    if (model_.write(text))
        field_->setCursorPosition(std::min<int>(cursor, static_cast<int>(model_.text().size())));
}

void WishSlipView::placeChildren()
{
    const WishMotion m = motion();
    const QRectF field = fieldBox().translated(shakeOffset(shakeNow_), 0);
    field_->setGeometry(field.toRect());
    // The field is a real widget only while the slip stands still; when it moves the text is painted.
    const bool still = m.appear >= 1 && !model_.sending();
    // Acting only on a change keeps the focus from being claimed again on every frame.
    if (field_->isVisible() != still) {
        field_->setVisible(still);
        if (still && isVisible())
            field_->setFocus();
    }
    const QRectF paper = paperBox();
    const QSize row = row_->sizeHint();
    row_->setGeometry(static_cast<int>(std::lround(stageSize.width() / 2 - row.width() / 2.0)),
        static_cast<int>(std::lround(paper.bottom() + stackSpacing)), row.width(), row.height());
    row_->setVisible(!model_.sending());
    rowFade_->setOpacity(m.appear);
}

void WishSlipView::frame()
{
    const double opened = model_.now() - model_.opened();
    // 0.65 s lies beyond the 0.45 s unfolding, so the frame that stops the timer still places
    // everything fully open.
    if (!model_.settled() && opened >= settleSeconds)
        model_.setSettled(true);
    // Nothing moves between the settling and the send.
    if (model_.settled() && !model_.sending())
        frames_.stop();
    placeChildren();
    update();
}

// Paints from back to front: the backdrop, the buttons' capsule, the slip with its words and
// pencil, then the star. It reads the clock itself, so a repaint between frames shows the current
// moment.
void WishSlipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (backdrop_)
        LetterImage::paintNight(painter, rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const WishMotion m = motion();
    const QRectF paper = paperBox();

    if (!model_.sending()) {
        // The row's capsule, behind its buttons, fading in with the opening.
        const QRectF capsule = QRectF(row_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.save();
        painter.setOpacity(m.appear);
        QPainterPath shape;
        shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 40));
        painter.fillPath(shape, QColor::fromRgbF(0.99f, 0.96f, 0.89f));
        painter.restore();
    }

    painter.save();
    painter.setOpacity(1 - m.fly);
    // The slip scales about its own centre: at full fold an edge 220 away lands 17.6 away. The
    // shake is added outside the scaling, so folding does not shrink it.
    painter.translate(paper.center() + QPointF(shakeOffset(shakeNow_), 0));
    painter.scale(m.widthScale, m.heightScale);
    painter.translate(-paper.center());
    drawFitted(painter, paperPicture(), paper);
    // Taken without the shake, which the painter's translation already holds; adding it here would
    // move the words twice as far.
    const QRectF field = fieldBox();
    const QFont titleFont = handwriting(Hand::bold, 22);
    painter.setFont(titleFont);
    painter.setPen(ink);
    const double titleHeight = QFontMetricsF(titleFont).height();
    painter.drawText(QRectF(field.left(), field.top() - 4 - titleHeight, paperWidth - 30, titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter, title());
    if (!field_->isVisible()) {
        // The field's words as they stand, drawn with the moving slip.
        QColor colour = ink;
        if (model_.text().isEmpty())
            colour.setAlphaF(0.35f);
        painter.setFont(field_->font());
        painter.setPen(colour);
        painter.drawText(field.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            model_.text().isEmpty() ? field_->placeholderText() : model_.text());
    }
    if (const std::optional<double> offset = pencilOffset()) {
        const QImage pencil = wishPicture(QStringLiteral("wish-pencil"));
        const double height = fittedHeight(pencil, pencilWidth);
        const QRectF box(field.left() + *offset, field.center().y() - height / 2 - 14, pencilWidth, height);
        drawFitted(painter, pencil, box);
    }
    painter.restore();

    // Drawn after the restore, so the slip's fade and scale do not touch it. The two overlap for a
    // while: at `fly` 0.2 the slip has opacity 0.8 and the star 0.6.
    if (m.fly > 0) {
        painter.save();
        painter.setOpacity(m.starOpacity);
        painter.translate(paper.center());
        painter.scale(m.starScale, m.starScale);
        QRadialGradient glow(QPointF(0, 0), 70);
        glow.setColorAt(0, QColor::fromRgbF(1.0f, 0.85f, 0.4f, 0.7f));
        glow.setColorAt(1, QColor::fromRgbF(1.0f, 0.85f, 0.4f, 0.0f));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(0, 0), 70, 70);
        const QImage star = wishPicture(QStringLiteral("wish-star"));
        const double height = fittedHeight(star, 64);
        drawFitted(painter, star, QRectF(-32, -height / 2, 64, height));
        painter.restore();
    }
}

} // namespace kelvara::app
