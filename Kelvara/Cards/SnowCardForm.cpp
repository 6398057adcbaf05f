/*
 * Builds the editor column and keeps its controls in step with a SnowCardModel. An edit is cleaned
 * and passed to the model's setter; the model's change signal then runs a handler that writes the
 * control again. That circle ends because the model signals only real changes and the text
 * handlers write a field only when its text differs. Tiles and pickers have no path of their own:
 * showModel() sets them all from the model. The form does not own the model, so its handlers test
 * the QPointer before using it.
 */
#include "Kelvara/Cards/SnowCardForm.hpp"

#include "Engine/Texts/SantaStock.hpp"
#include "Engine/Texts/SnowCardEmail.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/CardTexts.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara::app {

// There is no default case, so compilers that check enum switches can point out a design added
// without a name. A value outside the enum gives an empty string.
QString designName(SnowCardDesign design)
{
    switch (design) {
    case SnowCardDesign::windowSnow:
        return QStringLiteral("Window Snow");
    case SnowCardDesign::kraft:
        return QStringLiteral("Kraft & Twine");
    case SnowCardDesign::nightSky:
        return QStringLiteral("Night Sky");
    case SnowCardDesign::snowGlobe:
        return QStringLiteral("Snow Globe");
    }
    return {};
}

QColor cardRed()
{
    return QColor::fromRgbF(0.72f, 0.12f, 0.14f);
}

namespace {

// Goes through UTF-8 because the cleaner works on std::string. Typed text and ideas from the menu
// both pass here, so both meet the same limit.
QString cleaned(const QString& text, int limit)
{
    return QString::fromStdString(SnowCardText::clean(text.toStdString(), limit));
}

// The label is made without a parent; it gets one when its layout belongs to the form.
QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text.toUpper());
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QColor ink = CardColors::ink();
    ink.setAlphaF(0.7f);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

// A two-segment picker: checkable buttons side by side, one of them checked.
QButtonGroup* segments(QWidget* owner, QBoxLayout* into, const std::vector<std::pair<QString, int>>& items)
{
    // Each id is an enum value cast to int, which lets the idClicked handlers cast it back and
    // showModel() find the button for a value.
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    for (const auto& [text, id] : items) {
        auto* button = new QPushButton(text);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        group->addButton(button, id);
        row->addWidget(button);
    }
    into->addLayout(row);
    return group;
}

} // namespace

DesignTile::DesignTile(SnowCardDesign design, QImage picture, QWidget* parent)
    : QAbstractButton(parent)
    , design_(design)
    , picture_(std::move(picture))
{
    // The same numbers stand in sizeHint(); change both together.
    setFixedSize(50, 74);
    setCursor(Qt::PointingHandCursor);
    setToolTip(designName(design));
    setAccessibleName(designName(design));
}

void DesignTile::setSelected(bool selected)
{
    // showModel() calls this for every tile, so only the tiles whose state really changes are
    // repainted.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void DesignTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset puts the 1-wide outline on whole pixels: a line centred on 0.5 covers 0
    // to 1.
    const QRectF frame(0.5, 0.5, width() - 1.0, height() - 1.0);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    // The rounded clip must hold for the picture only. It is undone before the border is drawn, or
    // the outer half of the line would be cut away.
    painter.save();
    painter.setClipPath(shape);
    if (picture_.isNull()) {
        painter.setOpacity(0.3);
        painter.fillRect(rect(), Qt::gray);
        painter.setOpacity(1);
    } else {
        // Fill the tile keeping the picture's shape; the overflow is cut off.
        const QSizeF fitted = QSizeF(picture_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        // Centres the enlarged picture, so the overflow is shared by both sides. A 100 × 100
        // picture becomes 74 × 74 on the 50 × 74 tile and starts at x = -12, losing 12 on the left
        // and 12 on the right.
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
            fitted.height());
        painter.drawImage(target, picture_);
    }
    painter.restore();
    if (selected_) {
        painter.setPen(QPen(cardRed(), 3));
        painter.drawPath([&] {
            QPainterPath inner;
            // A 3-wide pen reaches 1.5 to each side of its path, so this inset keeps the whole
            // border inside the widget.
            inner.addRoundedRect(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0), 6, 6);
            return inner;
        }());
    } else {
        painter.setPen(QPen(QColor(0, 0, 0, 38), 1));
        painter.drawPath(shape);
    }
}

// `pictures` is used only while the tiles are made, and each tile keeps its own QImage. The model
// is held weakly.
SnowCardForm::SnowCardForm(SnowCardModel& model, CardPictures* pictures, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
{
    const auto text = [&](CardText which) { return cardText(which, model.language()); };
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    column->addWidget(sectionLabel(text(CardText::designLabel)));
    auto* tileRow = new QHBoxLayout();
    tileRow->setSpacing(8);
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        auto* tile = new DesignTile(
            design, pictures ? pictures->designTile(design, model.wallpaperID()) : QImage(), this);
        // The click only tells the model. The red border moves when designChanged brings
        // showModel() round, so a design set from elsewhere looks the same.
        connect(tile, &QAbstractButton::clicked, this, [this, design] {
            if (model_)
                model_->setDesign(design);
        });
        tiles_.push_back(tile);
        tileRow->addWidget(tile);
    }
    tileRow->addStretch();
    column->addLayout(tileRow);
    designName_ = new QLabel();
    designName_->setObjectName(QStringLiteral("designName"));
    designName_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(designName_);

    column->addWidget(sectionLabel(text(CardText::toLabel)));
    to_ = new QLineEdit();
    to_->setPlaceholderText(text(CardText::toPlaceholder));
    to_->setAccessibleName(text(CardText::toPlaceholder));
    column->addWidget(to_);

    column->addWidget(sectionLabel(text(CardText::emailLabel)));
    emailTo_ = new QLineEdit();
    emailTo_->setPlaceholderText(text(CardText::emailPlaceholder));
    emailTo_->setAccessibleName(text(CardText::emailLabel));
    emailTo_->setToolTip(text(CardText::emailHelp));
    column->addWidget(emailTo_);

    auto* messageRow = new QHBoxLayout();
    messageRow->addWidget(sectionLabel(text(CardText::messageLabel)));
    messageRow->addStretch();
    ideas_ = new QToolButton();
    ideas_->setText(text(CardText::ideasMenu));
    ideas_->setAutoRaise(true);
    ideas_->setPopupMode(QToolButton::InstantPopup);
    ideasMenu_ = new QMenu(ideas_);
    ideas_->setMenu(ideasMenu_);
    connect(ideasMenu_, &QMenu::aboutToShow, this, &SnowCardForm::buildIdeas);
    messageRow->addWidget(ideas_);
    column->addLayout(messageRow);
    // Filled once now as well, so that ideasMenu() has its entries before the first opening.
    buildIdeas();

    message_ = new QPlainTextEdit();
    message_->setPlaceholderText(text(CardText::messagePlaceholder));
    message_->setAccessibleName(text(CardText::messagePlaceholder));
    message_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves to the next control instead of putting a tab character into the message.
    message_->setTabChangesFocus(true);
    // Keeps the field between two and three text lines high. With a line spacing of 16, a margin
    // of 4 and a frame of 1, chrome is 10 and the height runs from 42 to 58.
    const int line = message_->fontMetrics().lineSpacing();
    const int chrome
        = 2 * static_cast<int>(message_->document()->documentMargin()) + 2 * message_->frameWidth();
    message_->setMinimumHeight(2 * line + chrome);
    message_->setMaximumHeight(3 * line + chrome);
    column->addWidget(message_);

    column->addWidget(sectionLabel(text(CardText::fromLabel)));
    from_ = new QLineEdit();
    from_->setPlaceholderText(text(CardText::fromPlaceholder));
    from_->setAccessibleName(text(CardText::fromPlaceholder));
    column->addWidget(from_);

    column->addWidget(sectionLabel(text(CardText::sizeLabel)));
    sizes_ = segments(this, column,
        { { text(CardText::square), static_cast<int>(SnowCardSize::square) },
            { text(CardText::story), static_cast<int>(SnowCardSize::story) } });
    column->addWidget(sectionLabel(text(CardText::kindLabel)));
    kinds_ = segments(this, column,
        { { text(CardText::picture), static_cast<int>(SnowCardKind::picture) },
            { text(CardText::moving), static_cast<int>(SnowCardKind::moving) } });
    column->addStretch();

    // Needs the tiles, the name label and both pickers to exist already.
    showModel();
    bindLine(
        to_, SnowCardText::toLimit, &SnowCardModel::to, &SnowCardModel::setTo, &SnowCardModel::toChanged);
    bindLine(emailTo_, SnowCardEmail::fieldLimit, &SnowCardModel::emailTo, &SnowCardModel::setEmailTo,
        &SnowCardModel::emailToChanged);
    bindLine(from_, SnowCardText::fromLimit, &SnowCardModel::from, &SnowCardModel::setFrom,
        &SnowCardModel::fromChanged);
    // setPlainText() below emits textChanged again, so this handler re-enters itself. The inner
    // pass ends the circle once cleaning leaves the text as it is.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        if (!model_)
            return;
        const QString typed = message_->toPlainText();
        const QString clean = cleaned(typed, SnowCardText::messageLimit);
        model_->setMessage(clean);
        // The model's signal cannot be relied on to correct the field: when a character typed past
        // the limit is cut off, the clean text equals the stored message and no signal comes. The
        // cursor goes to the end because setPlainText() puts it at the start.
        if (clean != typed) {
            message_->setPlainText(clean);
            message_->moveCursor(QTextCursor::End);
        }
    });
    // Carries changes made outside the field, such as a chosen idea. Without the comparison, each
    // keystroke would rewrite the text and throw the cursor back to the start.
    connect(&model, &SnowCardModel::messageChanged, this, [this] {
        if (model_ && message_->toPlainText() != model_->message())
            message_->setPlainText(model_->message());
    });
    // idClicked comes from clicks and not from setChecked(), so showModel() can set the pickers
    // without writing to the model.
    connect(sizes_, &QButtonGroup::idClicked, this, [this](int id) {
        if (model_)
            model_->setSize(static_cast<SnowCardSize>(id));
    });
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
        if (model_)
            model_->setKind(static_cast<SnowCardKind>(id));
    });
    connect(&model, &SnowCardModel::designChanged, this, &SnowCardForm::showModel);
    connect(&model, &SnowCardModel::sizeChanged, this, &SnowCardForm::showModel);
    connect(&model, &SnowCardModel::kindChanged, this, &SnowCardForm::showModel);
}

// Returns null when no tile shows the design.
DesignTile* SnowCardForm::tile(SnowCardDesign design) const
{
    for (DesignTile* each : tiles_) {
        if (each->design() == design)
            return each;
    }
    return nullptr;
}

// Ties one line field to one text property both ways; the member pointers let To, email and From
// share the code. Call it once per field, since each call adds connections.
void SnowCardForm::bindLine(QLineEdit* field, int limit, const QString& (SnowCardModel::*get)() const,
    void (SnowCardModel::*set)(const QString&), void (SnowCardModel::*changed)())
{
    // Set before the handler is connected, so the first fill is not written back to the model.
    field->setText((model_->*get)());
    // textChanged also fires for setText(), so text set by code is cleaned like typed text.
    connect(field, &QLineEdit::textChanged, this, [this, field, limit, set](const QString& typed) {
        if (!model_)
            return;
        const QString clean = cleaned(typed, limit);
        (model_->*set)(clean);
        // As with the message, this restores the field when the cut text equals the stored one.
        // With a limit of 24, a 25th character at the end leaves the model unchanged and only this
        // line removes it.
        if (clean != typed)
            field->setText(clean);
    });
    connect(model_.data(), changed, this, [this, field, get] {
        if (model_ && field->text() != (model_->*get)())
            field->setText((model_->*get)());
    });
}

void SnowCardForm::buildIdeas()
{
    // Without this, each opening would add all the groups once more.
    ideasMenu_->clear();
    for (const SantaStock::CardIdeaGroup& group : SantaStock::cardIdeas()) {
        QMenu* sub = ideasMenu_->addMenu(QString::fromStdString(group.name));
        for (const std::string& idea : group.ideas) {
            // Copied into the action, which outlives this loop. Choosing it replaces the whole
            // message, and messageChanged then puts the text into the field.
            const QString text = QString::fromStdString(idea);
            sub->addAction(text, this, [this, text] {
                if (model_)
                    model_->setMessage(cleaned(text, SnowCardText::messageLimit));
            });
        }
    }
}

// Runs whole for a change of design, size or kind; setting a control to the state it already has
// does nothing. Once the model is gone, the controls keep their last state.
void SnowCardForm::showModel()
{
    if (!model_)
        return;
    for (DesignTile* each : tiles_)
        each->setSelected(each->design() == model_->design());
    designName_->setText(designName(model_->design()));
    // button() returns null for an unknown id, so a new size or kind needs its button in the
    // constructor first. Checking one button unchecks the other, as the group is exclusive.
    sizes_->button(static_cast<int>(model_->size()))->setChecked(true);
    kinds_->button(static_cast<int>(model_->kind()))->setChecked(true);
}

} // namespace kelvara::app
