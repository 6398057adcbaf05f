// kelvara-paintings <folder>: paints the catalogue's paintings into the resource folder (the
// picture, its preview and, for the grid, its thumbnail) and lists every file with its size and
// SHA-256 in wallpapers.json, so what ships can be checked against what was painted.
// kelvara-paintings --scenes <folder> <width> <height>: the weather scenes at that size, for review;
// --catalogue <folder> <width> <height>: the catalogue's paintings likewise.

#include "Kelvara/Wallpapers/CatalogueScenes.hpp"
#include "Kelvara/Wallpapers/PaintedScenes.hpp"
#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace {

using namespace kelvara::app;

// Returns true once the complete JPEG stands under its final name. QSaveFile writes to a temporary
// file, so a failure on the way leaves any earlier thumbnail at that path untouched.
bool writeThumbnail(const QImage& painted, const QString& path)
{
    // JPEG has no alpha channel, so the picture is brought to an opaque format first.
    QImage picture = painted.convertToFormat(QImage::Format_RGB32);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(88);
    // The order matters: commit runs after a successful write, and without it the temporary file
    // is dropped.
    return writer.write(picture) && file.commit();
}

// Returns the process exit code, which main passes straight on. The first failed write ends the
// run with 1, and the scenes already written stay in the folder.
int paintScenes(const QDir& folder, int width, int height)
{
    QDir().mkpath(folder.path());
    for (const kelvara::WeatherEffect effect : kelvara::allWeatherEffects) {
        const QImage image = renderPainting(effect, width, height);
        // An effect that yields no image is passed over without an error, so the folder can hold
        // fewer files than there are effects.
        if (image.isNull())
            continue;
        const QString path
            = folder.filePath(QString::fromLatin1(kelvara::rawValue(effect)) + QStringLiteral(".png"));
        if (!WallpaperArt::write(image, path)) {
            std::fprintf(stderr, "kelvara-paintings: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// Shares paintScenes' signature so that main can pick either one through a single pointer. It
// writes one PNG per painting, named by its id, with no preview, thumbnail or list.
int paintCatalogue(const QDir& folder, int width, int height)
{
    QDir().mkpath(folder.path());
    for (const CataloguePainting& painting : cataloguePaintings()) {
        const QString path = folder.filePath(painting.id + QStringLiteral(".png"));
        if (!WallpaperArt::write(renderCataloguePainting(painting.id, width, height), path)) {
            std::fprintf(stderr, "kelvara-paintings: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && (QByteArray(argv[1]) == "--scenes" || QByteArray(argv[1]) == "--catalogue")) {
        const auto paint = QByteArray(argv[1]) == "--scenes" ? paintScenes : paintCatalogue;
        return paint(
            QDir(QString::fromLocal8Bit(argv[2])), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    }
    // Wrong usage exits with 2, while failures during the work exit with 1, so a calling script
    // can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvara-paintings <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "kelvara-paintings: cannot make %s\n", argv[1]);
        return 1;
    }
    QJsonArray files;
    // Reads the file back from disk instead of hashing the image in memory, so the size and
    // SHA-256 describe the encoded bytes. It must therefore run after the file has been written.
    const auto record = [&](const QString& name) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        files.append(QJsonObject { { QStringLiteral("file"), name },
            { QStringLiteral("bytes"), static_cast<double>(bytes.size()) },
            { QStringLiteral("sha256"),
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) } });
        return true;
    };
    for (const CataloguePainting& painting : cataloguePaintings()) {
        struct Output {
            QString name;
            QSize size;
            bool jpeg;
        };
        // The preview keeps the 16:9 shape of the full picture: 1100 × 9 / 16 is 618.75, rounded
        // up to 619. The thumbnail is 16:10, so it is not simply a smaller copy.
        std::vector<Output> outputs { { painting.id + QStringLiteral(".png"), { 3840, 2160 }, false },
            { painting.id + QStringLiteral("-preview.png"), { 1100, 619 }, false } };
        if (painting.thumbnail)
            outputs.push_back({ painting.id + QStringLiteral("-thumb.jpg"), { 320, 200 }, true });
        // Every size is painted afresh rather than scaled down from the large picture. A painting
        // with a thumbnail adds three entries to the list, one without adds two.
        for (const Output& output : outputs) {
            const QImage image
                = renderCataloguePainting(painting.id, output.size.width(), output.size.height());
            const QString path = folder.filePath(output.name);
            const bool written = output.jpeg ? writeThumbnail(image, path) : WallpaperArt::write(image, path);
            // The short circuit keeps record from reading a file whose write failed. A file that
            // cannot be read back stops the run with the same message.
            if (!written || !record(output.name)) {
                std::fprintf(stderr, "kelvara-paintings: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    // Written last, after all pictures are in place. When a painting fails, the run ends before
    // this point and an earlier list stays as it was, even though some pictures may already be
    // new.
    QSaveFile manifest(folder.filePath(QStringLiteral("wallpapers.json")));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(files).toJson()) < 0
        || !manifest.commit()) {
        std::fprintf(stderr, "kelvara-paintings: cannot write the list\n");
        return 1;
    }
    return 0;
}
