/*
 * Builds push buttons in a prominent and a bordered look, gives the same looks to buttons a dialog
 * already has, and turns a button into a link. The two looks are style sheets filled with colours
 * from the button's palette at that moment, so the palette has to be set first. New and existing
 * buttons alike pass through makeLarge before they get a look. showAsLink works through the
 * palette instead and leaves font and height alone.
 */
#include "Kelvara/Kit/ProminentButton.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QDialogButtonBox>
#include <QIcon>
#include <QPushButton>

namespace kelvara::app {

namespace {

constexpr int controlHeight = 32;

// At the large control height in the body font, with a hand cursor.
void makeLarge(QPushButton& button)
{
    button.setFont(textFont(TextStyle::body));
    button.setFixedHeight(controlHeight);
    button.setCursor(Qt::PointingHandCursor);
    // A copy of the present text: code that changes the text later has to set this name again.
    button.setAccessibleName(button.text());
}

QPushButton* largeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    makeLarge(*button);
    return button;
}

void giveProminentLook(QPushButton* button)
{
    const QColor accent = button->palette().color(QPalette::Highlight);
    QColor pale = accent;
    pale.setAlphaF(0.45F);
    // The pale fill is written as HexArgb because a plain name() would drop its alpha.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                         "border-radius: 6px; padding: 0 14px; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:disabled { background-color: %3; color: white; }")
                              .arg(accent.name(), accent.darker(115).name(), pale.name(QColor::HexArgb)));
}

void giveBorderedLook(QPushButton* button)
{
    const QPalette palette = button->palette();
    const QColor face = palette.color(QPalette::Base);
    QColor edge = palette.color(QPalette::ButtonText);
    edge.setAlphaF(0.2F);
    QColor faded = palette.color(QPalette::ButtonText);
    faded.setAlphaF(0.4F);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 6px; padding: 0 14px; }"
                       "QPushButton:hover { background-color: %4; }"
                       "QPushButton:pressed { background-color: %5; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(face.name(), palette.color(QPalette::ButtonText).name(), edge.name(QColor::HexArgb),
                face.darker(104).name(), face.darker(112).name(), faded.name(QColor::HexArgb)));
}

} // namespace

QPushButton* prominentButton(const QString& text, const QString& symbol, QWidget* parent)
{
    QPushButton* button = largeButton(text, parent);
    if (!symbol.isEmpty())
        button->setIcon(SymbolIcon::icon(symbol, Qt::white));
    giveProminentLook(button);
    return button;
}

QPushButton* borderedButton(const QString& text, QWidget* parent)
{
    QPushButton* button = largeButton(text, parent);
    giveBorderedLook(button);
    return button;
}

void styleDialogButtons(QWidget& dialog)
{
    // The search covers all levels below the dialog, so a box inside a nested widget is found too.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* each : box->buttons()) {
            // A box can also hold other kinds of button; those keep the look they have.
            auto* button = qobject_cast<QPushButton*>(each);
            if (button == nullptr)
                continue;
            button->setIcon(QIcon());
            makeLarge(*button);
            // The role decides, not the text. With Save, Discard and Cancel, Save has the accept
            // role and gets the accent fill, while the other two get the border.
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
                giveProminentLook(button);
            else
                giveBorderedLook(button);
        }
    }
}

void showAsLink(QPushButton& button)
{
    // A flat button goes without its raised background until it is pressed, which leaves the text
    // standing alone.
    button.setFlat(true);
    button.setCursor(Qt::PointingHandCursor);
    QPalette palette = button.palette();
    const QColor accent = palette.color(QPalette::Highlight);
    palette.setColor(QPalette::ButtonText, accent);
    palette.setColor(QPalette::WindowText, accent);
    button.setPalette(palette);
}

} // namespace kelvara::app
