/*
 * Finds PNG pictures by name in one folder, keeps the decoded ones in memory and draws them scaled
 * to a box without distortion. The letter functions share a single shelf, so a picture decoded for
 * one caller is ready for the next. The lettering side is separate: the font files are registered
 * once per process, and until then handwriting() gets the real face only if the system already has
 * it.
 */
#include "Kelvara/Floating/LetterPictures.hpp"

#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kelvara::app {

PictureShelf::PictureShelf(QString folder)
    : folder_(std::move(folder))
{
}

PictureShelf& PictureShelf::shared()
{
    static PictureShelf shelf(resources::folder());
    return shelf;
}

QString PictureShelf::path(const QString& name) const
{
    // Without a folder the path must stay empty: QDir would take an empty name as the current
    // directory.
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(name + QStringLiteral(".png"));
}

bool PictureShelf::has(const QString& name) const
{
    const QString file = path(name);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

QImage PictureShelf::picture(const QString& name)
{
    // A hit never looks at the disk again, so a file replaced or deleted after its first load goes
    // unnoticed.
    if (const auto found = cache_.find(name); found != cache_.end())
        return found->second;
    const QString file = path(name);
    if (file.isEmpty())
        return {};
    QImage loaded = QImageReader(file).read();
    // A miss is not remembered: the picture is looked for again at the next drawing.
    if (loaded.isNull())
        return {};
    // Premultiplied ARGB is what the raster painter blends fastest, so the conversion is paid once
    // here and not at each drawing.
    loaded = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache_.emplace(name, loaded);
    return loaded;
}

bool PictureShelf::letterArtAvailable() const
{
    for (const char* name : { "letter-paper", "letter-envelope-closed", "letter-envelope-open",
             "letter-stamp", "letter-postmark" })
        if (!has(QString::fromLatin1(name)))
            return false;
    return true;
}

bool hasLetterPicture(const QString& name)
{
    return PictureShelf::shared().has(name);
}

QImage letterPicture(const QString& name)
{
    return PictureShelf::shared().picture(name);
}

bool letterArtAvailable()
{
    return PictureShelf::shared().letterArtAvailable();
}

double fittedHeight(const QImage& picture, double width)
{
    if (picture.isNull() || picture.width() == 0)
        return 0;
    // A 600 x 400 picture drawn 300 wide takes 300 * 400 / 600 = 200.
    return width * picture.height() / picture.width();
}

QRectF drawFitted(QPainter& painter, const QImage& picture, const QRectF& box)
{
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return {};
    // The tighter side decides: a 200 x 100 picture in a 100 x 100 box has ratios 0.5 and 1, so it
    // is drawn 100 x 50 with 25 free above and below.
    const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    QRectF target(0, 0, picture.width() * scale, picture.height() * scale);
    target.moveCenter(box.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
    return target;
}

void registerLetterFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The program's own copy first, then the system's font folder the install script fills.
        const QStringList folders { resources::path(QStringLiteral("fonts")),
            QStringLiteral("/usr/local/share/fonts/kalam"),
            QStringLiteral("/usr/share/fonts/truetype/kalam") };
        for (const char* name : { "Kalam-Bold", "Kalam-Regular" }) {
            for (const QString& folder : folders) {
                if (folder.isEmpty())
                    continue;
                const QString base = QDir(folder).filePath(QString::fromLatin1(name));
                const QString path = QFileInfo::exists(base + QStringLiteral(".ttf"))
                    ? base + QStringLiteral(".ttf")
                    : base + QStringLiteral(".woff");
                // A face counts as found only once Qt accepts the file; otherwise the next folder
                // is tried. Each face searches on its own, so the two may come from different
                // folders.
                if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                    break;
            }
        }
    });
}

QFont handwriting(Hand hand, double size)
{
    QFont font(QStringLiteral("Kalam"));
    // Qt takes only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(hand == Hand::bold ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace kelvara::app
