#pragma once
// What the tool makes from a set of pictures: the descriptions beside them, the packed atlas and
// the contact sheet for review.

#include "tools/art/ArtPicture.hpp"
#include "tools/art/ArtSets.hpp"

#include <QImage>
#include <QJsonObject>

#include <vector>

namespace kelvara::art {

// Name → { "width", "height", and per mark either "contentWidth"/"contentHeight" (mark-content) or
// "<name>X"/"<name>Y", its centre in camel case: mark-harness → "harnessX" } in the set's
// description unit.
QJsonObject describeSet(const ArtSet& set, const std::vector<ArtPicture>& pictures);

struct Atlas {
    QImage image;
    QJsonObject description; // { "width", "height", "items": { name: [x, y, w, h] } }
};

// Packs the pictures in rows with 8 pixel transparent gutters, cells on 8 pixel steps so that the
// first three mip levels never mix neighbours.
Atlas packAtlas(const ArtSet& set, const std::vector<ArtPicture>& pictures);

// Every picture, labelled "name W×H" with its marks in magenta, on mid-grey and then on dark.
QImage contactSheet(const std::vector<ArtPicture>& pictures);

} // namespace kelvara::art
