/*
 * Turns the model's clock into what the panel shows. Each timer tick calls frame(), which places
 * and fades the button row and asks for a repaint; painting and mouse presses then work out the
 * moment again for themselves, so no animation time is stored in the view. The model's finished
 * signal stops the ticks, and the buttons only call the model's callbacks, which must be set
 * before anyone can press them.
 */
#include "Kelvara/Floating/SantaLetterView.hpp"

#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/LetterStage.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace kelvara::app {

SantaLetterView::SantaLetterView(LetterModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    model_->setParent(this);
    setObjectName(QStringLiteral("santaLetter"));
    setFixedSize(LetterStage::size.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(LetterPaper::spokenText(*model_));

    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("letterButtons"));
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch();
    connect(addButton(tr("Save as image"), "letterSave"), &QPushButton::clicked, this,
        [this] { model_->onSave(); });
    connect(addButton(tr("Copy"), "letterCopy"), &QPushButton::clicked, this, [this] { model_->onCopy(); });
    connect(
        addButton(tr("Close"), "letterClose"), &QPushButton::clicked, this, [this] { model_->onClose(); });
    layout->addStretch();
    // The effect belongs to the row once set on it; the view keeps the pointer only to change the
    // opacity.
    rowFade_ = new QGraphicsOpacityEffect(row_);
    row_->setGraphicsEffect(rowFade_);
    row_->adjustSize();
    // Hidden explicitly, so showing the panel does not bring the row up with it; frame() decides
    // when it appears.
    row_->hide();

    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &SantaLetterView::frame);
    // One more frame is drawn after the timer stops, so the view rests on the finished state and
    // not on the last tick before it.
    connect(model_, &LetterModel::finishedChanged, this, [this] {
        frames_.stop();
        frame();
    });
    connect(model_, &LetterModel::skippedChanged, this, &SantaLetterView::frame);
    // A model that is already finished never starts the timer; the single call below puts its
    // state on screen.
    if (!model_->finished())
        frames_.start();
    frame();
}

// Needs the row's layout to be in place already. Buttons appear in the order of the calls, centred
// between the two stretches.
QPushButton* SantaLetterView::addButton(const QString& title, const char* name)
{
    QPushButton* button = borderedButton(title, row_);
    button->setObjectName(QString::fromLatin1(name));
    static_cast<QHBoxLayout*>(row_->layout())->addWidget(button);
    return button;
}

LetterClock::Moment SantaLetterView::moment() const
{
    return LetterClock::moment(model_->now() - model_->start(), model_->reduceMotion(), model_->skipped());
}

void SantaLetterView::frame()
{
    const LetterClock::Moment now = moment();
    const bool shown = LetterStage::buttonsShown(now.t);
    if (shown) {
        const LetterStage::Layout place = LetterStage::layout(row_->sizeHint().height());
        row_->setGeometry(place.row.toRect());
        // The row comes in with a short fade, and with the letter's own fade without motion.
        const double entering
            = model_->reduceMotion() ? 1 : std::min((now.t - LetterClock::writingStarts) / 0.2, 1.0);
        // With motion, 0.1 seconds into the writing entering is 0.5, so at a fade of 1 the row is
        // half opaque; from 0.2 seconds on only the letter's own fade counts.
        rowFade_->setOpacity(entering * now.fade);
    }
    row_->setVisible(shown);
    update();
}

void SantaLetterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Goes down first, since the stage is painted over it.
    if (backdrop_)
        LetterImage::paintNight(painter, rect());
    const LetterClock::Moment now = moment();
    const double rowHeight = row_->sizeHint().height();
    LetterStage::paint(painter, *model_, now.t, now.fade, rowHeight);
}

void SantaLetterView::mousePressEvent(QMouseEvent* event)
{
    const double t = moment().t;
    const QRectF paper
        = LetterStage::layout(LetterStage::buttonsShown(t) ? row_->sizeHint().height() : 0).paper;
    // While the envelope flies there is no paper to tap.
    if (event->button() == Qt::LeftButton && LetterStage::paperShown(t)
        && paper.contains(event->position())) {
        // Skipping changes the moment that is drawn, while finishing stops the frame timer, which
        // would otherwise run on until the controller's one-shot ends it.
        model_->setSkipped(true);
        model_->setFinished(true);
        return;
    }
    // Other presses go to the base class, which ignores them so that the panel underneath can have
    // them.
    QWidget::mousePressEvent(event);
}

void SantaLetterView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, [this] { model_->onCopy(); });
    menu.exec(event->globalPos());
}

} // namespace kelvara::app
