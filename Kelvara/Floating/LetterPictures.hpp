#pragma once
// The pictures and the handwriting of the letter and the wish slip. Pictures are PNG files of the
// resource folder, loaded once and kept for the process; a picture that is missing or does not load is
// looked for again at the next drawing, so one added while the program runs is found.

#include <QImage>
#include <QRectF>
#include <QString>

#include <map>

class QPainter;

namespace kelvara::app {

// A folder of pictures with its cache of those that loaded.
class PictureShelf {
public:
    explicit PictureShelf(QString folder);
    // The shelf on the program's resource folder.
    static PictureShelf& shared();

    bool has(const QString& name) const;
    QImage picture(const QString& name);
    bool letterArtAvailable() const;

private:
    QString path(const QString& name) const;

    QString folder_;
    std::map<QString, QImage> cache_;
};

// Whether the resources hold "<name>.png" (the file is not opened).
bool hasLetterPicture(const QString& name);
// The named picture, or a null picture when it is missing or unreadable (nothing is cached then).
QImage letterPicture(const QString& name);
// Whether the five pictures without which no letter can be drawn are there; looks again every call.
bool letterArtAvailable();

// The slip's pictures come from the same place and cache.
inline bool hasWishPicture(const QString& name)
{
    return hasLetterPicture(name);
}
inline QImage wishPicture(const QString& name)
{
    return letterPicture(name);
}

// The picture fitted into the box with its aspect ratio kept, centred; nothing for a null picture.
// Returns where it went.
QRectF drawFitted(QPainter& painter, const QImage& picture, const QRectF& box);
// The height a picture drawn `width` wide takes; 0 for a null picture.
double fittedHeight(const QImage& picture, double width);

// Makes the two Kalam faces known to this process, once; later calls do nothing. Missing files leave
// the default font at the same sizes.
void registerLetterFonts();
// The handwriting at a size in points (pixels), bold or regular.
enum class Hand { regular, bold };
QFont handwriting(Hand hand, double size);

} // namespace kelvara::app
