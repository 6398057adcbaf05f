/*
 * Styles a menu with a font, a style sheet filled from its palette and an event filter that masks
 * its window, and widens a combo box's list to its entries. The colours are read while
 * giveMenuLook runs, so the palette has to be in place before the call. Mask and style sheet share
 * one corner radius, so the cut follows the drawn border.
 */
#include "Kelvara/Kit/MenuLook.hpp"

#include "Kelvara/Kit/Palette.hpp"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>

namespace kelvara::app {

namespace {

constexpr int cornerRadius = 8;

// Cuts the menu's window to its rounded card whenever it is sized.
class RoundedCut final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A mask keeps the size it was made with, so each new size needs a new one.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* menu = static_cast<QWidget*>(watched);
            QPainterPath card;
            card.addRoundedRect(QRectF(menu->rect()), cornerRadius, cornerRadius);
            menu->setMask(QRegion(card.toFillPolygon().toPolygon()));
        }
        // False passes the event on, so the menu still handles it.
        return false;
    }
};

} // namespace

void giveMenuLook(QMenu& menu)
{
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setFont(textFont(TextStyle::body));
    const QPalette palette = menu.palette();
    QColor edge = palette.color(QPalette::WindowText);
    edge.setAlphaF(0.18F);
    // The first arg call fills %1 to %5 together; the second then fills the lowest marker left,
    // %6, with the radius.
    menu.setStyleSheet(
        QStringLiteral(
            "QMenu { background-color: %1; border: 1px solid %2; border-radius: %6px; padding: 5px; }"
            "QMenu::item { color: %3; padding: 5px 22px 5px 12px; border-radius: 5px; }"
            "QMenu::item:selected { background-color: %4; color: white; }"
            "QMenu::item:disabled { color: %5; background-color: transparent; }"
            "QMenu::separator { height: 1px; background-color: %2; margin: 4px 8px; }")
            .arg(palette.color(QPalette::Window).name(), edge.name(QColor::HexArgb),
                palette.color(QPalette::WindowText).name(), palette.color(QPalette::Highlight).name(),
                tertiaryText(palette).name(QColor::HexArgb))
            .arg(cornerRadius));
    // The menu is the filter's parent and deletes it.
    menu.installEventFilter(new RoundedCut(&menu));
}

void letEntriesFit(QComboBox& picker)
{
    QAbstractItemView* list = picker.view();
    list->setTextElideMode(Qt::ElideNone);
    // The column's hint leaves out the frame, which takes its width on the left and on the right.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
}

} // namespace kelvara::app
