#pragma once
// The art sets: each folder of Kelvara/Art is a set drawn in one unit and rasterised at one factor
// (pixels per unit), with a few pictures drawn at their own factor.

#include <QString>

namespace kelvara::art {

// What the tool writes beside a set's pictures.
enum class Description {
    none,
    designUnits, // sizes and marks in the drawing's own units (plough, Santa)
    pixels, // sizes and marks in picture pixels (snowman)
    atlas, // pictures packed into one atlas with a table of cells (foliage)
};

struct ArtSet {
    QString name;
    double factor = 2.0;
    Description description = Description::none;
    QString descriptionName; // "<name>.json", empty for none
};

// The set of a folder name; an unknown folder is a plain point set at 2×.
ArtSet artSet(const QString& folder);

// Pixels per unit of one picture of a set (most pictures use the set's factor).
double pictureFactor(const ArtSet& set, const QString& picture);

// The set of an SVG path: the name of the folder it lies in.
QString setOfPath(const QString& svgPath);

// The picture name of an SVG path: its file name without ".svg".
QString pictureOfPath(const QString& svgPath);

} // namespace kelvara::art
