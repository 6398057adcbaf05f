#include "tools/art/ArtSets.hpp"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kelvara::art {

namespace {

struct SetRow {
    const char* name;
    double factor;
    Description description;
    const char* descriptionName;
};

// Twice the largest size in points at which the program draws a picture; the plough is laid out
// in tenths of a point and Santa's sleigh in units of 2.9 points.
constexpr std::array setRows {
    SetRow { "bells", 2.0, Description::none, "" },
    SetRow { "plough", 0.2, Description::designUnits, "plough-art" },
    SetRow { "santa", 5.8, Description::designUnits, "santa-art" },
    SetRow { "snowman", 2.0, Description::pixels, "snowman-art" },
    SetRow { "trees", 2.0, Description::none, "" },
    SetRow { "slingshot", 2.0, Description::none, "" },
    SetRow { "gifts", 2.0, Description::none, "" },
    SetRow { "foliage", 2.0, Description::atlas, "foliage" },
    SetRow { "fox", 1.0, Description::none, "" },
    SetRow { "characters", 2.0, Description::none, "" },
    SetRow { "app", 2.0, Description::none, "" },
    SetRow { "letters", 2.4, Description::none, "" },
    SetRow { "slip", 2.0, Description::none, "" },
    SetRow { "cards", 1.0, Description::none, "" },
};

struct PictureRow {
    const char* set;
    const char* prefix;
    double factor;
};

// Puffs are drawn at a quarter of their size; envelopes at 2× beside the letter sheet's 2.4×. A tree
// is drawn in its nominal box but grows up to 135, 225, 335 and 520 points tall.
constexpr std::array pictureRows {
    PictureRow { "plough", "puff", 0.25 },
    PictureRow { "trees", "tree-bonsai", 2.0 * 135.0 / 90.0 },
    PictureRow { "trees", "tree-small", 2.0 * 225.0 / 180.0 },
    PictureRow { "trees", "tree-medium", 2.0 * 335.0 / 270.0 },
    PictureRow { "trees", "tree-large", 2.0 * 520.0 / 400.0 },
    PictureRow { "letters", "letter-envelope", 2.0 },
    PictureRow { "letters", "letter-seal", 2.0 },
    PictureRow { "cards", "card-envelope", 2.0 },
};

} // namespace

ArtSet artSet(const QString& folder)
{
    for (const SetRow& row : setRows)
        if (folder == QLatin1String(row.name))
            return { folder, row.factor, row.description, QString::fromLatin1(row.descriptionName) };
    return { folder, 2.0, Description::none, QString() };
}

double pictureFactor(const ArtSet& set, const QString& picture)
{
    for (const PictureRow& row : pictureRows)
        if (set.name == QLatin1String(row.set) && picture.startsWith(QLatin1String(row.prefix)))
            return row.factor;
    return set.factor;
}

QString setOfPath(const QString& svgPath)
{
    return QFileInfo(svgPath).dir().dirName();
}

QString pictureOfPath(const QString& svgPath)
{
    return QFileInfo(svgPath).completeBaseName();
}

} // namespace kelvara::art
