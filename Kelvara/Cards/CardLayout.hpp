#pragma once
// Where things go on a card: the canvas, the design's picture and the boxes the words are fitted into.
// Card points, origin at the top-left, y downward; the exported picture has one pixel per point.

#include "Engine/Texts/SnowCardText.hpp"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace kelvara::app::CardLayout {

inline constexpr double width = 1080;

double height(SnowCardSize size);
QSizeF canvas(SnowCardSize size);

// The rectangle the design's picture of the given size covers: a square snow globe stands on the
// bottom edge at most 82 % of the card high; every other card is covered, kraft from the top and the
// rest centred. An empty picture size gives the whole card.
QRectF pictureRect(SnowCardDesign design, SnowCardSize size, QSizeF picture);

// Only the square snow globe fades its picture's edges.
std::optional<double> edgeFade(SnowCardDesign design, SnowCardSize size);

// The box of the words of window snow, kraft and night sky; `picture` is where the design's picture
// lies, none when it is missing. A height that would be negative is 0.
QRectF textBox(SnowCardDesign design, SnowCardSize size, const std::optional<QRectF>& picture);

// The snow globe's three boxes: the message (with the sign-off on a square card), the plate with the
// friend's name on the globe's base, and the sign-off below the globe on a story card.
struct GlobeBoxes {
    QRectF message;
    QRectF plate;
    QRectF signOff;
};
GlobeBoxes globeBoxes(SnowCardSize size, const std::optional<QRectF>& globe);
// The middle of the base's plate in "card-globe", as a share of the picture's height.
inline constexpr double globePlateCentre = 0.81;

// The footer line's text is aligned to the bottom-right corner of this box.
QRectF footerBox(SnowCardSize size);

} // namespace kelvara::app::CardLayout
