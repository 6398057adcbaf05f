#pragma once
// Santa's note card: the "quote-card" picture (or a cream card), the header "A note from Santa" and the
// text, centred in the ink colour. A click anywhere on it closes it. A text too long for the card makes
// the card taller rather than cutting it.

#include "Kelvara/Floating/FloatingPlacement.hpp"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kelvara::app {

class QuoteCardView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double headerSize = 12;
    static constexpr double textSize = 17;
    static constexpr double cornerRadius = 10; // of the drawn card

    QuoteCardView(QString text, std::function<void()> close, QWidget* parent = nullptr);

    // 340 wide, 222 high or as high as the text needs.
    static PanelSize sizeFor(const QString& text);
    // Where the header's top sits on a card of that height: the stack of header and text centred, but
    // never higher than just below the picture's band, however long the text.
    static double headerTop(const QString& text, double cardHeight);
    static double minimumHeaderTop();
    // The text's lines as the card breaks them; a line feed always starts a new line.
    static QStringList lines(const QString& text);
    static QColor ink() { return QColor::fromRgbF(0.29f, 0.18f, 0.12f); }
    static QFont headerFont();
    static QFont textFont();
    // The card's picture, loaded once; null when the resources have none.
    static const QImage& cardPicture();
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // headerTop for a text already laid out to that height.
    static double headerTopFor(double textHeight, double cardHeight);

    QString text_;
    std::function<void()> close_;
};

} // namespace kelvara::app
