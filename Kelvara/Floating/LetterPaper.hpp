#pragma once
// Santa's letter sheet at a letter time t, 420 × 560 points with its top-left at the painter's origin:
// the paper, the words written one by one, the sign-off, the signature with its flourish, the "Nice
// List" stamp, the postage stamp, the postmark and the postscript. The stage draws it with the running
// clock and the letter image with everything shown; both through `paint`, which keeps no state.

#include "Kelvara/Floating/LetterModel.hpp"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

#include <cstdint>
#include <vector>

class QPainter;

namespace kelvara::app {

namespace LetterPaper {

inline constexpr QSizeF size { 420, 560 };
inline const QColor ink = QColor::fromRgbF(0.24f, 0.14f, 0.08f);
inline const QColor signatureRed = QColor::fromRgbF(0.55f, 0.08f, 0.10f);
inline const QColor stampGreen = QColor::fromRgbF(0.10f, 0.42f, 0.16f, 0.85f);
inline const QColor postmarkRed = QColor::fromRgbF(0.66f, 0.10f, 0.10f, 0.85f);

void paint(QPainter& painter, const LetterModel& model, double t);
// What a screen reader hears for the sheet: greeting, body lines, sign-off, "Santa" and postscript.
QString spokenText(const LetterModel& model);

} // namespace LetterPaper

// The pen stroke under the signature, in a box: two curves from the left edge's middle to the right.
QPainterPath flourishPath(const QRectF& box);
// The part of a path from its start to `fraction` of its length, as a polyline.
QPainterPath trimmedPath(const QPainterPath& path, double fraction);

// The picture that is saved and copied: the finished sheet on a snowy night, 1200 × 1600.
namespace LetterImage {

inline constexpr QSize size { 1200, 1600 };

struct SnowDot {
    double x = 0;
    double y = 0;
    double radius = 0;
    double opacity = 0;
};
// The 260 dots of the background; the same in every letter picture.
std::vector<SnowDot> snowDots(double width, double height);

void paint(QPainter& painter, const LetterModel& model);
// The snowy night behind the letter, filling the box (also the panels' backdrop without a compositor).
void paintNight(QPainter& painter, const QRectF& box);
QImage render(const LetterModel& model);

} // namespace LetterImage

// A soft black shadow of a picture's shape: its alpha, blurred by about `radius` pixels and at
// `opacity`, with `radius` pixels of room on every side.
QImage softShadow(const QImage& shape, double radius, double opacity);

} // namespace kelvara::app
