/*
 * Builds the play part of a panel page: a box of six tiles with a clear button, a box of three
 * rows that lead to other pages, and a message line. Plain functions turn the settings and play
 * state into titles, tooltips and statuses, and the two button classes draw what they are given. A
 * click runs one of the panel's actions or changes its page. Callbacks registered with the view's
 * onRefresh call the same functions again and update the existing widgets in place, so the first
 * look and later ones cannot differ in their rules.
 */
#include "Kelvara/Panel/PanelPlayBox.hpp"

#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Panel/PanelBlocks.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Previews/CharacterTile.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace kelvara::app {

namespace {

constexpr int tileSide = 36;
constexpr int rowTileSide = 30;

// Works on its own copy of the colour; the alpha, from 0 to 1, replaces the one it had.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

QColor primaryText(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

// The fixed part of a row. Its status changes while the panel is open, so rowStatuses supplies
// that separately.
struct RowFacts {
    PanelPage page;
    CharacterName character;
    NamedColour tint;
    QString title;
};

} // namespace

// The order here is the order in the grid, and the refresh in buildPlayBox matches tiles to these
// entries by index. Each command is a pointer to a member of AppActions, resolved against the
// panel's own actions when the box is built. Entries without a last value take the default for
// closing the panel.
const std::array<PlayTileFacts, 6>& playTiles()
{
    static const std::array<PlayTileFacts, 6> tiles { {
        { PlayTile::snowmen, CharacterName::snowman, NamedColour::cyan, &AppActions::sendSnowmen, true },
        { PlayTile::fox, CharacterName::fox, NamedColour::orange, &AppActions::sendFox, true },
        { PlayTile::tree, CharacterName::tree, NamedColour::green, &AppActions::addTree },
        { PlayTile::santa, CharacterName::santa, NamedColour::red, &AppActions::sendSanta },
        { PlayTile::slingshot, CharacterName::slingshot, NamedColour::brown, &AppActions::toggleSlingshot },
        { PlayTile::plough, CharacterName::plough, NamedColour::yellow, &AppActions::sendPlough, true },
    } };
    return tiles;
}

namespace {

// Why the snow tiles are off: the weather is off, or snow does not pile up to play in.
QString snowPlayBlocked(const PlayFlags& flags)
{
    // Tested first, so when the weather is off and piling is off too, the tooltip names the switch
    // to turn on first.
    if (!flags.isOn)
        return QStringLiteral("Kelvara is off: turn it on to play");
    return QStringLiteral("Snow does not pile up now: turn on \"Snow piles up\" in Settings to play");
}

PlayTileLook snowTile(const QString& title, const QString& tooltip, const PlayFlags& flags)
{
    // Both are needed. With the weather on but no piling, the tile is disabled and its usual
    // tooltip gives way to the reason; the title stays.
    const bool snowToPlayIn = flags.isOn && flags.piling;
    return { title, snowToPlayIn ? tooltip : snowPlayBlocked(flags), snowToPlayIn, false };
}

} // namespace

// Decides a tile's whole look from the flags without touching a widget, so it serves both the
// building of the tiles and each refresh.
PlayTileLook playTileLook(PlayTile tile, const PlayFlags& flags)
{
    switch (tile) {
    case PlayTile::snowmen:
        return snowTile(QStringLiteral("Snowmen"),
            QStringLiteral("Three snowmen hop in from the edge (up to five in all)"), flags);
    case PlayTile::fox:
        return snowTile(QStringLiteral("Fox"),
            QStringLiteral(
                "The fox comes now: it goes after the snowman left alone longest, or a tree's star"),
            flags);
    case PlayTile::tree:
        return snowTile(QStringLiteral("Tree"),
            QStringLiteral(
                "Add a Christmas tree (up to three). Click a tree to decorate it, drag it to move it"),
            flags);
    case PlayTile::santa:
        // Santa needs no piled snow, so this case does without snowTile and asks only for the
        // weather and then the season.
        if (!flags.isOn)
            return { QStringLiteral("Santa"), snowPlayBlocked(flags), false, false };
        return { QStringLiteral("Santa"),
            flags.santaMayCome
                ? QStringLiteral(
                    "Santa flies by now on your main screen; once a day he leaves a gift to open")
                : QStringLiteral(
                    "Santa comes 1 December – 6 January (or turn on \"Any time of year\" in Santa & gifts)"),
            flags.santaMayCome, false };
    case PlayTile::slingshot: {
        // Comes before the other checks, so a slingshot that is out can still be put away after
        // the weather or piling is turned off. This is the one look marked active.
        if (flags.slingshotOut)
            return { QStringLiteral("Put away"), QStringLiteral("The slingshot sinks back into the snow"),
                true, true };
        PlayTileLook look = snowTile(QStringLiteral("Slingshot"),
            dockText(QStringLiteral("A slingshot pops up from the snow: press its pouch for a snowball, pull "
                                    "back and let go. Drag it onto a window or the dock. Right-click or a "
                                    "short pull cancels"),
                QStringLiteral("A slingshot pops up from the snow: press its pouch for a snowball, pull back "
                               "and let go. Drag it onto a window. Right-click or a short pull cancels")),
            flags);
        // Only a tile that is still enabled gets this reason; one blocked by the weather or piling
        // keeps the tooltip from snowTile, which names the more basic cause.
        if (look.enabled && !flags.playWithSnow) {
            look.enabled = false;
            look.tooltip = QStringLiteral("Play with snow is off: turn it on in Settings › Snow Play");
        }
        return look;
    }
    case PlayTile::plough: {
        PlayTileLook look
            = snowTile(flags.ploughDriving ? QStringLiteral("Ploughing…") : QStringLiteral("Plough"),
                dockText(QStringLiteral("Send the snowplough to clear the dock and the bottom of the screen"),
                    QStringLiteral("Send the snowplough to clear the bottom of the screen")),
                flags);
        // The title depends on driving alone, the tooltip on the first obstacle. With the plough
        // out and piling off, the tile reads "Ploughing…" but its tooltip speaks of piling.
        if (look.enabled && flags.ploughDriving) {
            look.enabled = false;
            look.tooltip = QStringLiteral("The plough is out: it comes back when the bottom is clear");
        }
        return look;
    }
    }
    // The cases above all return, so only a value outside them gets this empty, default look.
    return {};
}

QString foxStatus(bool foxStays, int visitorMinutes)
{
    // Staying outranks the visits: a fox that stays reads "Stays" even with the visitor minutes at
    // 0.
    if (foxStays)
        return QStringLiteral("Stays");
    return visitorMinutes != 0 ? QStringLiteral("Visits") : QStringLiteral("Off");
}

QString giftWord(GiftKind kind)
{
    switch (kind) {
    case GiftKind::wish:
        return QStringLiteral("Wish");
    case GiftKind::card:
        return QStringLiteral("Card");
    case GiftKind::letter:
        // Letter shares the return below the switch, which also gives any other value a word.
        break;
    }
    return QStringLiteral("Letter");
}

QString santaStatus(bool santaMayCome, GiftKind next)
{
    // Out of season the next gift is ignored.
    return santaMayCome ? QStringLiteral("Next: ") + giftWord(next) : QStringLiteral("From 1 Dec");
}

QString snowmenStatus(int built)
{
    return QString::number(built) + QStringLiteral(" built");
}

// The look passes through apply(), the same path a refresh takes. The rest is set once: the tile
// stretches in width but keeps its hinted height, and its press animation is wired to the button's
// own signals.
PlayTileButton::PlayTileButton(const PlayTileFacts& facts, const PlayTileLook& look, QWidget* parent)
    : QAbstractButton(parent)
    , character_(facts.character)
    , tint_(namedColour(facts.tint))
    , active_(look.active)
{
    apply(look);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both ends start at 1 so that pressScale() gives full size before the first press; an unset
    // value would read as 0 and shrink the tile to nothing.
    press_.setStartValue(1.0);
    press_.setEndValue(1.0);
    press_.setDuration(pressMs);
    press_.setEasingCurve(QEasingCurve::OutCubic);
    // The animation only asks for a repaint; paintEvent reads the current scale itself.
    connect(&press_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { easeTo(0.95); });
    connect(this, &QAbstractButton::released, this, [this] { easeTo(1.0); });
}

double PlayTileButton::pressScale() const
{
    return press_.currentValue().toDouble();
}

// From wherever the tile is now, so a quick tap turns back smoothly.
void PlayTileButton::easeTo(double scale)
{
    // Read before the new start value is set, because setting it can move the current value. A
    // release at 0.97 then runs from 0.97 to 1, without a jump to 0.95.
    const double from = pressScale();
    press_.stop();
    press_.setStartValue(from);
    press_.setEndValue(scale);
    press_.start();
}

void PlayTileButton::apply(const PlayTileLook& look)
{
    setText(look.title);
    setToolTip(look.tooltip.toHtmlEscaped());
    setAccessibleName(look.title);
    setEnabled(look.enabled);
    // Painting goes by this flag and not by isChecked(), since a click flips the checked state of
    // a checkable button by itself. The next apply() sets the two alike again.
    active_ = look.active;
    setCheckable(look.active); // an active tile reads as a checked button
    // Qt ignores setChecked(true) on a button that is not checkable, so the line above has to come
    // first.
    setChecked(look.active);
    update();
}

// The height adds up the layout in paintEvent: 5 above the picture, 36 for it, 4 to the title, one
// caption line and 5 below. A caption line of 14 gives 64. Change the offsets in both places
// together. The width is nominal, as the grid stretches its columns.
QSize PlayTileButton::sizeHint() const
{
    return { 10, 5 + tileSide + 4 + QFontMetrics(textFont(TextStyle::caption)).height() + 5 };
}

// The opacity and the press scale are set on the painter before anything is drawn, so the
// background, outline, picture and title fade and shrink as one.
void PlayTileButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // Pressed: the whole tile shrinks a little about its centre.
    if (const double scale = pressScale(); scale != 1.0) {
        // Scaling works about the origin, so the centre is moved there and back; otherwise the
        // tile would shrink towards its top-left corner. At 0.95 a tile 100 wide draws in by 2.5
        // on each side.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    // The inset is half the 1.5 outline, which is centred on the path, so the outline stays within
    // the widget.
    const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(area, 10, 10);
    painter.fillPath(shape, active_ ? withAlpha(tint_, 0.22) : withAlpha(primaryText(palette()), 0.04));
    if (active_) {
        painter.setPen(QPen(withAlpha(tint_, 0.6), 1.5));
        painter.drawPath(shape);
    }
    const QRectF tile((width() - tileSide) / 2.0, 5, tileSide, tileSide);
    CharacterTile::paint(painter, tile, character_, tint_, devicePixelRatioF());

    QFont font = textFont(TextStyle::caption);
    // The height comes from the full caption font, so a title made smaller below stays centred on
    // the same line.
    const QRectF textArea(2, tile.bottom() + 4, width() - 4, QFontMetricsF(font).height());
    QString title = text();
    if (QFontMetricsF(font).horizontalAdvance(title) > textArea.width()) {
        // A title too wide is first set at four fifths, never under 8 pixels, and elided only if
        // it still does not fit. A 12 pixel font becomes 9; a 9 pixel one would give 7 and so
        // stays at 8.
        font.setPixelSize(std::max(8, font.pixelSize() * 4 / 5));
        title = QFontMetricsF(font).elidedText(title, Qt::ElideRight, textArea.width());
    }
    painter.setFont(font);
    painter.setPen(primaryText(palette()));
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, title);
}

PlayRowButton::PlayRowButton(
    CharacterName character, NamedColour tint, const QString& title, const QString& status, QWidget* parent)
    : QAbstractButton(parent)
    , character_(character)
    , tint_(namedColour(tint))
    , status_(status)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Opens ") + title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlayRowButton::setStatus(const QString& status)
{
    // A refresh sets the status of each row, changed or not; this spares the repaint when it is
    // the same.
    if (status == status_)
        return;
    status_ = status;
    update();
}

QSize PlayRowButton::sizeHint() const
{
    return { 200, rowTileSide };
}

// Laid out from both ends: the picture at the left, the chevron and then the status at the right,
// and the title in what remains. In a row 300 wide the chevron starts at 289 and the status ends
// at 279; a status 40 wide starts at 239, which leaves the title 193, from 40 to 233.
void PlayRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    CharacterTile::paint(painter, QRectF(0, middle - rowTileSide / 2.0, rowTileSide, rowTileSide), character_,
        tint_, devicePixelRatioF());

    const qreal ratio = devicePixelRatioF();
    const int chevron = 11;
    const QRectF chevronArea(width() - chevron, middle - chevron / 2.0, chevron, chevron);
    painter.drawImage(chevronArea,
        SymbolIcon::image(QStringLiteral("chevron.right"), chevron, tertiaryText(palette()), ratio));

    const QFont callout = textFont(TextStyle::callout);
    const double statusWidth = QFontMetricsF(callout).horizontalAdvance(status_);
    const double statusRight = chevronArea.left() - 10;
    painter.setFont(callout);
    painter.setPen(secondaryText(palette()));
    painter.drawText(QRectF(statusRight - statusWidth, 0, statusWidth, height()),
        Qt::AlignVCenter | Qt::AlignRight, status_);

    const QFont body = textFont(TextStyle::body);
    const double titleLeft = rowTileSide + 10;
    // In a narrow row the status can reach past the title's start; the width then stops at 0
    // instead of going negative.
    const QRectF titleArea(titleLeft, 0, std::max(0.0, statusRight - statusWidth - 6 - titleLeft), height());
    painter.setFont(body);
    painter.setPen(primaryText(palette()));
    painter.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(body).elidedText(text(), Qt::ElideRight, titleArea.width()));
}

// Gathers the flags afresh on each call, so the tiles of one refresh are all judged by the same
// snapshot.
PlayFlags currentPlayFlags(PanelView& view)
{
    PanelInputs& in = view.inputs();
    PlayFlags flags;
    flags.isOn = in.settings.isOn();
    flags.piling = in.settings.piling();
    flags.playWithSnow = in.settings.playWithSnow();
    flags.santaMayCome = santaMayCome(in);
    flags.slingshotOut = in.playState.slingshotOut();
    flags.ploughDriving = in.playState.ploughDriving();
    return flags;
}

namespace {

QWidget* buildPlayBox(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("playBox"));

    auto* titleRow = new QHBoxLayout;
    QFont captionBold = textFont(TextStyle::caption);
    captionBold.setWeight(QFont::DemiBold);
    titleRow->addWidget(secondaryLabel(QStringLiteral("Play"), captionBold, false, box));
    titleRow->addStretch(1);
    auto* clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("clearSnow"));
    clear->setText(QStringLiteral("Clear snow"));
    clear->setIcon(SymbolIcon::icon(QStringLiteral("sparkles"), secondaryText(box->palette())));
    clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    clear->setFont(textFont(TextStyle::caption));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("Clear all snow"));
    // Depends on piling alone, so snow can still be cleared while the weather is off.
    clear->setEnabled(in.settings.piling());
    // A copy taken when the box is built: an action assigned later is not picked up. An empty one
    // makes the click do nothing.
    const auto clearSnow = in.actions.clearSnow;
    QObject::connect(clear, &QToolButton::clicked, &view, [clearSnow] {
        if (clearSnow)
            clearSnow();
    });
    titleRow->addWidget(clear);
    box->rows().addLayout(titleRow);

    const PlayFlags flags = currentPlayFlags(view);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    std::vector<PlayTileButton*> tiles;
    int index = 0;
    for (const PlayTileFacts& facts : playTiles()) {
        auto* tile = new PlayTileButton(facts, playTileLook(facts.tile, flags), box);
        tiles.push_back(tile);
        tile->setObjectName(QStringLiteral("playTile%1").arg(index));
        // Looks up this tile's action through the member pointer and copies it, as for the clear
        // button.
        const auto command = in.actions.*(facts.command);
        QObject::connect(
            tile, &QAbstractButton::clicked, &view, [&view, command, closes = facts.closesPanel] {
                // The command runs before the panel closes, and a tile that closes the panel does
                // so even when its command is empty.
                if (command)
                    command();
                if (closes)
                    view.closePanel();
            });
        // Three to a row: index 4, the slingshot, lands in the second row, middle column.
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    box->rows().addLayout(grid);
    // The callback holds plain pointers to the button and tiles, so it must not run once the box
    // is deleted.
    view.onRefresh([&view, clear, tiles] {
        clear->setEnabled(view.inputs().settings.piling());
        const PlayFlags now = currentPlayFlags(view);
        // The tiles were pushed in the order of playTiles(), so the same index finds each tile's
        // facts.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            tiles[i]->apply(playTileLook(playTiles()[i].tile, now));
    });
    return box;
}

// Matched by index with rowStatuses: a row added or moved here needs its status at the same place
// there.
const std::array<RowFacts, 3> rowFacts { {
    { PanelPage::fox, CharacterName::fox, NamedColour::orange, QStringLiteral("The fox") },
    { PanelPage::santa, CharacterName::santa, NamedColour::red, QStringLiteral("Santa & gifts") },
    { PanelPage::snowmen, CharacterName::snowman, NamedColour::cyan, QStringLiteral("Snowmen & play") },
} };

// The rows' statuses, in the order of rowFacts.
std::array<QString, 3> rowStatuses(const PanelInputs& in)
{
    return { foxStatus(in.settings.foxStays(), in.settings.visitorMinutes()),
        santaStatus(santaMayCome(in), nextGift(in)), snowmenStatus(in.settings.snowmenBuilt()) };
}

QWidget* buildRowsBox(PanelView& view, QWidget* parent)
{
    const std::array<QString, 3> statuses = rowStatuses(view.inputs());
    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("playRows"));
    std::vector<PlayRowButton*> rows;
    for (std::size_t i = 0; i < rowFacts.size(); ++i) {
        const RowFacts& facts = rowFacts[i];
        auto* row = new PlayRowButton(facts.character, facts.tint, facts.title, statuses[i], box);
        row->setObjectName(QStringLiteral("row-") + characterRawName(facts.character));
        const PanelPage page = facts.page;
        // The page is captured by value, so the click needs nothing from the loop.
        QObject::connect(row, &QAbstractButton::clicked, &view, [&view, page] { view.setPage(page); });
        // The same 40 at which PlayRowButton::paintEvent starts the title: the picture's 30 and a
        // gap of 10.
        box->addDividedRow(row, rowTileSide + 10);
        rows.push_back(row);
    }
    // Only the statuses are renewed; titles, pictures and target pages stay as built. As with the
    // tiles, the row pointers must still be valid when this runs.
    view.onRefresh([&view, rows] {
        const std::array<QString, 3> now = rowStatuses(view.inputs());
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i]->setStatus(now[i]);
    });
    return box;
}

} // namespace

// Appends to the caller's column in display order: tiles, rows, message. The page becomes the
// parent of all three.
void addPlayItems(PanelView& view, QWidget* page, QVBoxLayout& column)
{
    column.addWidget(buildPlayBox(view, page));
    column.addWidget(buildRowsBox(view, page));
    // Always there, hidden while there is nothing to say: a message comes and goes in place.
    auto* label = secondaryLabel(QString(), textFont(TextStyle::callout), true, page);
    label->setObjectName(QStringLiteral("playMessage"));
    label->setContentsMargins(4, 0, 4, 0);
    column.addWidget(label);
    // Used at once for the first state and again on each refresh. Without a message the text is
    // emptied as well as hidden, so no old message stays in the label.
    const auto show = [&view, label] {
        const auto& message = view.inputs().playState.playMessage();
        label->setText(message.value_or(QString()));
        label->setVisible(message.has_value());
    };
    show();
    view.onRefresh(show);
}

} // namespace kelvara::app
