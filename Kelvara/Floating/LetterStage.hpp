#pragma once
// The letter panel's stage at a letter time t: the envelope flying in from the gift, opening and
// dropping away, and the sheet rising, unfolding and writing itself above the button row. Pure
// functions of the model and t: the panel's view calls them every frame.

#include "Kelvara/Floating/LetterModel.hpp"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace kelvara::app {

namespace LetterStage {

inline constexpr QSizeF size { 520, 700 };
inline constexpr double envelopeWidth = 320;
inline constexpr double rowSpacing = 14;

// Where the resting sheet and the button row stand: the two are stacked and centred in the panel, the
// row (rowHeight high, 0: not shown) 14 pt under the sheet.
struct Layout {
    QRectF paper;
    QRectF row;
};
Layout layout(double rowHeight);
// Whether the paper is on the stage (a tap on it skips the animation then).
bool paperShown(double t);
bool buttonsShown(double t);

// Everything but the buttons, which are widgets of their own.
void paint(QPainter& painter, const LetterModel& model, double t, double fade, double rowHeight);
void paintEnvelope(QPainter& painter, double t, Vec2 fromGift, QPointF centre);

} // namespace LetterStage
} // namespace kelvara::app
