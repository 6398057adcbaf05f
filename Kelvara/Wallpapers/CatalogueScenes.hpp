#pragma once
// The paintings of our catalogue, made with the painter's steps; the build paints them into the
// resource folder. Each is deterministic like the weather scenes.

#include <QImage>
#include <QString>

#include <vector>

namespace kelvara::app {

struct CataloguePainting {
    QString id; // the catalogue id, also the file's base name
    bool thumbnail = true; // the grid shows it (December variants stand in for their entry)
};

const std::vector<CataloguePainting>& cataloguePaintings();

// Null for an id that is not one of ours or an empty size.
QImage renderCataloguePainting(const QString& id, int pixelWidth, int pixelHeight);

} // namespace kelvara::app
