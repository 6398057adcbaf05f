/*
 * Lists the settings pages in a tree, paints the rows itself and ties the selection to the
 * navigation. A page row carries its page as an int under pageRole and a header carries nothing
 * there; painting, row height and lookups all go by that mark. A user's pick is sent to the
 * navigation, whose signal comes back to showPage. The syncing_ flag keeps the selection changes
 * made there from being taken for another pick.
 */
#include "Kelvara/SettingsWindow/SettingsSidebar.hpp"

#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kelvara::app {

namespace {

constexpr int rowHeight = 30;
constexpr int headerHeight = 28;
constexpr int tileSide = 22;

// Reverses the cast to int made in addPage; an invalid variant means a section header.
std::optional<SettingsPage> pageOf(const QModelIndex& index)
{
    const QVariant value = index.data(SettingsSidebar::pageRole);
    if (!value.isValid())
        return std::nullopt;
    return static_cast<SettingsPage>(value.toInt());
}

// Paints a page row as its tile and title, and a section header as a small secondary caption.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { option.rect.width(), pageOf(index) ? rowHeight : headerHeight };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const std::optional<SettingsPage> page = pageOf(index);
        const QPalette& palette = option.palette;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!page) {
            painter->setFont(pixelFont(11, QFont::DemiBold));
            painter->setPen(secondaryText(palette));
            painter->drawText(option.rect.adjusted(10, 0, -8, -4), Qt::AlignLeft | Qt::AlignBottom,
                index.data(Qt::DisplayRole).toString());
            // This early return needs its own restore, as the view goes on to paint other rows
            // with the same painter.
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // The view clears "active" whenever the focus goes to a page control; the selection keeps the
        // accent for as long as the window is the active one.
        const bool active
            = option.widget ? option.widget->isActiveWindow() : bool(option.state & QStyle::State_Active);
        if (selected) {
            const QRectF band = QRectF(option.rect).adjusted(4, 1, -4, -1);
            // The Active group is named outright because the palette's current group can be the
            // inactive one while the focus is on a page control.
            QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
            if (!active)
                fill = quaternaryText(palette).darker(100);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(band, 6, 6);
        }
        // Centres the tile by height. For a row from 0 to 29, center() rounds 14.5 down to 14, the
        // 0.5 puts the half back, and the tile runs from 3.5 to 25.5.
        const QRectF tile(
            option.rect.left() + 10, option.rect.center().y() - tileSide / 2.0 + 0.5, tileSide, tileSide);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        IconTile::paint(*painter, tile, pageSymbol(*page), pageTint(*page), ratio);
        // The highlighted text colour is used only with the accent behind it; a selected row in an
        // inactive window keeps the plain text colour.
        const bool onAccent = selected && active;
        painter->setPen(onAccent ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : palette.color(QPalette::WindowText));
        painter->setFont(textFont(TextStyle::body));
        // The text starts 8 after the tile and stops 4 short of the row's right edge. In a row
        // from 0 to 199 the tile ends at 32, so the width is 199 - 32 - 12 = 155 and the text runs
        // from 40 to 195.
        painter->drawText(QRectF(tile.right() + 8, option.rect.top(), option.rect.right() - tile.right() - 12,
                              option.rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

SettingsSidebar::SettingsSidebar(SettingsNavigation& navigation, QWidget* parent)
    : QTreeWidget(parent)
    , navigation_(navigation)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new SidebarDelegate(this));
    setAccessibleName(QStringLiteral("Settings pages"));
    // A shade apart from the page, as a source list is.
    QPalette shaded = palette();
    // Item views fill their background with Base, so darkening that role is enough; darker(104)
    // divides the brightness by 1.04.
    shaded.setColor(QPalette::Base, shaded.color(QPalette::Window).darker(104));
    setPalette(shaded);

    addPage(SettingsPage::general, nullptr);
    auto* effects = new QTreeWidgetItem(this, { QStringLiteral("Effects") });
    for (WeatherEffect effect : offeredEffects)
        addPage(pageForEffect(effect), effects);
    auto* extras = new QTreeWidgetItem(this, { QStringLiteral("Extras") });
    addPage(SettingsPage::snowPlay, extras);
    addPage(SettingsPage::wallpaper, extras);
    // Leaving out ItemIsSelectable keeps headers out of the selection, so a click on one sets no
    // page.
    for (QTreeWidgetItem* header : { effects, extras })
        header->setFlags(Qt::ItemIsEnabled);
    // Has to follow the rows: tree items start collapsed, and with expanding switched off the user
    // could not open them.
    expandAll();

    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncing_)
            return;
        if (const std::optional<SettingsPage> page = selectedPage())
            navigation_.setPage(*page);
    });
    connect(&navigation_, &SettingsNavigation::pageChanged, this, &SettingsSidebar::showPage);
    // The navigation had its page before this sidebar existed and sends no signal for it, so the
    // first selection is made here.
    showPage(navigation_.page());
}

QTreeWidgetItem* SettingsSidebar::addPage(SettingsPage page, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, pageTitle(page));
    item->setData(0, pageRole, static_cast<int>(page));
    item->setData(0, Qt::AccessibleTextRole, pageTitle(page));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTreeWidgetItem* SettingsSidebar::itemFor(SettingsPage page) const
{
    // The iterator wants a non-const tree, hence the cast; the walk changes nothing. It visits
    // headers too, and an invalid variant's toInt() gives 0, so without the validity test a header
    // could pass for the page with that number.
    for (QTreeWidgetItemIterator it(const_cast<SettingsSidebar*>(this)); *it; ++it) {
        const QVariant value = (*it)->data(0, pageRole);
        if (value.isValid() && static_cast<SettingsPage>(value.toInt()) == page)
            return *it;
    }
    return nullptr;
}

std::optional<SettingsPage> SettingsSidebar::selectedPage() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const QVariant value = selected.front()->data(0, pageRole);
    if (!value.isValid())
        return std::nullopt;
    return static_cast<SettingsPage>(value.toInt());
}

QList<SettingsPage> SettingsSidebar::pages() const
{
    // The iterator visits a header and then its children, which gives the order seen on screen.
    QList<SettingsPage> result;
    for (QTreeWidgetItemIterator it(const_cast<SettingsSidebar*>(this)); *it; ++it) {
        const QVariant value = (*it)->data(0, pageRole);
        if (value.isValid())
            result.append(static_cast<SettingsPage>(value.toInt()));
    }
    return result;
}

QStringList SettingsSidebar::headers() const
{
    QStringList result;
    for (QTreeWidgetItemIterator it(const_cast<SettingsSidebar*>(this)); *it; ++it) {
        if (!(*it)->data(0, pageRole).isValid())
            result.append((*it)->text(0));
    }
    return result;
}

void SettingsSidebar::showPage(SettingsPage page)
{
    // Stays set for the whole swap, since clearing and selecting can each emit
    // itemSelectionChanged. Clearing comes first so that a page without a row does not leave the
    // former one marked.
    syncing_ = true;
    clearSelection();
    if (QTreeWidgetItem* item = itemFor(page)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
    syncing_ = false;
}

} // namespace kelvara::app
