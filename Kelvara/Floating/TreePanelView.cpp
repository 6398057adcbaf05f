/*
 * Builds the panel's controls once and afterwards only updates them from the model. A click or a
 * slider move becomes a TreePanelEdit, which send hands to the model's apply; chip selection does
 * not change until the model does and one of its signals runs showModel, which sets all the
 * controls again. The label tables are matched by index to the lists of ChristmasTree, so a table
 * and its list must keep the same order.
 */
#include "Kelvara/Floating/TreePanelView.hpp"

#include "Kelvara/Drawers/PictureLoader.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"
#include "Kelvara/Floating/HeightSlider.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/State/DockWording.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara::app {

namespace {

// The label is both the text or tooltip and the accessible name. The picture is a file name
// without folder or extension, null for the sizes, whose chips are made without a picture.
struct Choice {
    const char* label;
    const char* picture;
};

constexpr Choice sizeChoices[]
    = { { "Bonsai", nullptr }, { "Small", nullptr }, { "Medium", nullptr }, { "Large", nullptr } };
constexpr Choice topperChoices[]
    = { { "Star", "topper-star" }, { "Snowflake", "topper-snowflake" }, { "Bow", "topper-bow" },
          { "Bell", "topper-bell" }, { "Heart", "topper-heart" }, { "Spire", "topper-spire" } };
constexpr Choice decorationChoices[] = { { "Baubles", "ornament-bauble-red" },
    { "Lights", "ornament-bulb-on" }, { "Tinsel", "ornament-tinsel" },
    { "Candy canes", "ornament-candy-cane" }, { "Bells", "ornament-bell" },
    { "Gingerbread", "ornament-gingerbread" }, { "Bows", "ornament-bow" }, { "Stars", "ornament-star" } };

// Side of the square box a chip keeps for its picture; sizeHint and paintEvent both count with it,
// so measured and painted widths agree.
constexpr int chipPicture = 18;

QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour)
{
    // Made without a parent: the label gets its owner when the layout it is put in belongs to a
    // widget. The chips, sections and buttons below rely on the same rule.
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(SymbolIcon::image(symbol, size, colour)));
    return label;
}

// A section: its title in the caption style above its content.
QWidget* section(const QString& title, QLayout* content, const QPalette& palette)
{
    // The box becomes the parent of the heading and of all widgets in content, so hiding the box
    // hides the whole section, as showModel does with the dock section.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* heading = new QLabel(title);
    QFont font = textFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    setTextColour(*heading, secondaryText(palette));
    column->addWidget(heading);
    column->addLayout(content);
    return box;
}

QGridLayout* grid(int columns)
{
    auto* layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    // Equal stretch shares the width evenly between the columns, whatever their contents would
    // prefer.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return layout;
}

// An action: its title and symbol in its colour, on a face of that colour at 15 %.
class ActionButton final : public QAbstractButton {
public:
    ActionButton(const QString& title, const QString& symbol, const QColor& colour)
        : colour_(colour)
    {
        setText(title);
        setIcon(SymbolIcon::icon(symbol, colour, 14));
        setAccessibleName(title);
        setMinimumHeight(28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        QFont font = textFont(TextStyle::callout);
        font.setWeight(QFont::Medium);
        setFont(font);
    }
    QSize sizeHint() const override { return { 80, 28 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor face = colour_;
        // The face darkens while the button is held down, the only pressed feedback, since this
        // paintEvent replaces the style's drawing.
        face.setAlphaF(isDown() ? 0.25f : 0.15f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(shape, face);
        const QFontMetrics metrics(font());
        // Symbol, gap and title are centred as one block: with a 70 px title in a 130 px button
        // the block is 89 wide, the symbol starts at 20 and the title at 39.
        const int contentWidth = 14 + 5 + metrics.horizontalAdvance(text());
        const int left = (width() - contentWidth) / 2;
        painter.drawPixmap(left, (height() - 14) / 2, icon().pixmap(14, 14));
        painter.setPen(colour_);
        painter.drawText(
            QRect(left + 19, 0, width() - left - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QColor colour_;
};

} // namespace

// ---- Chips

PanelChip::PanelChip(const QImage& picture, const QString& label, const QString& spokenName,
    Alignment alignment, QWidget* parent)
    : QAbstractButton(parent)
    , picture_(picture)
    , label_(label)
    , showsNone_(picture.isNull() && label.isEmpty() && spokenName == QStringLiteral("None"))
    , palePicture_(isPale(picture))
    , alignment_(alignment)
{
    // Needed for isChecked to hold the selection; the emptied nextCheckState keeps a click from
    // changing it. The tooltip is escaped because Qt would otherwise show text that looks like
    // markup as rich text.
    setCheckable(true);
    setToolTip(spokenName.toHtmlEscaped());
    setAccessibleName(spokenName);
    setFont(textFont(TextStyle::callout));
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

bool PanelChip::isPale(const QImage& picture)
{
    if (picture.isNull())
        return false;
    // The mean lightness of the picture's solid pixels, on a small copy.
    const QImage small = picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    // Pixels less than half opaque are left out, so a transparent surround does not sway the mean.
    // With no solid pixel the picture counts as not pale, which also avoids dividing by zero.
    double sum = 0;
    int solid = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor c = small.pixelColor(x, y);
            if (c.alphaF() < 0.5)
                continue;
            sum += c.lightnessF();
            ++solid;
        }
    }
    return solid > 0 && sum / solid > 0.8;
}

void PanelChip::setSelected(bool selected)
{
    // setChecked does not emit clicked, so showing the model's state never sends an edit back to
    // it.
    if (isChecked() != selected)
        setChecked(selected);
}

QSize PanelChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Starts from 7 px of padding on each side; a width above 14 then means a picture was added
    // and a gap is due. Picture and a 40 px label give 14 + 18 + 5 + 40 = 77.
    int width = 14;
    if (!picture_.isNull() || showsNone_)
        width += chipPicture;
    if (!label_.isEmpty())
        width += (width > 14 ? 5 : 0) + metrics.horizontalAdvance(label_);
    return { width, 28 };
}

QSize PanelChip::minimumSizeHint() const
{
    // Far below sizeHint, so a row of chips can be squeezed into the panel's fixed width;
    // paintEvent then shrinks the label to suit.
    return { 10, 28 };
}

void PanelChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor face = selected() ? accent : palette().color(QPalette::WindowText);
    face.setAlphaF(selected() ? 0.22f : 0.06f);
    QPainterPath shape;
    // Drawn in by half the 1.2 px pen, so the selection outline stays inside the widget instead of
    // being cut at its edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 7, 7);
    painter.fillPath(shape, face);
    if (selected())
        painter.strokePath(shape, QPen(accent, 1.2));

    // The content: picture, then label; shrunk to 80 % before the label would be cut.
    QFont font = this->font();
    const QFontMetricsF metrics(font);
    const double room = width() - 14;
    const bool hasPicture = !picture_.isNull() || showsNone_;
    double labelWidth = label_.isEmpty() ? 0 : metrics.horizontalAdvance(label_);
    const double fixed = (hasPicture ? chipPicture : 0) + (hasPicture && labelWidth > 0 ? 5 : 0);
    // A chip 60 wide has 46 px of room; a 50 px label without a picture gives a scale of 0.92, and
    // a 12 px font becomes 11. The size is rounded down so that rounding does not widen the text
    // again, and the label is measured anew for the centring below.
    if (labelWidth > 0 && fixed + labelWidth > room) {
        const double scale = std::max(0.8, (room - fixed) / labelWidth);
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        labelWidth = QFontMetricsF(font).horizontalAdvance(label_);
    }
    const double total = fixed + labelWidth;
    // Centred content in a chip 100 wide with a total of 60 starts at 20; the lower bound of 7
    // keeps the left padding when the content is wider than its room.
    double x = alignment_ == Alignment::leading ? 7 : std::max(7.0, (width() - total) / 2);
    const double mid = height() / 2.0;
    if (!picture_.isNull()) {
        // The disc reaches 2 px beyond the picture box, 22 px across in a chip 28 high, and is
        // painted first so that the picture lies on it.
        if (palePicture_) {
            QColor backing = QColor::fromRgb(0x5e7fa8);
            backing.setAlphaF(0.85f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(backing);
            painter.drawEllipse(
                QPointF(x + chipPicture / 2.0, mid), chipPicture / 2.0 + 2, chipPicture / 2.0 + 2);
        }
        // Keeps the proportions inside the 18 px box: a picture of 40 by 20 is drawn 18 by 9 and
        // centred both ways.
        const QSizeF fitted = QSizeF(picture_.size()).scaled(chipPicture, chipPicture, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(x + (chipPicture - fitted.width()) / 2, mid - fitted.height() / 2,
                              fitted.width(), fitted.height()),
            picture_);
    } else if (showsNone_) {
        // The 14 px symbol sits 2 px into the 18 px box, which centres it. A chip whose picture
        // failed to load does not come here, because its spoken name is not "None".
        painter.drawImage(QRectF(x + 2, mid - 7, 14, 14),
            SymbolIcon::image(QStringLiteral("nosign"), 14, palette().color(QPalette::WindowText)));
    }
    // Moves on by the whole box, not by the fitted picture, so the labels of leading chips line up
    // below each other.
    if (hasPicture)
        x += chipPicture + 5;
    if (labelWidth > 0) {
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(x, 0, width() - x - 7, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    }
}

// ---- The panel

QImage TreePanelView::chipPicture(const QString& name)
{
    // One cache for all panels, keyed by the bare name. It has no lock, so calls must stay on one
    // thread. Without a resource folder the result is a null image, and the chip is made without a
    // picture.
    static QMap<QString, QImage> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    const QString folder = resources::folder();
    const QImage picture = folder.isEmpty()
        ? QImage()
        : pictures::read(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!picture.isNull())
        cache.insert(name, picture);
    return picture;
}

QString TreePanelView::heightText(double height)
{
    return QStringLiteral("%1 pt").arg(std::llround(height));
}

TreePanelView::TreePanelView(TreePanelModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    // The width is fixed so that only the height varies with the content; heightForWidth reports
    // it.
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    const QColor secondary = secondaryText(palette());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(symbolLabel(QStringLiteral("tree.fill"), 14, palette().color(QPalette::WindowText)));
    auto* title = new QLabel(QStringLiteral("Your tree"));
    title->setFont(textFont(TextStyle::headline));
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), secondary, 18));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // The button only sends the wish to close; the view does not close itself.
    connect(close, &QToolButton::clicked, this, [this] { send(TreePanelChange::Close {}); });
    header->addWidget(close);
    column->addLayout(header);

    // Size and height
    auto* sizes = new QVBoxLayout;
    sizes->setSpacing(5);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    // The loop runs over allSizes, so sizeChoices needs a row for each of its entries, in the same
    // order.
    for (std::size_t i = 0; i < ChristmasTree::allSizes.size(); ++i) {
        const QString label = QString::fromLatin1(sizeChoices[i].label);
        auto* chip = new PanelChip({}, label, label, PanelChip::Alignment::centred);
        // A local copy for the lambda to capture by value, as the click comes long after the loop
        // has ended. The topper and decoration loops do the same.
        const ChristmasTree::Size size = ChristmasTree::allSizes[i];
        connect(
            chip, &QAbstractButton::clicked, this, [this, size] { send(TreePanelChange::Size { size }); });
        sizeChips_.emplace_back(chip, size);
        sizeRow->addWidget(chip, 1);
    }
    sizes->addLayout(sizeRow);
    auto* heightRow = new QHBoxLayout;
    heightRow->setSpacing(8);
    heightRow->setContentsMargins(0, 2, 0, 0);
    heightRow->addWidget(symbolLabel(QStringLiteral("tree"), 10, secondary));
    slider_ = new HeightSlider(ChristmasTree::minHeight, ChristmasTree::maxHeight,
        [this](double height) { send(TreePanelChange::Height { height }); });
    heightRow->addWidget(slider_, 1);
    heightRow->addWidget(symbolLabel(QStringLiteral("tree.fill"), 15, secondary));
    heightLabel_ = new QLabel;
    heightLabel_->setFont(numberFont(10));
    // A fixed width keeps the slider beside it from changing length as the number gains or loses
    // digits.
    heightLabel_->setFixedWidth(44);
    heightLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(*heightLabel_, secondary);
    heightRow->addWidget(heightLabel_);
    sizes->addLayout(heightRow);
    column->addWidget(section(QStringLiteral("Size"), sizes, palette()));

    // At the Dock
    auto* dockRow = new QHBoxLayout;
    dockRow->setSpacing(4);
    onTop_ = new PanelChip(
        {}, QStringLiteral("On top"), QStringLiteral("On top"), PanelChip::Alignment::centred);
    behind_ = new PanelChip(
        {}, QStringLiteral("Behind"), QStringLiteral("Behind"), PanelChip::Alignment::centred);
    connect(onTop_, &QAbstractButton::clicked, this, [this] { send(TreePanelChange::BehindDock { false }); });
    connect(behind_, &QAbstractButton::clicked, this, [this] { send(TreePanelChange::BehindDock { true }); });
    dockRow->addWidget(onTop_, 1);
    dockRow->addWidget(behind_, 1);
    dockSection_ = section(QStringLiteral("At the dock"), dockRow, palette());
    column->addWidget(dockSection_);

    // Toppers
    QGridLayout* toppers = grid(7);
    auto* none = new PanelChip({}, {}, QStringLiteral("None"), PanelChip::Alignment::centred);
    connect(
        none, &QAbstractButton::clicked, this, [this] { send(TreePanelChange::Topper { std::nullopt }); });
    // The empty optional equals a model without a topper, so showModel needs no special case to
    // select this chip.
    topperChips_.emplace_back(none, std::nullopt);
    toppers->addWidget(none, 0, 0);
    for (std::size_t i = 0; i < ChristmasTree::allToppers.size(); ++i) {
        const Choice& choice = topperChoices[i];
        auto* chip = new PanelChip(chipPicture(QString::fromLatin1(choice.picture)), {},
            QString::fromLatin1(choice.label), PanelChip::Alignment::centred);
        const ChristmasTree::Topper topper = ChristmasTree::allToppers[i];
        connect(chip, &QAbstractButton::clicked, this,
            [this, topper] { send(TreePanelChange::Topper { topper }); });
        topperChips_.emplace_back(chip, topper);
        toppers->addWidget(chip, 0, int(i) + 1);
    }
    column->addWidget(section(QStringLiteral("On top"), toppers, palette()));

    // Decorations
    QGridLayout* decorations = grid(2);
    for (std::size_t i = 0; i < ChristmasTree::Ornaments::all.size(); ++i) {
        const Choice& choice = decorationChoices[i];
        const QString label = QString::fromLatin1(choice.label);
        auto* chip = new PanelChip(
            chipPicture(QString::fromLatin1(choice.picture)), label, label, PanelChip::Alignment::leading);
        const ChristmasTree::Ornaments option = ChristmasTree::Ornaments::all[i];
        connect(chip, &QAbstractButton::clicked, this,
            [this, option] { send(TreePanelChange::Toggle { option }); });
        decorationChips_.emplace_back(chip, option);
        // Fills row by row in two columns: index 5 lands in row 2, column 1.
        decorations->addWidget(chip, int(i) / 2, int(i) % 2);
    }
    column->addWidget(section(QStringLiteral("Decorations"), decorations, palette()));

    // Actions
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    auto* surprise = new ActionButton(
        QStringLiteral("Surprise me"), QStringLiteral("sparkles"), palette().color(QPalette::Highlight));
    auto* remove = new ActionButton(
        QStringLiteral("Remove tree"), QStringLiteral("trash"), namedColour(NamedColour::red));
    connect(surprise, &QAbstractButton::clicked, this, [this] { send(TreePanelChange::Surprise {}); });
    connect(remove, &QAbstractButton::clicked, this, [this] { send(TreePanelChange::Remove {}); });
    actions->addWidget(surprise, 1);
    actions->addWidget(remove, 1);
    column->addLayout(actions);

    auto* note = new QLabel(dockText(QStringLiteral("Drag the tree to move it: onto a window, onto the dock, "
                                                    "or lower down to stand behind the dock."),
        QStringLiteral("Drag the tree to move it: onto a window, or down to the bottom of the screen.")));
    note->setWordWrap(true);
    note->setFont(textFont(TextStyle::caption));
    setTextColour(*note, secondary);
    column->addWidget(note);

    // Any of these changes refreshes the whole panel, so the order in which the model's properties
    // are set does not affect the final picture. treeIDChanged is absent because showModel reads
    // nothing of the ID.
    for (auto signal :
        { &TreePanelModel::heightChanged, &TreePanelModel::atDockChanged, &TreePanelModel::behindDockChanged,
            &TreePanelModel::topperChanged, &TreePanelModel::ornamentsChanged })
        connect(&model_, signal, this, &TreePanelView::showModel);
    // The signals tell only later changes, so the first state is shown here. This must come last:
    // showModel uses the slider, labels and sections without checking that they exist.
    showModel();
}

int TreePanelView::heightForWidth(int width) const
{
    // The height depends on the width through the wrapped note, and on the model through the dock
    // section, which takes no space while hidden.
    return layout() != nullptr ? layout()->totalHeightForWidth(width) : -1;
}

void TreePanelView::send(const TreePanelEdit& edit)
{
    // apply is a public member and may be set empty; calling an empty std::function would throw.
    if (model_.apply)
        model_.apply(edit);
}

void TreePanelView::showModel()
{
    // The model holds no size of its own; it is derived from the height, so a new height can also
    // move the selection to another size chip.
    const ChristmasTree::Size size = ChristmasTree::sizeFor(model_.height());
    for (auto& [chip, chipSize] : sizeChips_)
        chip->setSelected(chipSize == size);
    slider_->setValue(model_.height());
    heightLabel_->setText(heightText(model_.height()));
    dockSection_->setVisible(model_.atDock());
    onTop_->setSelected(!model_.behindDock());
    behind_->setSelected(model_.behindDock());
    for (auto& [chip, topper] : topperChips_)
        chip->setSelected(topper == model_.topper());
    // Each decoration is tested by itself, so several chips or none can be selected, unlike the
    // toppers, where one value is compared.
    for (auto& [chip, option] : decorationChips_)
        chip->setSelected(model_.ornaments().contains(option));
}

void TreePanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset puts the 1 px outline wholly inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QColor material = palette().color(QPalette::Window);
    // The view sets this attribute on itself in its constructor, so the window decides: if it is
    // not translucent, the face stays opaque, as nothing behind could show through.
    if (testAttribute(Qt::WA_TranslucentBackground) && window()->testAttribute(Qt::WA_TranslucentBackground))
        material.setAlphaF(0.9f);
    painter.fillPath(shape, material);
    painter.strokePath(shape, QPen(QColor(255, 255, 255, 31), 1));
}

} // namespace kelvara::app
