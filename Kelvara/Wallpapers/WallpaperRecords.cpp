/*
 * Turns the two wallpaper records into compact JSON text and back. Both decoders parse through one
 * helper that accepts only a JSON object, then check the kind of each member they use before
 * taking it. A chosen record that fails comes back as no value, while a saved record that fails
 * comes back as an empty map, which a caller cannot tell from a record with no screens. Member
 * names are written out in both directions, so renaming one means changing its encoder and decoder
 * together.
 */
#include "Kelvara/Wallpapers/WallpaperRecords.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvara::app::WallpaperRecords {

namespace {

// Text that does not parse and valid JSON of another kind, such as an array, both give no value.
std::optional<QJsonObject> object(const std::string& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An optional string member: absent is fine, present must be a string.
bool readText(const QJsonObject& from, const char* key, std::optional<std::string>& into)
{
    const QJsonValue value = from.value(QLatin1String(key));
    // Qt reports an absent member as undefined but a written null as null, so null goes on to the
    // string check and fails. `into` stays empty for an absent member, which is why readSaved also
    // tests the path itself.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    into = value.toString().toStdString();
    return true;
}

std::optional<SavedWallpaper> readSaved(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject entry = value.toObject();
    std::optional<std::string> path;
    if (!readText(entry, "path", path) || !path)
        return std::nullopt;
    SavedWallpaper saved { *path, {}, {}, {} };
    if (const QJsonValue scaling = entry.value(QLatin1String("scaling")); !scaling.isUndefined()) {
        if (!scaling.isDouble())
            return std::nullopt;
        // JSON numbers are read as doubles; a fraction is cut toward zero, so 2.7 reads as 2.
        saved.scaling = static_cast<std::int64_t>(scaling.toDouble());
    }
    if (const QJsonValue clipping = entry.value(QLatin1String("clipping")); !clipping.isUndefined()) {
        if (!clipping.isBool())
            return std::nullopt;
        saved.clipping = clipping.toBool();
    }
    std::optional<std::string> fill;
    if (!readText(entry, "fill", fill))
        return std::nullopt;
    if (fill) {
        // Without the abort option Qt skips invalid characters and would return altered bytes as
        // if they were the colour.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(*fill), QByteArray::AbortOnBase64DecodingErrors);
        // A colour that does not read back is only left out.
        if (decoded)
            saved.fill = *decoded;
    }
    return saved;
}

} // namespace

// With no path, effect "e" and displays "b" then "a", this gives
// {"displays":["b","a"],"effect":"e"}: the array keeps its order, while Qt sorts the member names.
std::string encodeChosen(const ChosenWallpaper& chosen)
{
    QJsonObject object;
    if (chosen.path)
        object.insert(QStringLiteral("path"), QString::fromStdString(*chosen.path));
    if (chosen.effect)
        object.insert(QStringLiteral("effect"), QString::fromStdString(*chosen.effect));
    QJsonArray displays;
    for (const std::string& key : chosen.displays)
        displays.append(QString::fromStdString(key));
    object.insert(QStringLiteral("displays"), displays);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<ChosenWallpaper> decodeChosen(const std::string& json)
{
    const std::optional<QJsonObject> read = object(json);
    if (!read)
        return std::nullopt;
    // A missing member is undefined, not an array, so it fails here too; an empty array passes.
    const QJsonValue displays = read->value(QLatin1String("displays"));
    if (!displays.isArray())
        return std::nullopt;
    ChosenWallpaper chosen;
    for (const QJsonValue key : displays.toArray()) {
        if (!key.isString())
            return std::nullopt;
        chosen.displays.push_back(key.toString().toStdString());
    }
    if (!readText(*read, "path", chosen.path) || !readText(*read, "effect", chosen.effect))
        return std::nullopt;
    return chosen;
}

std::string encodeSaved(const SavedWallpapers& saved)
{
    QJsonObject object;
    for (const auto& [key, entry] : saved) {
        QJsonObject value;
        value.insert(QStringLiteral("path"), QString::fromStdString(entry.path));
        if (entry.scaling)
            value.insert(QStringLiteral("scaling"), static_cast<double>(*entry.scaling));
        if (entry.clipping)
            value.insert(QStringLiteral("clipping"), *entry.clipping);
        // Raw bytes need not be valid text, so they travel as base64, which is plain ASCII and
        // survives the Latin-1 conversion.
        if (entry.fill)
            value.insert(QStringLiteral("fill"), QString::fromLatin1(entry.fill->toBase64()));
        object.insert(QString::fromStdString(key), value);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

SavedWallpapers decodeSaved(const std::string& json)
{
    const std::optional<QJsonObject> read = object(json);
    if (!read)
        return {};
    SavedWallpapers saved;
    for (auto it = read->begin(); it != read->end(); ++it) {
        std::optional<SavedWallpaper> entry = readSaved(it.value());
        // Entries already read are dropped as well: if the second of three is bad, the first is
        // not returned.
        if (!entry)
            return {};
        saved.emplace(it.key().toStdString(), std::move(*entry));
    }
    return saved;
}

} // namespace kelvara::app::WallpaperRecords
