// GLib first: its headers use the word "signals", which Qt's headers define as a macro.
#include <gio/gio.h>

#include "Platform/X11/GSettingsPicture.hpp"

#include "Platform/SafeFiles.hpp"
#include "Platform/X11/DesktopCanvas.hpp"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace kelvara::platform {

namespace {

// Where one desktop family keeps its picture. The rest of the class works from this description,
// so the differences between the desktops stay in schemaOf().
struct Schema {
    const char* id;
    const char* picture; // a URI, or a path where `isPath`
    bool isPath;
    const char* dark; // none where the desktop has no dark picture
};

Schema schemaOf(DesktopPictureKind kind)
{
    switch (kind) {
    case DesktopPictureKind::cinnamon:
        return { "org.cinnamon.desktop.background", "picture-uri", false, nullptr };
    case DesktopPictureKind::mate:
        return { "org.mate.background", "picture-filename", true, nullptr };
    // Every other kind is treated as GNOME, the one entry here with a dark picture key.
    default:
        return { "org.gnome.desktop.background", "picture-uri", false, "picture-uri-dark" };
    }
}

// The settings besides the picture that the user's own picture is shown with, given back as they were.
constexpr const char* extraKeys[]
    = { "picture-options", "primary-color", "secondary-color", "color-shading-type" };

std::string pathOf(const std::string& value, bool isPath)
{
    if (isPath || value.empty())
        return value;
    const QUrl url(QString::fromStdString(value));
    return url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
}

std::string valueOf(const std::string& path, bool isPath)
{
    return isPath ? path : QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

} // namespace

struct GSettingsPicture::Keys {
    Schema schema {};
    GSettings* settings = nullptr;
    // Can be set while settings is null, when the schema exists but lacks the picture key. has()
    // may then still return true, so check available() before calling text() or setText().
    GSettingsSchema* lookedUp = nullptr;

    // Accepts null, so schema.dark can be passed without a check on desktops that have no dark
    // picture.
    bool has(const char* key) const { return key && lookedUp && g_settings_schema_has_key(lookedUp, key); }
    std::string text(const char* key) const
    {
        if (!has(key))
            return {};
        GVariant* value = g_settings_get_value(settings, key);
        std::string out;
        // Strings are returned bare, without the quotes g_variant_print would add; other types use
        // GVariant's text form, which setText() parses again.
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            out = g_variant_get_string(value, nullptr);
        else {
            gchar* printed = g_variant_print(value, FALSE);
            out = printed;
            g_free(printed);
        }
        g_variant_unref(value);
        return out;
    }
    // Strings and enumerations by their nick; false for a key or value the schema refuses.
    bool setText(const char* key, const std::string& value) const
    {
        if (!has(key))
            return false;
        // The current value is fetched only to learn the key's type, which decides whether the
        // text is stored as it is or parsed first.
        GVariant* current = g_settings_get_value(settings, key);
        const bool isString = g_variant_is_of_type(current, G_VARIANT_TYPE_STRING);
        g_variant_unref(current);
        if (isString)
            return g_settings_set_string(settings, key, value.c_str());
        GVariant* parsed = g_variant_parse(nullptr, value.c_str(), nullptr, nullptr, nullptr);
        return parsed && g_settings_set_value(settings, key, parsed);
    }
};

GSettingsPicture::GSettingsPicture(
    DesktopPictureKind kind, ScreenSource& screens, QString folder, ProcessLauncher* launcher)
    : kind_(kind)
    , screens_(screens)
    , folder_(std::move(folder))
    , launcher_(launcher)
    , keys_(std::make_unique<Keys>())
{
    keys_->schema = schemaOf(kind);
    // g_settings_new aborts on an unknown schema, so look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return;
    keys_->lookedUp = g_settings_schema_source_lookup(source, keys_->schema.id, TRUE);
    // Returning here leaves the object unavailable but keeps lookedUp, which the destructor
    // releases.
    if (!keys_->lookedUp || !g_settings_schema_has_key(keys_->lookedUp, keys_->schema.picture))
        return;
    keys_->settings = g_settings_new_full(keys_->lookedUp, nullptr, nullptr);
}

GSettingsPicture::~GSettingsPicture()
{
    if (keys_->settings)
        g_object_unref(keys_->settings);
    if (keys_->lookedUp)
        g_settings_schema_unref(keys_->lookedUp);
}

bool GSettingsPicture::available() const
{
    return keys_->settings != nullptr;
}

std::optional<std::string> GSettingsPicture::shownPath() const
{
    if (!available())
        return std::nullopt;
    const std::string path = pathOf(keys_->text(keys_->schema.picture), keys_->schema.isPath);
    if (path.empty())
        return std::nullopt;
    return path;
}

// Which screen shows which picture inside the spanned one, when that is what the desktop shows.
std::optional<QJsonObject> GSettingsPicture::spanShown() const
{
    // A record is a few hundred bytes; a FIFO or anything large at its name is none.
    const FileRead file = readRegularFile(QDir(folder_).filePath(QString::fromLatin1(spanRecord)), 64 * 1024);
    if (!file.ok())
        return std::nullopt;
    QJsonObject record = QJsonDocument::fromJson(file.bytes).object();
    // The record stays on disk after another picture is set, so it counts only while the file it
    // names is the one shown.
    if (record.value(QStringLiteral("file")).toString().toStdString() != shownPath().value_or(std::string()))
        return std::nullopt;
    return record;
}

std::map<std::string, std::string> GSettingsPicture::spannedScreens() const
{
    const std::optional<QJsonObject> record = spanShown();
    if (!record)
        return {};
    std::map<std::string, std::string> screens;
    const QJsonObject named = record->value(QStringLiteral("screens")).toObject();
    for (auto it = named.begin(); it != named.end(); ++it)
        if (it.value().isString())
            screens.emplace(it.key().toStdString(), it.value().toString().toStdString());
    return screens;
}

std::optional<std::string> GSettingsPicture::picture(const std::string& screenKey)
{
    // While a spanned picture shows, the caller gets the picture drawn for its screen instead of
    // the combined file.
    const std::map<std::string, std::string> spanned = spannedScreens();
    if (const auto found = spanned.find(screenKey); found != spanned.end())
        return found->second;
    return shownPath();
}

// The settings besides the picture as "key=value" lines.
std::string GSettingsPicture::settingsText() const
{
    std::string text;
    for (const char* key : extraKeys)
        if (keys_->has(key))
            text += std::string(key) + "=" + keys_->text(key) + "\n";
    if (keys_->has(keys_->schema.dark))
        text += std::string(keys_->schema.dark) + "=" + keys_->text(keys_->schema.dark) + "\n";
    return text;
}

// The screen key is ignored because the desktop has one set of settings for all screens.
std::optional<DesktopPictureOptions> GSettingsPicture::options(const std::string&)
{
    if (!available())
        return std::nullopt;
    // While our spanned picture shows, the settings are ours; the user's were kept with it.
    const std::optional<QJsonObject> span = spanShown();
    const std::string text
        = span ? span->value(QStringLiteral("settings")).toString().toStdString() : settingsText();
    DesktopPictureOptions options;
    // The newline in the search text makes the whole value match, not just its beginning. Other
    // modes keep the default options, and fill below still carries them exactly.
    if (text.find("picture-options=zoom\n") != std::string::npos)
        options = { DesktopScaling::proportionallyUpOrDown, true, std::nullopt };
    // Besides carrying the settings, a present fill is what makes setPicture() take its restoring
    // branch.
    options.fill = text;
    return options;
}

bool GSettingsPicture::show(const std::string& path, const char* mode)
{
    const std::string value = valueOf(path, keys_->schema.isPath);
    bool ok = keys_->setText(keys_->schema.picture, value);
    // The dark picture is set as well, so the same picture shows in the light and the dark style.
    // The call stands left of "&& ok" so that it runs even after an earlier failure.
    if (keys_->has(keys_->schema.dark))
        ok = keys_->setText(keys_->schema.dark, value) && ok;
    ok = keys_->setText("picture-options", mode) && ok;
    // Waits until the writes, which GSettings makes asynchronously, have been handed over.
    g_settings_sync();
    return ok;
}

bool GSettingsPicture::setPicture(
    const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options)
{
    if (!available())
        return false;
    if (options.fill) {
        // The user's own picture with the settings it had.
        bool ok = keys_->setText(keys_->schema.picture, valueOf(path, keys_->schema.isPath));
        const QStringList lines
            = QString::fromStdString(*options.fill).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const std::string key = line.left(equals).toStdString();
            if (equals > 0 && keys_->has(key.c_str()))
                keys_->setText(key.c_str(), line.mid(equals + 1).toStdString());
        }
        g_settings_sync();
        return ok;
    }

    const std::vector<ScreenInfo> screens = screens_.screens();
    std::map<std::string, std::string> pictures = spannedScreens();
    // With no spanned picture showing, every screen starts from the one picture shown. If A and B
    // show a.png and B is set to b.png, the map becomes A=a.png, B=b.png and a spanned picture is
    // needed; setting A to b.png afterwards makes them equal again and takes the plain path below.
    if (pictures.empty())
        if (const std::optional<std::string> shown = shownPath())
            for (const ScreenInfo& screen : screens)
                pictures[screen.key] = *shown;
    pictures[screenKey] = path;
    bool same = true;
    for (const ScreenInfo& screen : screens)
        same = same && pictures.contains(screen.key) && pictures[screen.key] == path;
    // Taken before show() changes the setting, because forgetSpan() needs the old path afterwards.
    const std::optional<std::string> previous = shownPath();
    if (same || screens.size() < 2) {
        if (!show(path, "zoom"))
            return false;
        forgetSpan(previous, path);
        return true;
    }

    // Different pictures per screen: one picture of the whole desktop, spanned across the screens.
    const QRect desktop = desktopPixelRect(screens);
    QImage canvas(desktop.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it leaves black wherever no picture is drawn.
    canvas.fill(Qt::black);
    std::map<std::string, std::string> drawn;
    // The record may still name a screen that is no longer connected. Leaving it out keeps it from
    // affecting the drawing, the file name and the new record.
    for (const ScreenInfo& screen : screens)
        if (pictures.contains(screen.key))
            drawn[screen.key] = pictures[screen.key];
    if (!drawScreens(canvas, desktop.topLeft(), screens, drawn)
        && !QFile::exists(QString::fromStdString(path)))
        return false;
    QJsonObject named;
    // Hashed into the file name, so the same pictures on the same screens at the same desktop size
    // give the same name. The map is sorted by key, so the order in which screens are listed does
    // not matter. A 3840 by 1080 desktop gives "desktop-3840x1080-", twelve hex digits from six
    // hash bytes, then "-v1.png".
    QByteArray identity;
    for (const auto& [key, file] : drawn) {
        named.insert(QString::fromStdString(key), QString::fromStdString(file));
        identity += QByteArray::fromStdString(key + "=" + file + "\n");
    }
    // Named like a render of the current version, so the folder's tidying keeps it.
    const QString name
        = QStringLiteral("desktop-%1x%2-%3-v1.png")
              .arg(desktop.width())
              .arg(desktop.height())
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(identity, QCryptographicHash::Sha256).left(6).toHex()));
    QDir().mkpath(folder_);
    const QString file = QDir(folder_).filePath(name);
    // The desktop may show this very file now: a new one replaces it whole, never half written.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG") || !writeFileAtomically(file, png))
        return false;
    // If a spanned picture already shows, the live settings are ours, and saving them would lose
    // the user's. They are copied from the old record instead, which must happen before that
    // record is overwritten below.
    const std::optional<QJsonObject> shownSpan = spanShown();
    const QString settings = shownSpan ? shownSpan->value(QStringLiteral("settings")).toString()
                                       : QString::fromStdString(settingsText());
    const QByteArray json = QJsonDocument(
        QJsonObject { { QStringLiteral("file"), file }, { QStringLiteral("screens"), named },
            { QStringLiteral("settings"),
                settings } }).toJson(QJsonDocument::Compact);
    // Written before show(): a record whose file is not shown yet is ignored by spanShown(),
    // whereas a spanned picture without its record would pass for the user's own.
    if (!writeFileAtomically(QDir(folder_).filePath(QString::fromLatin1(spanRecord)), json))
        return false;
    if (!show(file.toStdString(), "spanned"))
        return false;
    // Comes after show(), so the old file is not removed while the setting still points to it.
    forgetSpan(previous, file.toStdString());
    return true;
}

// The spanned picture shown before goes once another is shown.
void GSettingsPicture::forgetSpan(const std::optional<std::string>& previous, const std::string& shown) const
{
    if (!previous || *previous == shown)
        return;
    const QFileInfo file(QString::fromStdString(*previous));
    // Both conditions protect the user's own files: a "desktop-beach.png" in another folder is
    // kept, and so is a file in our folder whose name starts differently.
    if (file.fileName().startsWith(QStringLiteral("desktop-"))
        && file.absolutePath() == QFileInfo(folder_).absoluteFilePath())
        QFile::remove(file.absoluteFilePath());
}

bool GSettingsPicture::openSettings()
{
    return openWallpaperSettings(kind_, launcher_);
}

} // namespace kelvara::platform
