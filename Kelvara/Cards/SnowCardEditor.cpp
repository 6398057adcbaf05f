/*
 * Builds the card editor: an optional intro, then a sheet with the preview, the form, a status
 * line and the action buttons. The model is the shared state: its signals drive the updates here,
 * and clicks call back into it. A change of words, design, size or kind makes the preview render
 * the still face into a picture and set the animated layers over it. The editor then works out the
 * window light for kind, design and size changes and raises a counter in the model, which brings
 * the preview back for its layers. The model is held weakly, but pictures and lights are plain
 * references that must last as long as the widgets use them.
 */
#include "Kelvara/Cards/SnowCardEditor.hpp"

#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/CardTexts.hpp"
#include "Kelvara/Cards/EnvelopeIntro.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardForm.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvara::app {

namespace {

// Serves both as the palette's window colour and as the fill of the painted sheet, so the two must
// stay the same colour.
QColor editorPaper()
{
    return QColor::fromRgbF(0.99f, 0.97f, 0.92f);
}

// The light scheme on everything inside, whatever the desktop's theme.
QPalette lightPalette()
{
    // This constructor derives a whole palette from a button and a window colour; the roles below
    // are then set by hand. setColor without a group covers the disabled group too, so these roles
    // do not change when a control is switched off.
    QPalette palette(QColor(236, 236, 236), editorPaper());
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 110));
    return palette;
}

// The cream sheet behind the editor's controls, with its shadow, centred in the panel.
class EditorSheet final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF sheet((width() - SnowCardEditor::sheetWidth) / 2.0,
            (height() - SnowCardEditor::sheetHeight) / 2.0, SnowCardEditor::sheetWidth,
            SnowCardEditor::sheetHeight);
        // The soft edge comes from ten faint rounded rectangles, largest first. At the sheet's
        // border all ten overlap and darken it by about 24 % (1 − (1 − 7/255)^10), while the
        // outermost ring gets under 3 %. With the shift of 4 the shadow reaches 10 to the sides,
        // 14 below and 6 above, so the widget needs that much room around the sheet.
        for (int step = 10; step >= 1; --step) {
            QPainterPath shadow;
            shadow.addRoundedRect(
                sheet.translated(0, 4).adjusted(-step, -step, step, step), 20 + step, 20 + step);
            painter.fillPath(shadow, QColor(0, 0, 0, 7));
        }
        QPainterPath paper;
        paper.addRoundedRect(sheet, 20, 20);
        painter.fillPath(paper, editorPaper());
    }
};

} // namespace

// Copies the model's present choices, so a face does not follow later changes and has to be built
// again for each render. The field `plain` is not set here and keeps its default.
SnowCardFace cardFace(const SnowCardModel& model)
{
    SnowCardFace face;
    face.design = model.design();
    face.size = model.size();
    face.words = model.words();
    face.footer = model.footer();
    face.wallpaperID = model.wallpaperID();
    return face;
}

SnowCardPreview::SnowCardPreview(
    SnowCardModel& model, CardPictures& pictures, CardLights& lights, CardClock clock, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , pictures_(pictures)
    , lights_(lights)
{
    setFixedSize(columnWidth, columnHeight);
    // Siblings stack in the order they are created: the snow, the moving layer, then the badge.
    // All three lie over the card, which this widget paints itself.
    falling_ = new FallingSnowView(clock, this);
    motion_ = new SnowCardMotionPreview(clock, model.reduceMotion(), this);
    badge_ = new QLabel(QStringLiteral("▶ ") + cardText(CardText::videoBadge, model.language()), this);
    QFont font = badge_->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    badge_->setFont(font);
    badge_->setStyleSheet(QStringLiteral(
        "color: white; background: rgba(0, 0, 0, 115); border-radius: 8px; padding: 3px 7px;"));
    badge_->adjustSize();
    // For sizeChanged this connection comes before the one that starts the animation, so the new
    // face is already rendered when the card begins to change its shape.
    for (auto signal : { &SnowCardModel::wordsChanged, &SnowCardModel::designChanged,
             &SnowCardModel::sizeChanged, &SnowCardModel::kindChanged })
        connect(&model, signal, this, &SnowCardPreview::refresh);
    // The size the card was last laid out for; a change of size needs it as the starting point,
    // after the model has already moved on.
    shownSize_ = model.size();
    resize_.setDuration(resizeMs);
    resize_.setEasingCurve(QEasingCurve::InOutQuad);
    resize_.setStartValue(0.0);
    resize_.setEndValue(1.0);
    // Each step of the animation moves the layers and the badge with the card. The face is not
    // rendered again; paintEvent stretches the picture of the new size into the rectangle of the
    // moment.
    connect(&resize_, &QVariantAnimation::valueChanged, this, [this] {
        refreshLayers();
        const QPointF corner = cardRect().topLeft();
        badge_->move(static_cast<int>(corner.x()) + 8, static_cast<int>(corner.y()) + 8);
        update();
    });
    // The comparison drops a signal that brings no new size. The exchange hands the old size to
    // the animation and stores the new one in the same step.
    connect(&model, &SnowCardModel::sizeChanged, this, [this] {
        if (model_ && model_->size() != shownSize_)
            resize(std::exchange(shownSize_, model_->size()));
    });
    // Each light layer found rebuilds the moving scene, which then takes it from the cache.
    connect(&model, &SnowCardModel::lightsFoundChanged, this, &SnowCardPreview::refreshLayers);
    refresh();
}

namespace {

// The card's size in widget points, before any change of size is taken into account: a 1080 × 1920
// story card at scale 0.2109 comes to about 227.8 × 405.
QSizeF shownSize(SnowCardSize size)
{
    const double scale = SnowCardPreview::scaleFor(size);
    return { CardLayout::width * scale, CardLayout::height(size) * scale };
}

} // namespace

QRectF SnowCardPreview::restingRect() const
{
    // If the model is gone, the square size stands in, so painting still has a valid rectangle.
    const QSizeF shown = shownSize(model_ ? model_->size() : SnowCardSize::square);
    // On whole points, so the layers over the card cover exactly its pixels.
    return { std::floor((width() - shown.width()) / 2), std::floor((height() - shown.height()) / 2),
        shown.width(), shown.height() };
}

QRectF SnowCardPreview::cardRect() const
{
    const QRectF resting = restingRect();
    if (resize_.state() != QAbstractAnimation::Running)
        return resting;
    // Interpolates from the old size to the resting one and centres the result anew. Halfway from
    // a story card to a square one the height is 405 + (228 − 405) × 0.5 = 316.5, and the top lies
    // at floor((405 − 316.5) / 2) = 44; at rest it is floor(88.5) = 88.
    const QSizeF from = resize_.property("from").toSizeF();
    const double t = resize_.currentValue().toDouble();
    const QSizeF shown = from + (resting.size() - from) * t;
    return { std::floor((width() - shown.width()) / 2), std::floor((height() - shown.height()) / 2),
        shown.width(), shown.height() };
}

// Within this class the name hides QWidget::resize: it starts the animated change of the card and
// leaves the widget's own fixed size alone. The starting size travels as a property on the
// animation, where cardRect() reads it back, so it must be set before start().
void SnowCardPreview::resize(SnowCardSize from)
{
    resize_.stop();
    resize_.setProperty("from", shownSize(from));
    resize_.start();
}

void SnowCardPreview::refreshLayers()
{
    if (!model_)
        return;
    // Rounds outwards to whole pixels, so the child widgets cover the card even when its width is
    // a fraction such as 227.8.
    const QRect card = cardRect().toAlignedRect();
    const bool moving = model_->kind() == SnowCardKind::moving;
    falling_->setGeometry(card);
    motion_->setGeometry(card);
    // With `false` the scene takes only a cached light layer. This method runs on each step of a
    // size change, where rendering the lights would stall the animation.
    if (moving)
        motion_->setScene(makeMotionScene(*model_, false, pictures_, lights_), scaleFor(model_->size()));
    falling_->setVisible(!moving && !model_->reduceMotion());
    motion_->setVisible(moving);
    badge_->raise();
}

// The tighter of the two limits wins. Square: min(405/1080, 228/1080) = 0.2111, so the width
// decides; story: min(405/1920, 228/1080) = 0.2109, so the height does.
double SnowCardPreview::scaleFor(SnowCardSize size)
{
    const double height = size == SnowCardSize::story ? 1920 : 1080;
    return std::min(columnHeight / height, columnWidth / 1080.0);
}

// Asks for the explicit hidden flag, not isVisible(), which would also be false as long as the
// window itself is not on screen.
bool SnowCardPreview::showsBadge() const
{
    return !badge_->isHidden();
}

void SnowCardPreview::refresh()
{
    if (!model_)
        return;
    const SnowCardFace face = cardFace(*model_);
    // Rendered in device pixels and then marked with the same ratio, so it stays sharp: at a ratio
    // of 2 a square card 1080 wide becomes 456 pixels, still drawn 228 points wide.
    const double scale = scaleFor(face.size) * devicePixelRatioF();
    picture_ = renderFace(face, pictures_, scale);
    picture_.setDevicePixelRatio(devicePixelRatioF());
    setAccessibleName(QString::fromStdString(face.words.message));
    const QPointF corner = cardRect().topLeft();
    badge_->move(static_cast<int>(corner.x()) + 8, static_cast<int>(corner.y()) + 8);
    badge_->setVisible(model_->kind() == SnowCardKind::moving);
    refreshLayers();
    // Only schedules a repaint. On a change of size the animation therefore starts before the card
    // is painted again, and it does not flash at its final place.
    update();
}

void SnowCardPreview::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target = cardRect();
    // A soft shadow under the card, then the card in its rounded frame.
    for (int step = 6; step >= 1; --step) {
        QPainterPath shadow;
        shadow.addRoundedRect(target.translated(0, 3).adjusted(-step, -step, step, step), 8 + step, 8 + step);
        painter.fillPath(shadow, QColor(0, 0, 0, 8));
    }
    QPainterPath frame;
    frame.addRoundedRect(target, 8, 8);
    // The clip is set after the shadow, which lies outside the frame and would be cut away by it.
    painter.setClipPath(frame);
    painter.drawImage(target, picture_);
}

// Builds both phases at once, intro and sheet, and connects them to the model. `lights_` is bound
// to the caller's cache or to `ownLights_`, so `ownLights_` must stay declared before `lights_` in
// the class: members are initialised in that order. Widgets made without a parent get one when
// they are added to a layout or stack.
SnowCardEditor::SnowCardEditor(
    SnowCardModel& model, CardPictures& pictures, CardLights* lights, CardClock clock, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , ownLights_(lights ? nullptr : std::make_unique<CardLights>(pictures))
    , lights_(lights ? *lights : *ownLights_)
{
    const auto text = [&](CardText which) { return cardText(which, model.language()); };
    setPalette(lightPalette());
    // setStyle does not take ownership, so the style becomes a child of the editor. If Fusion
    // cannot be created, the present style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(this);
        setStyle(fusion);
    }
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);

    phases_ = new QStackedLayout(this);
    phases_->setContentsMargins(0, 0, 0, 0);
    // A card opened with motion reduced never shows the intro: its pictures are not even read.
    if (!model.introDone()) {
        intro_ = new EnvelopeIntroView(model, pictures, clock);
        phases_->addWidget(intro_);
    }
    sheet_ = new EditorSheet();
    phases_->addWidget(sheet_);

    auto* outer = new QVBoxLayout(sheet_);
    outer->setContentsMargins(14 + 20, 14 + 20, 14 + 20, 14 + 20);
    outer->setSpacing(14);

    auto* title = new QLabel(text(CardText::title));
    QFont titleFont(QString::fromLatin1(handwritingFamily));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, CardColors::ink());
    title->setPalette(ink);
    outer->addWidget(title);

    auto* row = new QHBoxLayout();
    row->setSpacing(18);
    preview_ = new SnowCardPreview(model, pictures, lights_, clock);
    row->addWidget(preview_, 0, Qt::AlignTop);
    form_ = new SnowCardForm(model, &pictures);
    row->addWidget(form_, 0, Qt::AlignTop);
    outer->addLayout(row);
    outer->addStretch();

    // showState() picks the page by index, so the order matters: the status text must be added
    // first (0) and the progress row second (1).
    statusLine_ = new QStackedWidget();
    statusLine_->setMinimumHeight(22);
    status_ = new StatusLine();
    status_->setObjectName(QStringLiteral("status"));
    statusLine_->addWidget(status_);
    auto* making = new QWidget();
    auto* progressRow = new QHBoxLayout(making);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(10);
    progress_ = new QProgressBar();
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(150);
    progress_->setAccessibleName(text(CardText::makingVideo));
    progressRow->addWidget(progress_);
    progressRow->addWidget(new QLabel(text(CardText::makingVideo)));
    auto* cancel = new QPushButton(text(CardText::cancel));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->cancelVideo();
    });
    progressRow->addWidget(cancel);
    progressRow->addStretch();
    statusLine_->addWidget(making);
    outer->addWidget(statusLine_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    // Each row names the model's callback by a pointer to member, not by its value, so the
    // callback is looked up at the click and may be assigned after the editor is built. It has to
    // be set by then, as calling an empty std::function throws.
    const struct {
        CardText label;
        const char* name;
        std::function<void()> SnowCardModel::*action;
    } buttons[] = {
        { CardText::copy, "copy", &SnowCardModel::copy },
        { CardText::save, "save", &SnowCardModel::save },
        { CardText::share, "share", &SnowCardModel::share },
        { CardText::email, "email", &SnowCardModel::email },
        { CardText::close, "close", &SnowCardModel::close },
    };
    for (const auto& each : buttons) {
        auto* button = new QPushButton(text(each.label));
        button->setObjectName(QString::fromLatin1(each.name));
        button->setMinimumHeight(30);
        // The member pointer is copied into the lambda because the table is gone once the
        // constructor returns.
        connect(button, &QPushButton::clicked, this, [this, action = each.action] {
            if (model_)
                ((*model_).*action)();
        });
        // Close is set apart by the stretch and left out of `actions_`, so it stays enabled while
        // a video is made.
        if (each.label == CardText::close) {
            actions->addStretch();
        } else {
            actions_.push_back(button);
        }
        if (each.label == CardText::copy) {
            QPalette red = button->palette();
            red.setColor(QPalette::Button, cardRed());
            red.setColor(QPalette::ButtonText, Qt::white);
            button->setPalette(red);
        }
        if (each.label == CardText::email)
            button->setToolTip(text(CardText::emailButtonHelp));
        if (each.label == CardText::share)
            model.setShareAnchor(button);
        actions->addWidget(button);
    }
    outer->addLayout(actions);

    for (auto signal :
        { &SnowCardModel::exportingChanged, &SnowCardModel::statusChanged, &SnowCardModel::progressChanged })
        connect(&model, signal, this, &SnowCardEditor::showState);
    showState();

    introTimer_.setSingleShot(true);
    introTimer_.setInterval(introMs);
    // The timer only marks the intro as done; the switch to the sheet follows from
    // introDoneChanged, the same way for any other cause that ends the intro.
    connect(&introTimer_, &QTimer::timeout, this, [this] {
        if (model_)
            model_->setIntroDone(true);
    });
    connect(&model, &SnowCardModel::introDoneChanged, this, &SnowCardEditor::showPhase);
    phases_->setCurrentWidget(intro_ ? static_cast<QWidget*>(intro_) : sheet_);

    // Connected after the preview's own handlers, so the preview first refreshes with what is
    // cached, and the counter raised in prepareLights() then makes it rebuild its layers.
    for (auto signal :
        { &SnowCardModel::kindChanged, &SnowCardModel::designChanged, &SnowCardModel::sizeChanged })
        connect(&model, signal, this, &SnowCardEditor::prepareLights);
    // Called once by hand because the card may open as moving window snow without any change
    // signal.
    prepareLights();
}

QWidget* SnowCardEditor::currentPhase() const
{
    return phases_->currentWidget();
}

void SnowCardEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing counts: hiding and showing the editor again does not restart the
    // intro's time.
    if (std::exchange(everShown_, true))
        return;
    if (model_ && !model_->introDone())
        introTimer_.start();
}

// Does nothing if the sheet is already in front, so a repeated signal starts no second fade. The
// intro view is hidden, not deleted, and intro() still returns it.
void SnowCardEditor::showPhase()
{
    if (!model_ || !model_->introDone() || phases_->currentWidget() == sheet_)
        return;
    // A click ends the intro quicker than its own timer does.
    const int fadeMs = introTimer_.isActive() ? 250 : 350;
    // Must come after the check above: a single-shot timer is already inactive when it fires,
    // which is how the two cases are told apart. Timed out gives 350 ms, ended after 500 ms by a
    // click gives 250 ms.
    introTimer_.stop();
    // The effect starts at opacity 0 before the sheet comes to the front, otherwise the sheet
    // would show whole for a moment. The widget owns the effect, and removing it at the end also
    // deletes it.
    auto* fade = new QGraphicsOpacityEffect(sheet_);
    fade->setOpacity(0);
    sheet_->setGraphicsEffect(fade);
    phases_->setCurrentWidget(sheet_);
    auto* animation = new QPropertyAnimation(fade, "opacity", sheet_);
    animation->setDuration(fadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    // The effect goes once the sheet is whole: it would otherwise redraw the sheet through a picture.
    connect(animation, &QPropertyAnimation::finished, sheet_,
        [sheet = sheet_] { sheet->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnowCardEditor::prepareLights()
{
    if (!model_ || model_->kind() != SnowCardKind::moving || model_->design() != SnowCardDesign::windowSnow)
        return;
    // The result is dropped on purpose: the call fills the cache that the preview reads.
    lights_.lights(model_->wallpaperID(), model_->size());
    // The count rises on a cache hit too, so the value differs each time and the preview is told
    // in either case.
    model_->setLightsFound(model_->lightsFound() + 1);
}

// Searches the whole tree below the editor, so object names of push buttons must be unique there;
// an unknown name gives null.
QPushButton* SnowCardEditor::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void SnowCardEditor::showState()
{
    if (!model_)
        return;
    const bool exporting = model_->exporting();
    form_->setEnabled(!exporting);
    for (QPushButton* each : actions_)
        each->setEnabled(!exporting);
    // Maps progress to the bar's 0–1000 range and holds stray values within it: 0.4567 becomes
    // 457, 1.2 becomes 1000.
    progress_->setValue(static_cast<int>(std::lround(std::clamp(model_->progress(), 0.0, 1.0) * 1000)));
    status_->setText(model_->status().value_or(QString()));
    statusLine_->setCurrentIndex(exporting ? 1 : 0);
}

} // namespace kelvara::app
