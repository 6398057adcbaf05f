#include "Kelvara/Kit/ProminentButton.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QPushButton>

namespace kelvara::app {

namespace {
constexpr int controlHeight = 32;
}

QPushButton* prominentButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(textFont(TextStyle::body));
    button->setFixedHeight(controlHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    if (!symbol.isEmpty())
        button->setIcon(SymbolIcon::icon(symbol, Qt::white));
    const QColor accent = button->palette().color(QPalette::Highlight);
    QColor pale = accent;
    pale.setAlphaF(0.45F);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                         "border-radius: 6px; padding: 0 14px; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:disabled { background-color: %3; color: white; }")
                              .arg(accent.name(), accent.darker(115).name(), pale.name(QColor::HexArgb)));
    return button;
}

void showAsLink(QPushButton& button)
{
    button.setFlat(true);
    button.setCursor(Qt::PointingHandCursor);
    QPalette palette = button.palette();
    const QColor accent = palette.color(QPalette::Highlight);
    palette.setColor(QPalette::ButtonText, accent);
    palette.setColor(QPalette::WindowText, accent);
    button.setPalette(palette);
}

} // namespace kelvara::app
