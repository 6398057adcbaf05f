/*
 * Builds the body of a panel sub-page out of a character card, command buttons and boxes of
 * settings. buildSubPageBody() picks a page builder, which stacks its blocks in a column and
 * registers a refresher with the PanelView. Switches and the combo box are bound to Settings
 * directly, while card texts and button enabling are set once at building and again in the
 * refresher, from the same helpers. Refreshers hold plain pointers to widgets; that works because
 * PanelView::rebuild() clears them before it drops the old page.
 */
#include "Kelvara/Panel/PanelSubPages.hpp"

#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/NameField.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Panel/PanelBlocks.hpp"
#include "Kelvara/Panel/PanelPlayBox.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

constexpr int pageSpacing = 10;
// A shadow of radius 4 as Qt blurs it (its radius is about twice the spread).
constexpr int cardShadowBlur = 8;
// 36 px, handed to addDividedRow() with every row on these pages, so that all their boxes share
// one indent.
constexpr int boxRowIndent = 26 + 10;

// Takes the colour by value, so the caller's tint stays as it was; alpha runs from 0 to 1.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// One switch row as plain data, so that a page can list its switches in the order they appear.
struct SwitchLine {
    SettingKey key;
    QString symbol;
    NamedColour colour;
    QString title;
    QString subtitle;
};

// The key does double duty: it binds the switch to its setting and gives the row its object name.
SettingRow* switchLine(Settings& settings, const SwitchLine& line, QWidget* parent)
{
    auto* toggle = new SwitchButton(ControlSize::small);
    toggle->setAccessibleName(line.title);
    bindSwitch(*toggle, settings, line.key);
    auto* row
        = new SettingRow(line.title, line.subtitle, line.symbol, namedColour(line.colour), toggle, parent);
    row->setObjectName(QString::fromLatin1(SettingsKeys::name(line.key)));
    return row;
}

// Rows appear in the order of the list. Each is created with the box as its parent, so the box
// owns them.
PanelBox* switchBox(Settings& settings, std::initializer_list<SwitchLine> lines, QWidget* parent)
{
    auto* box = new PanelBox(parent);
    for (const SwitchLine& line : lines)
        box->addDividedRow(switchLine(settings, line, box), boxRowIndent);
    return box;
}

// A wide command button, enabled only while `enabled` held when the page was built.
QPushButton* commandButton(PanelView& view, const QString& title, const QString& symbol,
    std::function<void()> AppActions::*command, bool enabled, const char* name, QWidget* parent)
{
    QPushButton* button = actionButton(title, symbol, parent);
    // PanelView::rebuild() finds the control to focus again by its object name, so names should
    // stay unique within a page.
    button->setObjectName(QLatin1String(name));
    button->setEnabled(enabled);
    // The command is copied out of the inputs here, so a later change to the inputs' actions does
    // not reach a button already built. An empty function is allowed: the click then does nothing.
    const auto send = view.inputs().actions.*command;
    QObject::connect(button, &QPushButton::clicked, &view, [send] {
        if (send)
            send();
    });
    return button;
}

// The fox, the snowmen and the tree need both the snow switched on and piling. Building and
// refreshing both ask here, so a button cannot follow one rule at first and another later.
bool snowToPlayIn(const Settings& settings)
{
    return settings.isOn() && settings.piling();
}

QWidget* column(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(pageSpacing);
    return body;
}

// Only for a widget made by column(): the cast is unchecked and relies on the layout being the
// QVBoxLayout set there.
QVBoxLayout& stackOf(QWidget* body)
{
    return *static_cast<QVBoxLayout*>(body->layout());
}

QWidget* foxPage(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    Settings& settings = in.settings;
    QWidget* body = column(parent);
    const CardText card = foxCardText(settings.foxStays());
    auto* character = new CharacterCard(
        CharacterName::fox, card.title, card.subtitle, namedColour(NamedColour::orange), body);
    stackOf(body).addWidget(character);

    PanelBox* box = switchBox(settings,
        { { SettingKey::foxStays, QStringLiteral("pawprint.fill"), NamedColour::orange,
            QStringLiteral("Fox stays"), QStringLiteral("Lives along the bottom of your screen") } },
        body);
    auto* visits = new QComboBox;
    visits->setObjectName(QStringLiteral("visitorMinutes"));
    visits->setAccessibleName(QStringLiteral("Fox visits"));
    visits->setFont(textFont(TextStyle::callout));
    // The minutes travel as item data beside the text, with 0 for "Never". Only the first entry
    // spells out std::pair; the bare braces after it take their type from that one.
    for (const auto& [text, minutes] :
        { std::pair { "Never", 0 }, { "After 2 min", 2 }, { "After 5 min", 5 }, { "After 10 min", 10 } })
        visits->addItem(QString::fromUtf8(text), minutes);
    bindComboBox(*visits, settings, SettingKey::visitorMinutes);
    box->addDividedRow(new SettingRow(QStringLiteral("Fox visits"), QStringLiteral("For a lonely snowman"),
                           QStringLiteral("clock.fill"), namedColour(NamedColour::brown), visits, box),
        boxRowIndent);
    stackOf(body).addWidget(box);

    QPushButton* send = commandButton(view, QStringLiteral("Send the fox now"),
        QStringLiteral("pawprint.fill"), &AppActions::sendFox, snowToPlayIn(settings), "sendFox", body);
    stackOf(body).addWidget(send);
    // Runs when a setting or play state that PanelView watches changes. With a sub-page open even
    // a change of isOn comes here instead of rebuilding, so the widgets are updated in place and
    // the control in use survives. The settings are captured by reference to read their values at
    // that moment.
    view.onRefresh([&settings, character, send] {
        const CardText now = foxCardText(settings.foxStays());
        character->setTexts(now.title, now.subtitle);
        send->setEnabled(snowToPlayIn(settings));
    });
    stackOf(body).addWidget(hintLine(QStringLiteral("hand.raised.fill"),
        QStringLiteral("Click the fox to pet it. Hold and rub for more hearts."), body));
    return body;
}

QWidget* nameRow(Settings& settings, QWidget* parent)
{
    QLineEdit* field = santaNameField(settings, 130);
    auto* label = new SettingLabel(QStringLiteral("Your name"), std::nullopt, QStringLiteral("envelope.fill"),
        namedColour(NamedColour::pink));
    auto* row = new SettingRow(label, field, parent);
    row->setToolTip(
        QStringLiteral("Santa's letters say \"Dear …\". Empty: \"Dear friend\". Stays on this computer")
            .toHtmlEscaped());
    return row;
}

QWidget* santaPage(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    Settings& settings = in.settings;
    // True all year with santaAnyTime on, otherwise only in the season. It decides both the card's
    // title and whether Santa can be sent.
    const bool mayCome = santaMayCome(in);
    QWidget* body = column(parent);
    const QString about = QStringLiteral(
        "Ring the bells with the slingshot and he comes with a gift: a letter, a wish or a card.");
    auto* character = new CharacterCard(CharacterName::santa, santaCardTitle(mayCome, nextGift(in)), about,
        namedColour(NamedColour::red), body);
    stackOf(body).addWidget(character);
    // Unlike the fox and the snowmen, Santa does not depend on piling: the snow being on and his
    // being allowed to come are enough.
    QPushButton* send = commandButton(view, QStringLiteral("Send Santa now"), QStringLiteral("gift.fill"),
        &AppActions::sendSanta, settings.isOn() && mayCome, "sendSanta", body);
    stackOf(body).addWidget(send);
    // The season and the next gift are asked for anew each time, as both can change without any
    // setting changing. The subtitle never does, but setTexts() takes both texts, so a copy of it
    // is kept here.
    view.onRefresh([&in, character, send, about] {
        const bool comes = santaMayCome(in);
        character->setTexts(santaCardTitle(comes, nextGift(in)), about);
        send->setEnabled(in.settings.isOn() && comes);
    });
    stackOf(body).addWidget(switchBox(settings,
        { { SettingKey::santaVisits, QStringLiteral("sparkles"), NamedColour::red,
              QStringLiteral("Santa visits"), QStringLiteral("Flies by every few hours; a gift once a day") },
            { SettingKey::bellsShow, QStringLiteral("bell.fill"), NamedColour::yellow,
                QStringLiteral("Jingle bells"),
                QStringLiteral("Hang at the top of the screen with the slingshot out") },
            { SettingKey::santaAnyTime, QStringLiteral("calendar"), NamedColour::green,
                QStringLiteral("Any time of year"), QStringLiteral("Not just 1 December – 6 January") } },
        body));
    auto* names = new PanelBox(body);
    names->addDividedRow(nameRow(settings, names), boxRowIndent);
    names->addDividedRow(
        switchLine(settings,
            { SettingKey::keepWishes, QStringLiteral("star.fill"), NamedColour::orange,
                QStringLiteral("Keep my wishes"), QStringLiteral("On this computer only, never sent") },
            names),
        boxRowIndent);
    stackOf(body).addWidget(names);
    return body;
}

QWidget* snowmenPage(PanelView& view, QWidget* parent)
{
    Settings& settings = view.inputs().settings;
    QWidget* body = column(parent);
    const QString about
        = QStringLiteral("Roll a snowball by dragging on the snow; stack three, big to small.");
    auto* character = new CharacterCard(CharacterName::snowman, snowmenCardTitle(settings.snowmenBuilt()),
        about, namedColour(NamedColour::cyan), body);
    stackOf(body).addWidget(character);
    // One answer serves both buttons at building; the refresher below asks again for each.
    const bool canPlay = snowToPlayIn(settings);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    QPushButton* snowmen = commandButton(view, QStringLiteral("Send snowmen"), QStringLiteral("figure.stand"),
        &AppActions::sendSnowmen, canPlay, "sendSnowmen", body);
    QPushButton* tree = commandButton(view, QStringLiteral("Add a tree"), QStringLiteral("tree.fill"),
        &AppActions::addTree, canPlay, "addTree", body);
    // Equal stretch gives the two buttons equal shares of the spare width.
    pair->addWidget(snowmen, 1);
    pair->addWidget(tree, 1);
    stackOf(body).addLayout(pair);
    view.onRefresh([&settings, character, snowmen, tree, about] {
        character->setTexts(snowmenCardTitle(settings.snowmenBuilt()), about);
        snowmen->setEnabled(snowToPlayIn(settings));
        tree->setEnabled(snowToPlayIn(settings));
    });
    stackOf(body).addWidget(switchBox(settings,
        { { SettingKey::playWithSnow, QStringLiteral("hand.raised.fill"), NamedColour::cyan,
              QStringLiteral("Play with snow"), QStringLiteral("Off: every click goes to your apps") },
            { SettingKey::selfBuildSnowmen, QStringLiteral("figure.stand"), NamedColour::teal,
                QStringLiteral("Snowmen build themselves"),
                QStringLiteral("One appears in a quiet drift") } },
        body));
    stackOf(body).addWidget(hintLine(QStringLiteral("scope"),
        QStringLiteral(
            "The slingshot: press its pouch, pull back and let go. Hit the bells and Santa comes."),
        body));
    return body;
}

} // namespace

// Lays out the picture and the texts once; later only the texts change, through setTexts().
// Without a picture no label is added, and the texts take the whole row.
CharacterCard::CharacterCard(CharacterName character, const QString& title, const QString& subtitle,
    const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , tint_(tint)
{
    setObjectName(QStringLiteral("characterCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    const QImage picture = CharacterArt::stage(character);
    if (!picture.isNull()) {
        hasPicture_ = true;
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels, then marked with the ratio, so that it stays sharp and still
        // measures at most 84 by 72. At ratio 2 a square picture becomes 144 by 144 pixels, shown
        // as 72 by 72 and centred in the label.
        QImage fitted = picture.scaled(QSize(84, 72) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("cardPicture"));
        image->setFixedSize(84, 72);
        image->setAlignment(Qt::AlignCenter);
        image->setPixmap(QPixmap::fromImage(fitted));
        // The figure stands off the card: black at 30 %, soft, 2 px down.
        auto* shadow = new QGraphicsDropShadowEffect(image);
        // 30 % of 255 is 76.5, rounded up to 77.
        shadow->setColor(QColor(0, 0, 0, 77));
        shadow->setBlurRadius(cardShadowBlur);
        shadow->setOffset(0, 2);
        image->setGraphicsEffect(shadow);
        row->addWidget(image);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleLabel = plainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setFont(textFont(TextStyle::headline));
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = secondaryLabel(subtitle, textFont(TextStyle::caption), true, this);
    subtitleLabel->setObjectName(QStringLiteral("cardSubtitle"));
    // Title and subtitle stay together, centred beside the picture.
    texts->addStretch(1);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    title_ = titleLabel;
    subtitle_ = subtitleLabel;
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
}

// The accessible name is put together as in the constructor and has to change with the labels, or
// a screen reader would go on reading the old texts. A text that wraps to more lines asks for a
// new layout, which PanelView::event() answers by fitting the panel again.
void CharacterCard::setTexts(const QString& title, const QString& subtitle)
{
    title_->setText(title);
    subtitle_->setText(subtitle);
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
}

void CharacterCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1 px outline runs along pixel centres: it stays crisp and
    // is not cut off at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 12, 12);
    // The tint fades from 28 % at the top left to 8 % at the bottom right. The painter has no
    // brush set, so drawPath() below adds only the outline and leaves this fill alone.
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, withAlpha(tint_, 0.28));
    fill.setColorAt(1, withAlpha(tint_, 0.08));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(withAlpha(tint_, 0.25), 1));
    painter.drawPath(shape);
}

QWidget* hintLine(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("hintLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(line);
    icon->setFixedWidth(18);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    icon->setPixmap(SymbolIcon::icon(symbol, secondaryText(line->palette())).pixmap(14, 14));
    // Aligned to the top, the symbol stays beside the first line when the caption wraps; the
    // caption's stretch of 1 gives it the rest of the width.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(secondaryLabel(text, textFont(TextStyle::caption), true, line), 1);
    return line;
}

CardText foxCardText(bool foxStays)
{
    if (foxStays)
        return { QStringLiteral("Lives on your screen"),
            QStringLiteral("It wanders, naps, shakes the trees and watches your pointer.") };
    return { QStringLiteral("Visits now and then"),
        QStringLiteral("It comes by to knock over a snowman left alone.") };
}

// The gift counts only when he may come. In July with santaAnyTime off the dates show instead,
// whatever `next` is.
QString santaCardTitle(bool santaMayCome, GiftKind next)
{
    return santaMayCome ? QStringLiteral("Next gift: ") + giftWord(next)
                        : QStringLiteral("Comes 1 December – 6 January");
}

// Only exactly 1 takes the singular, so a fresh start reads "0 snowmen built".
QString snowmenCardTitle(int built)
{
    return built == 1 ? QStringLiteral("1 snowman built")
                      : QString::number(built) + QStringLiteral(" snowmen built");
}

// The parent may be null: PanelView passes none and hands the body to a PanelScroll, whose
// setWidget() takes ownership.
QWidget* buildSubPageBody(PanelView& view, PanelPage page, QWidget* parent)
{
    switch (page) {
    case PanelPage::fox:
        return foxPage(view, parent);
    case PanelPage::santa:
        return santaPage(view, parent);
    // Leaves the switch for the return below it, so that every path returns a page. With no
    // default case, a compiler can warn when a new PanelPage is not handled here.
    case PanelPage::snowmen:
        break;
    }
    return snowmenPage(view, parent);
}

} // namespace kelvara::app
