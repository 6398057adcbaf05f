#pragma once
// The character pictures in the resource folder ($KELVARA_RESOURCES, else <prefix>/share/kelvara),
// each loaded once and then served from memory, with the soft shadow a stage casts under each one.
// GUI thread only.

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace kelvara::app {

// The cast of the snow play, each with its pictures "icon-<raw name>" and, for some, "stage-<raw name>".
enum class CharacterName { fox, snowman, santa, tree, slingshot, plough, bells, reindeer, gift };

QString characterRawName(CharacterName name);
// None for a text that names no character.
std::optional<CharacterName> characterNamed(const QString& raw);

class CharacterArt {
public:
    // "<name>.png"; null when there is no such picture. Only pictures found are remembered: a missing
    // one is looked for again next time (it may be installed meanwhile).
    static QImage image(const QString& name);
    // "stage-<name>", else "icon-<name>", else null.
    static QImage stage(const QString& name);
    static QImage icon(CharacterName name);
    static QImage stage(CharacterName name);
    // The picture scaled to `height` px for a screen of `ratio` device pixels per pixel, kept.
    static QImage atHeight(const QImage& picture, double height, qreal ratio);
    // The picture's blurred black silhouette at `height` px, its soft shadow; null for a null picture.
    static QImage shadow(const QImage& picture, int height, int blur);
    // The picture in `frame` over its soft shadow (black at 35 %, 4 px blur, 2 px down); a null
    // picture draws nothing.
    static void paintStanding(QPainter& painter, const QImage& picture, const QRectF& frame);
    // Reads another folder from now on (tests; empty: the resource folder again); the cache starts empty.
    static void setFolder(const QString& folder);
};

} // namespace kelvara::app
