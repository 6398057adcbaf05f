#pragma once
// A snow card's face: one of four designs on a square (1080 × 1080) or story (1080 × 1920) canvas with
// the card's words and the small "made with" line. A pure paint routine of its inputs and the card
// pictures; a missing picture leaves its layer out and the flat colour shows.

#include "Engine/Texts/SnowCardText.hpp"
#include "Kelvara/Cards/TextFitter.hpp"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace kelvara::app {

class CardPictures;

struct SnowCardFace {
    SnowCardDesign design = SnowCardDesign::windowSnow;
    SnowCardSize size = SnowCardSize::square;
    SnowCardWords words;
    bool footer = false;
    QString wallpaperID;
    bool plain = false; // the background alone: no words, no footer
};

namespace CardColors {
QColor ink(); // kraft and snow globe words
QColor gold(); // night sky words
QColor cream(); // snow globe background
QColor flat(SnowCardDesign design); // what shows where a picture is missing
} // namespace CardColors

// The handwriting ("Kalam"), made known to the process by registerLetterFonts before a card opens; the
// default font at the same sizes when it is missing.
inline constexpr const char* handwritingFamily = "Kalam";
inline constexpr const char* footerText = "made with Kelvara ❄";

// A blurred shadow (or glow) under a group of words.
struct TextShadow {
    QColor color; // with its opacity
    double radius = 0;
    QPointF offset;
};

struct FaceTextGroup {
    TextStack stack;
    QColor color;
    std::optional<TextShadow> shadow;
};

// Everything the face draws, worked out before drawing.
struct FaceLayout {
    std::optional<QRectF> picture; // the design's picture; none when it is missing
    std::vector<FaceTextGroup> groups; // empty for a plain face
    std::optional<QRectF> textBox; // the main words' box
    bool footer = false;
};

FaceLayout layoutFace(const SnowCardFace& face, CardPictures& pictures);

// Paints the face from the painter's origin in card points (scale the painter for other sizes).
void paintFace(QPainter& painter, const SnowCardFace& face, CardPictures& pictures);

// The face at one pixel per point, opaque; scale 1/3 gives the light finder's small copy.
QImage renderFace(const SnowCardFace& face, CardPictures& pictures, double scale = 1);

} // namespace kelvara::app
