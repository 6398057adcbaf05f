// kelvara-art: rasterises our SVG pictures into the PNGs and descriptions the program loads.
//
//   kelvara-art picture <in.svg> <out.png>
//   kelvara-art describe <out.json> <in.svg>...       sizes and marks of one set
//   kelvara-art atlas <out.png> <out.json> <in.svg>... one packed atlas and its cells
//   kelvara-art icons <in.svg> <hicolor folder>       the application icon at 16 to 512 pixels
//   kelvara-art sheet <out.png> <in.svg>...            the contact sheet
#include "tools/art/ArtOutputs.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextStream>

#include <array>
#include <memory>

using namespace kelvara::art;

namespace {

// Returns the exit status, so that a caller can report and leave in one statement.
int fail(const QString& message)
{
    QTextStream(stderr) << "kelvara-art: " << message << '\n';
    return 1;
}

// Stops at the first picture that cannot be loaded, with the reason in the error. The ones before
// it stay in the vector, so its contents count only when the result is true.
bool loadAll(const QStringList& paths, std::vector<ArtPicture>& pictures, QString& error)
{
    pictures.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        auto picture = loadArtPicture(path, error);
        if (!picture)
            return false;
        pictures.push_back(std::move(*picture));
    }
    return true;
}

bool saveImage(const QImage& image, const QString& path, QString& error)
{
    // The output folder may not exist yet. A failure here is not looked at by itself; it shows
    // when the file cannot be saved.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG"))
        return true;
    error = path + QStringLiteral(": cannot be written");
    return false;
}

bool saveJson(const QJsonObject& object, const QString& path, QString& error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating matters when a shorter description replaces a longer one, whose tail would
    // otherwise remain. QFile reports a failed write as -1.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0)
        return true;
    error = path + QStringLiteral(": cannot be written");
    return false;
}

// Takes the arguments with the program's name first, so a command with two paths makes four. The
// result is the exit status: 0 on success, 1 for any failure.
int run(const QStringList& args)
{
    // Labels need fonts and so an application object; the pictures need neither.
    std::unique_ptr<QGuiApplication> app;
    if (args.size() > 1 && args[1] == QLatin1String("sheet")) {
        // Qt picks its platform plugin while the application object is built, so the variable has
        // to be set before that. Offscreen lets the sheet be drawn without a display, and a
        // platform already chosen by the user is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to the count and the array, which must live as long as
        // it does; statics outlast this function.
        static int argc = 1;
        static char name[] = "kelvara-art";
        static char* argv[] = { name, nullptr };
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (args.size() < 3)
        return fail(QStringLiteral("usage: picture|describe|atlas|icons|sheet …"));
    const QString command = args[1];
    QString error;
    std::vector<ArtPicture> pictures;

    if (command == QLatin1String("picture") && args.size() == 4) {
        if (!loadAll({ args[2] }, pictures, error))
            return fail(error);
        const ArtPicture& picture = pictures.front();
        // The set comes from the picture's path, so the same file in another folder may be
        // rendered at another factor.
        const double factor = pictureFactor(artSet(setOfPath(picture.path)), picture.name);
        return saveImage(picture.render(factor), args[3], error) ? 0 : fail(error);
    }
    if (command == QLatin1String("describe") && args.size() >= 4) {
        if (!loadAll(args.mid(3), pictures, error))
            return fail(error);
        // The first picture decides the set for all of them, so the paths of one call have to
        // belong together. The atlas command works the same way.
        const ArtSet set = artSet(setOfPath(pictures.front().path));
        return saveJson(describeSet(set, pictures), args[2], error) ? 0 : fail(error);
    }
    if (command == QLatin1String("atlas") && args.size() >= 5) {
        if (!loadAll(args.mid(4), pictures, error))
            return fail(error);
        const Atlas atlas = packAtlas(artSet(setOfPath(pictures.front().path)), pictures);
        // The image is written first, and if that fails the description is left alone, so no new
        // cells are written for an image that was not saved.
        if (!saveImage(atlas.image, args[2], error) || !saveJson(atlas.description, args[3], error))
            return fail(error);
        return 0;
    }
    if (command == QLatin1String("icons") && args.size() == 4) {
        if (!loadAll({ args[2] }, pictures, error))
            return fail(error);
        const ArtPicture& icon = pictures.front();
        for (const int side : std::array { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
            // The side fills both places of %2, as in 16x16/apps/kelvara.png under the given
            // folder.
            const QString path = QStringLiteral("%1/%2x%2/apps/kelvara.png").arg(args[3]).arg(side);
            // The factor is taken from the width alone: a drawing 128 units wide needs 2 for the
            // 256 pixel icon. The height follows the same factor, so the drawing has to be square
            // to fill its size.
            if (!saveImage(icon.render(side / icon.size.width()), path, error))
                return fail(error);
        }
        return 0;
    }
    if (command == QLatin1String("sheet") && args.size() >= 4) {
        if (!loadAll(args.mid(3), pictures, error))
            return fail(error);
        return saveImage(contactSheet(pictures), args[2], error) ? 0 : fail(error);
    }
    // A known command with the wrong number of arguments falls through to here too.
    return fail(QStringLiteral("unknown command or wrong arguments: ") + args.mid(1).join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    // The shell passes paths in the local encoding, and they must be decoded by it for names
    // outside ASCII to be found.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return run(args);
}
