/*
 * Reads and sets the wallpaper by composing short scripts that plasmashell runs, and takes what
 * they print as the answer. Each request turns the screen key into an index, starts the script
 * with imageGroup() and sends it through run(), which blocks until the reply or the timeout.
 * Nothing is cached, so each request sees the current screens and configuration.
 */
#include "Platform/X11/PlasmaPicture.hpp"

#include "Platform/DesktopPictureKind.hpp"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace kelvara::platform {

namespace {

constexpr int callTimeoutMs = 5000;

// A JavaScript string literal of any text: JSON's quoting, which the script language reads as is.
QString quoted(const QString& text)
{
    // A JSON document needs an array or object at the top, so the text is wrapped in an array and
    // the brackets are cut off: a"b becomes ["a\"b"], then "a\"b". Compact output matters, as
    // indented output would put line breaks inside the brackets.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The opening of each script: it declares d, which the lines added after it use, and selects the
// group that readConfig and writeConfig work on. The throw ends the script before any later print.
QString imageGroup(int screen)
{
    return QStringLiteral("var d = desktopForScreen(%1);\n"
                          "if (!d) throw 'no desktop on this screen';\n"
                          "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n")
        .arg(screen);
}

} // namespace

// The screen source and the launcher are borrowed, not owned, so both must outlive this object.
PlasmaPicture::PlasmaPicture(const QDBusConnection& bus, ScreenSource& screens, ProcessLauncher* launcher)
    : bus_(bus)
    , screens_(screens)
    , launcher_(launcher)
{
}

// The index is the key's position in the current list, so it relies on the source listing screens
// in Plasma's order. It is looked up afresh because screens come and go.
std::optional<int> PlasmaPicture::screenIndex(const std::string& screenKey)
{
    const std::vector<ScreenInfo> screens = screens_.screens();
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].key == screenKey)
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<QString> PlasmaPicture::run(const QString& script)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"),
        QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    // An answer without arguments gives an empty string, which stays distinct from the failed call
    // above.
    return reply.arguments().value(0).toString();
}

std::optional<QString> PlasmaPicture::readConfig(const std::string& screenKey, const char* key)
{
    const std::optional<int> index = screenIndex(screenKey);
    if (!index)
        return std::nullopt;
    // Under another wallpaper plugin the script prints nothing, and the empty text becomes "none"
    // below.
    const QString script = imageGroup(*index)
        + QStringLiteral("if (d.wallpaperPlugin == 'org.kde.image') print(d.readConfig(%1));\n")
              .arg(quoted(QString::fromLatin1(key)));
    std::optional<QString> value = run(script);
    if (!value)
        return std::nullopt;
    *value = value->trimmed();
    if (value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<std::string> PlasmaPicture::picture(const std::string& screenKey)
{
    const std::optional<QString> image = readConfig(screenKey, "Image");
    if (!image)
        return std::nullopt;
    const QUrl url(*image);
    const QString path
        = url.isLocalFile() ? url.toLocalFile() : (image->startsWith(QLatin1Char('/')) ? *image : QString());
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<DesktopPictureOptions> PlasmaPicture::options(const std::string& screenKey)
{
    const std::optional<QString> mode = readConfig(screenKey, "FillMode");
    bool isNumber = false;
    // isNumber stays false both when no mode was read and when the text is no number, so one check
    // covers both.
    const int fillMode = mode ? mode->toInt(&isNumber) : 0;
    if (!isNumber)
        return std::nullopt;
    return numberedOptions("FillMode", fillMode, cropFill);
}

bool PlasmaPicture::setPicture(
    const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options)
{
    const std::optional<int> index = screenIndex(screenKey);
    if (!index)
        return false;
    const int fillMode = numberedSetting(options, "FillMode", 6).value_or(cropFill);
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    // Each arg() fills only its own piece before the pieces are joined. In one joined string, the
    // %20 of an encoded space in the URI would be taken for a placeholder by the next arg().
    const QString script = imageGroup(*index) + QStringLiteral("d.wallpaperPlugin = 'org.kde.image';\n")
        + QStringLiteral("d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n")
        + QStringLiteral("d.writeConfig('Image', %1);\n").arg(quoted(uri))
        + QStringLiteral("d.writeConfig('FillMode', %1);\n").arg(fillMode)
        + QStringLiteral("print('set');\n");
    const std::optional<QString> printed = run(script);
    // The marker is printed last, so seeing it shows that the script ran to its end without
    // throwing.
    return printed && printed->trimmed() == QStringLiteral("set");
}

bool PlasmaPicture::openSettings()
{
    return openWallpaperSettings(DesktopPictureKind::plasma, launcher_);
}

} // namespace kelvara::platform
