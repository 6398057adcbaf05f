#pragma once
// A resource folder of made-up card pictures for one test, removed afterwards.

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace kelvara::app::testing {

QImage solidPicture(int width, int height, const QColor& color);
// Dark blue with an orange "window" in the middle quarter.
QImage warmWindowPicture(int width, int height);
// The mean colour of the pixels in the rectangle.
QColor meanColor(const QImage& image, const QRect& area);

class CardTestFolder {
public:
    CardTestFolder();
    QString path() const { return dir_.path(); }
    // <name>.png in the folder.
    void addPicture(const QString& name, const QImage& picture) const;
    // wallpapers/<id>.png and wallpapers/<id>-thumb.jpg.
    void addWallpaper(const QString& id, const QImage& picture) const;
    // Every card picture and the fallback painting, in flat colours.
    void addAll() const;

private:
    QTemporaryDir dir_;
};

} // namespace kelvara::app::testing
