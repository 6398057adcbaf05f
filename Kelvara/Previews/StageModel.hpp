#pragma once
// What the Snow Play stage shows, as plain values: which companions stand on it, where, and the one
// line that sums them up. The widget only animates and paints these layers.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace kelvara::app {

class Settings;

struct StageFacts {
    bool santaVisits = true;
    bool santaAnyTime = true;
    bool inSeason = false; // December or 1-6 January today
    bool foxStays = true;
    int visitorMinutes = 5;
    int snowmenBuilt = 0;
    bool bellsShow = true;
};

StageFacts stageFacts(const Settings& settings, bool inSeason);

bool santaShown(const StageFacts& facts);
// 2: the fox lives here; 1: it visits now and then; 0: no fox.
int foxState(const StageFacts& facts);
// One to three snowmen: as many as were built, at least one (a faint hint of the first).
int snowmanCount(const StageFacts& facts);
// "The fox visits · Santa visits · 3 snowmen built".
QString stageSummary(const StageFacts& facts);
QString stageAccessibleName(const StageFacts& facts);

enum class StagePart { santaGroup, bells, drift, snowman0, snowman1, snowman2, tree, fox };

// How a layer comes and goes.
enum class Entrance {
    fromTrailing, // slides in from the right edge and fades
    fromTop, // drops in from the top edge and fades
    grow, // fades and grows from `growFrom` of its size, standing on its bottom
    none
};

struct StageLayer {
    StagePart part = StagePart::drift;
    QString picture; // the picture's name for CharacterArt (stage pictures without "stage-")
    bool stagePicture = true; // CharacterArt::stage, else CharacterArt::image
    QRectF frame;
    double opacity = 1;
    Entrance entrance = Entrance::none;
    double growFrom = 1;
    bool bobs = false;

    bool operator==(const StageLayer&) const = default;
};

// The picture size of a name (stage picture or single picture); empty when it is missing.
using PictureSize = std::function<QSizeF(const QString& name, bool stagePicture)>;

// The layers back to front over the live snow and shade; missing pictures are left out. Santa's group
// is one layer: its reindeer and Santa are placed by santaGroupFrames().
std::vector<StageLayer> stageLayers(const StageFacts& facts, const QSizeF& stage, const PictureSize& size);

struct SantaGroupFrames {
    QRectF reindeer;
    QRectF santa;
};
// Reindeer (46 px) and Santa (66 px) side by side on one baseline, overlapping by 6 px, inside `group`.
SantaGroupFrames santaGroupFrames(const QRectF& group, const PictureSize& size);

inline constexpr double stageHeight = 230;

} // namespace kelvara::app
