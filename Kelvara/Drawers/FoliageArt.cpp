/*
 * Turns the foliage atlas description, a JSON object with a size and named rectangles, into cells
 * given as fractions, and hands out a cell by kind and variant. Loading goes in steps that rest on
 * each other: the description, then the texture, then the numbered items. A failure is told
 * through the log and the loader, not through the returned value, which then holds whatever was
 * filled up to that point.
 */
#include "Kelvara/Drawers/FoliageArt.hpp"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>
#include <span>

namespace kelvara::app {
namespace {

Q_LOGGING_CATEGORY(logArt, "kelvara.art")

QString text(std::string_view s)
{
    // The length is passed along because a string view need not end in a zero byte.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The atlas size and its items; none when the description lacks them.
struct Atlas {
    double width = 0;
    double height = 0;
    QJsonObject items;
};

std::optional<Atlas> readAtlas(const std::optional<QJsonObject>& description)
{
    if (!description)
        return std::nullopt;
    const QJsonValue width = description->value(QStringLiteral("width"));
    const QJsonValue height = description->value(QStringLiteral("height"));
    const QJsonValue items = description->value(QStringLiteral("items"));
    // A zero-sized atlas would make every cell infinite.
    if (!width.isDouble() || !height.isDouble() || !items.isObject() || !(width.toDouble() > 0)
        || !(height.toDouble() > 0))
        return std::nullopt;
    return Atlas { width.toDouble(), height.toDouble(), items.toObject() };
}

// An item counts when it holds exactly four numbers with a positive width and height.
std::optional<FoliagePicture> readItem(const Atlas& atlas, const QString& name)
{
    // An unknown name yields an undefined value, whose array is empty, so the size test below also
    // turns missing items away.
    const QJsonArray item = atlas.items.value(name).toArray();
    if (item.size() != 4
        || !std::all_of(item.begin(), item.end(), [](const QJsonValue& v) { return v.isDouble(); }))
        return std::nullopt;
    const double x = item[0].toDouble();
    const double y = item[1].toDouble();
    const double w = item[2].toDouble();
    const double h = item[3].toDouble();
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    auto f = [](double v) { return static_cast<float>(v); };
    // Dividing by the atlas size makes the cell independent of its pixels: in a 512 × 256 atlas
    // the item [128, 64, 64, 32] becomes the cell 0.25, 0.25, 0.125, 0.125 with aspect 2.
    return FoliagePicture {
        { f(x / atlas.width), f(y / atlas.height), f(w / atlas.width), f(h / atlas.height) }, f(w / h)
    };
}

// Fills the list from "<prefix>1", "<prefix>2", …; false when any is missing.
bool readNumbered(const Atlas& atlas, const QString& prefix, std::span<FoliagePicture> out)
{
    // The length of the list decides how many numbers must exist. On a gap the pictures before it
    // stay written in the list.
    for (std::size_t n = 0; n < out.size(); ++n) {
        const auto picture = readItem(atlas, prefix + QString::number(n + 1));
        if (!picture)
            return false;
        out[n] = *picture;
    }
    return true;
}

void missing(ArtLoader& loader, const QString& message)
{
    qCWarning(logArt).noquote() << message;
    loader.fail(message);
}

} // namespace

const FoliagePicture& FoliageArt::leafPicture(int shape, std::uint8_t variant) const
{
    // Clamped while still signed: a negative shape cast to an unsigned index first would become
    // huge. Shape -1 gives kind 0 and shape 9 gives kind 6.
    const auto kind = static_cast<std::size_t>(std::clamp(shape, 0, static_cast<int>(leafKinds.size()) - 1));
    return leaves[kind][variant % 4];
}

const FoliagePicture& FoliageArt::petalPicture(std::uint8_t variant, bool blossom) const
{
    // The same variant wraps by a different list length: 5 picks petal 5 but blossom 2.
    return blossom ? blossoms[variant % blossoms.size()] : petals[variant % petals.size()];
}

FoliageArt FoliageArt::load(ArtLoader& loader)
{
    FoliageArt art;
    const QString missingAll = QStringLiteral("Kelvara: leaf and petal pictures are missing");
    const auto atlas = readAtlas(loader.description(QStringLiteral("foliage")));
    if (!atlas) {
        missing(loader, missingAll);
        return art;
    }
    art.atlas = loader.picture(QStringLiteral("foliage"));
    if (!art.atlas.isValid()) {
        missing(loader, missingAll);
        return art;
    }
    for (std::size_t kind = 0; kind < leafKinds.size(); ++kind) {
        // For "maple" this asks for "leaf-maple-1" to "leaf-maple-4".
        if (!readNumbered(*atlas, QStringLiteral("leaf-") + text(leafKinds[kind]) + '-', art.leaves[kind])) {
            missing(loader,
                QStringLiteral("Kelvara: leaf pictures for ") + text(leafKinds[kind]) + " are missing");
            return art;
        }
    }
    // Blossoms are read only once the petals are complete; either gap ends in the same message.
    if (!readNumbered(*atlas, QStringLiteral("petal-"), art.petals)
        || !readNumbered(*atlas, QStringLiteral("blossom-"), art.blossoms))
        missing(loader, QStringLiteral("Kelvara: petal pictures are missing"));
    return art;
}

} // namespace kelvara::app
