/*
 * Turns the settings into plain facts, and the facts into a one-line summary and a back-to-front
 * list of layers. stageFacts() takes the snapshot; the other functions work from their arguments
 * alone and share no state. santaShown(), foxState() and snowmanCount() hold the display rules,
 * and stageLayers() asks all three. Picture sizes come through a callback, so no image is loaded
 * here.
 */
#include "Kelvara/Previews/StageModel.hpp"

#include "Kelvara/State/Settings.hpp"

#include <algorithm>
#include <array>

namespace kelvara::app {

namespace {

// The width of a picture framed to a height (its proportions kept), or 0 when it is missing.
double widthAt(const PictureSize& size, const QString& name, bool stagePicture, double height)
{
    const QSizeF natural = size(name, stagePicture);
    // An empty size has a width or height of zero or less, so this also keeps a zero height out of
    // the division. A 100 by 200 picture framed to 46 comes out 23 wide.
    if (natural.isEmpty())
        return 0;
    return natural.width() * height / natural.height();
}

// Shared by stageLayers(), which sizes the group's box, and santaGroupFrames(), which fills it.
// Separate values would let the pair spill out of the box.
constexpr double reindeerHeight = 46;
constexpr double santaHeight = 66;
constexpr double groupOverlap = 6;

} // namespace

StageFacts stageFacts(const Settings& settings, bool inSeason)
{
    StageFacts facts;
    facts.santaVisits = settings.santaVisits();
    facts.santaAnyTime = settings.santaAnyTime();
    facts.inSeason = inSeason;
    facts.foxStays = settings.foxStays();
    facts.visitorMinutes = settings.visitorMinutes();
    facts.snowmenBuilt = settings.snowmenBuilt();
    facts.bellsShow = settings.bellsShow();
    return facts;
}

bool santaShown(const StageFacts& facts)
{
    return facts.santaVisits && (facts.santaAnyTime || facts.inSeason);
}

int foxState(const StageFacts& facts)
{
    if (facts.foxStays)
        return 2;
    return facts.visitorMinutes > 0 ? 1 : 0;
}

int snowmanCount(const StageFacts& facts)
{
    // 0 and 1 give one, 7 gives three. The cap matches the three entries of the arrays that
    // stageLayers() indexes up to this count.
    return facts.snowmenBuilt < 2 ? 1 : std::min(facts.snowmenBuilt, 3);
}

QString stageSummary(const StageFacts& facts)
{
    const int fox = foxState(facts);
    const QString foxPart = fox == 2 ? QStringLiteral("The fox lives here")
        : fox == 1                   ? QStringLiteral("The fox visits")
                                     : QStringLiteral("No fox");
    const QString santaPart = santaShown(facts) ? QStringLiteral("Santa visits")
        : facts.santaVisits                     ? QStringLiteral("Santa from 1 Dec")
                                                : QStringLiteral("No Santa");
    // The text gives the real count, not the capped one: with 5 built it says 5 while three stand.
    const QString snowmenPart = facts.snowmenBuilt == 1
        ? QStringLiteral("1 snowman built")
        : QString::number(facts.snowmenBuilt) + QStringLiteral(" snowmen built");
    return foxPart + QStringLiteral(" · ") + santaPart + QStringLiteral(" · ") + snowmenPart;
}

QString stageAccessibleName(const StageFacts& facts)
{
    return QStringLiteral("Snow Play. ") + stageSummary(facts);
}

SantaGroupFrames santaGroupFrames(const QRectF& group, const PictureSize& size)
{
    const double reindeerWidth = widthAt(size, QStringLiteral("reindeer"), true, reindeerHeight);
    const double santaWidth = widthAt(size, QStringLiteral("santa"), true, santaHeight);
    SantaGroupFrames frames;
    double x = group.left();
    if (reindeerWidth > 0) {
        frames.reindeer = QRectF(x, group.bottom() - reindeerHeight, reindeerWidth, reindeerHeight);
        // Santa moves along only when there is a reindeer: one 60 wide at x 100 puts him at 154.
        x += reindeerWidth - groupOverlap;
    }
    if (santaWidth > 0)
        frames.santa = QRectF(x, group.bottom() - santaHeight, santaWidth, santaHeight);
    return frames;
}

std::vector<StageLayer> stageLayers(const StageFacts& facts, const QSizeF& stage, const PictureSize& size)
{
    const double w = stage.width();
    const double h = stage.height();
    std::vector<StageLayer> layers;
    // Room for the fullest stage: group, bells, drift, three snowmen, tree and fox.
    layers.reserve(8);

    if (santaShown(facts)) {
        const double reindeerWidth = widthAt(size, QStringLiteral("reindeer"), true, reindeerHeight);
        const double santaWidth = widthAt(size, QStringLiteral("santa"), true, santaHeight);
        if (reindeerWidth > 0 || santaWidth > 0) {
            // The overlap comes off only when both are there: 60 and 40 wide make 94.
            const double groupWidth
                = reindeerWidth + santaWidth - (reindeerWidth > 0 && santaWidth > 0 ? groupOverlap : 0);
            const double groupHeight = santaWidth > 0 ? santaHeight : reindeerHeight;
            // On a 500 by 230 stage a 94 by 66 group starts at (333, 49.8). The picture name stays
            // empty because the layer holds two pictures.
            StageLayer group { StagePart::santaGroup, QString(), true,
                QRectF(0.76 * w - groupWidth / 2, 0.36 * h - groupHeight / 2, groupWidth, groupHeight), 1,
                Entrance::fromTrailing, 1, true };
            layers.push_back(group);
        }
    }
    if (facts.bellsShow) {
        const double width = widthAt(size, QStringLiteral("bells"), true, 62);
        if (width > 0)
            layers.push_back({ StagePart::bells, QStringLiteral("bells"), true,
                QRectF(0.66 * w - width / 2, 0, width, 62), 1, Entrance::fromTop, 1, false });
    }
    layers.push_back(
        { StagePart::drift, QString(), true, QRectF(0, h - 40, w, 40), 1, Entrance::none, 1, false });

    // The snowmen stand in a row from the left, on one baseline, the first the tallest.
    constexpr std::array<double, 3> snowmanHeights { 92, 80, 70 };
    constexpr std::array parts { StagePart::snowman0, StagePart::snowman1, StagePart::snowman2 };
    // The first snowman's top is at h - 104, so at a height of 230 the row stands on 218 and the
    // tops are at 126, 138 and 148.
    const double rowBottom = h - 104 + snowmanHeights[0];
    double x = 22;
    for (int i = 0; i < snowmanCount(facts); ++i) {
        const double height = snowmanHeights[static_cast<std::size_t>(i)];
        const double width = widthAt(size, QStringLiteral("snowman"), true, height);
        // One picture serves the whole row, so when it is missing there is nothing further to
        // place.
        if (width <= 0)
            break;
        layers.push_back({ parts[static_cast<std::size_t>(i)], QStringLiteral("snowman"), true,
            QRectF(x, rowBottom - height, width, height), facts.snowmenBuilt == 0 ? 0.35 : 1.0,
            Entrance::grow, 0.4, false });
        x += width + 4;
    }

    // The tree and both fox poses end 22 above the stage's bottom: h - 150 + 128, h - 92 + 70 and
    // h - 78 + 56. Change a height and its offset together to keep that line.
    const double treeWidth = widthAt(size, QStringLiteral("tree"), true, 128);
    if (treeWidth > 0)
        layers.push_back({ StagePart::tree, QStringLiteral("tree"), true,
            QRectF(0.47 * w, h - 150, treeWidth, 128), 1, Entrance::none, 1, false });

    const int fox = foxState(facts);
    if (fox == 2) {
        const double width = widthAt(size, QStringLiteral("fox-pose-sit"), false, 70);
        if (width > 0)
            layers.push_back({ StagePart::fox, QStringLiteral("fox-pose-sit"), false,
                QRectF(0.72 * w, h - 92, width, 70), 1, Entrance::grow, 0.6, false });
    } else if (fox == 1) {
        const double width = widthAt(size, QStringLiteral("fox-pose-trot"), false, 56);
        if (width > 0)
            layers.push_back({ StagePart::fox, QStringLiteral("fox-pose-trot"), false,
                QRectF(w - 96, h - 78, width, 56), 1, Entrance::fromTrailing, 1, false });
    }
    return layers;
}

} // namespace kelvara::app
