#pragma once
// One SVG picture of ours: its size in the set's unit, its marks (invisible shapes whose ids start
// with "mark-") and its rendering at a factor.

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace kelvara::art {

struct Mark {
    QString name; // the id without "mark-"
    QRectF box; // in the drawing's units, from its top-left corner
    bool round = false; // drawn as a circle or ellipse
};

struct ArtPicture {
    QString path;
    QString name;
    QSizeF size; // the viewBox, in the set's unit
    std::vector<Mark> marks;

    // The picture at `factor` pixels per unit: 8-bit straight-alpha RGBA.
    QImage render(double factor) const;
    QSize pixelSize(double factor) const;
    const Mark* mark(const QString& name) const;
};

// Reads an SVG; nothing (with a message in `error`) when it is missing or invalid.
std::optional<ArtPicture> loadArtPicture(const QString& path, QString& error);

} // namespace kelvara::art
