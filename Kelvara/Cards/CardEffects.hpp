#pragma once
// The card's soft effects, drawn by hand so every card looks the same on every machine: blurred
// shadows and glows behind the words, and the gradient masks that fade a picture's edges.

#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

namespace kelvara::app::CardEffects {

// The shadow of a layer's opaque parts: its alpha blurred with a Gaussian of sigma radius / 2 inside
// the region (grown by the blur), tinted with the colour at its opacity. Premultiplied ARGB, the
// layer's size.
QImage shadow(const QImage& layer, const QRect& region, const QColor& color, double radius);

// Blurs an alpha buffer of w × h values in place (three box passes per direction).
void blurAlpha(std::vector<float>& alpha, int w, int h, double sigma);

// Multiplies the picture's alpha by a vertical ramp (clear at the top, opaque from `edge` of the height
// down) and a horizontal one (clear at both sides, opaque between `edge` and 1 − edge of the width).
void fadeEdges(QImage& picture, double edge);

// Multiplies the picture's alpha by a vertical ramp: opaque down to `opaqueUntil` of its height,
// clear at its bottom.
void fadeBottom(QImage& picture, double opaqueUntil);

// Keeps the picture only in a band along its edges: opaque from each edge to `inner` points, clear from
// `outer` points inward; the four edges' masks drawn over each other.
void keepEdgeBand(QImage& picture, double inner, double outer);

} // namespace kelvara::app::CardEffects
