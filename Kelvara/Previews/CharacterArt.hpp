#pragma once
// The character pictures in the resource folder ($KELVARA_RESOURCES, else <prefix>/share/kelvara),
// each loaded once and then served from memory, with the soft shadow a stage casts under each one.
// GUI thread only.

#include <QImage>
#include <QString>

namespace kelvara::app {

class CharacterArt {
public:
    // "<name>.png"; null when there is no such picture.
    static QImage image(const QString& name);
    // "stage-<name>", else "icon-<name>", else null.
    static QImage stage(const QString& name);
    // The picture scaled to `height` px for a screen of `ratio` device pixels per pixel, kept.
    static QImage atHeight(const QImage& picture, double height, qreal ratio);
    // The picture's blurred black silhouette at `height` px, its soft shadow; null for a null picture.
    static QImage shadow(const QImage& picture, int height, int blur);
    // Reads another folder from now on (tests); the cache starts empty.
    static void setFolder(const QString& folder);
};

} // namespace kelvara::app
