#pragma once
// A character's icon on a rounded tile of its tint: the tiles and rows of the tray panel and the tip
// bubbles. Without a picture the tile shows its tinted background and border alone.

#include "Kelvara/Previews/CharacterArt.hpp"

#include <QColor>
#include <QWidget>

class QPainter;

namespace kelvara::app {

class CharacterTile final : public QWidget {
    Q_OBJECT
public:
    CharacterTile(CharacterName name, int size, const QColor& tint, QWidget* parent = nullptr);

    CharacterName name() const { return name_; }

    // The tile in the square `rect`: corner radius 0.28 of the side, the picture inset by 0.1 of the
    // side with a small shadow 0.02 of the side below it.
    static void paint(
        QPainter& painter, const QRectF& rect, CharacterName name, const QColor& tint, qreal ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CharacterName name_;
    QColor tint_;
};

} // namespace kelvara::app
