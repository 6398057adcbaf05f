/*
 * Holds one table that ties a painting's id to its seed and paint function, and serves both the
 * list of paintings and the rendering from it. An id that is listed can therefore also be
 * rendered, and a new painting needs just a new row. Rendering finds the row by id and hands its
 * seed and function to paintCanvas.
 */
#include "Kelvara/Wallpapers/CatalogueScenes.hpp"

#include "Kelvara/Wallpapers/PaintedScenes.hpp"
#include "Kelvara/Wallpapers/SnowScenes.hpp"
#include "Kelvara/Wallpapers/WeatherScenes.hpp"

#include <array>

namespace kelvara::app {

namespace {

// The array's size is written out, so it must grow with the rows: too many rows fail to compile,
// too few leave entries with a null id.
struct Scene {
    const char* id;
    bool thumbnail;
    std::uint64_t seed;
    // A plain function pointer; the rooftop lambdas capture nothing, so they convert to it.
    void (*paint)(Painter&);
};

// Every painting with its own fixed seed; a December variant shares its entry's seed and layout.
constexpr std::array<Scene, 23> scenes { {
    { "w1-rooftop", true, 101, [](Painter& p) { snowscenes::rooftop(p, false); } },
    { "w1-rooftop-december", false, 101, [](Painter& p) { snowscenes::rooftop(p, true); } },
    { "w2-market", true, 102, snowscenes::market },
    { "w3-village", true, 103, snowscenes::village },
    { "w4-cabin", true, 104, snowscenes::cabin },
    { "w5-forest", true, 105, snowscenes::forest },
    { "w7-dusk-cabin", true, 107, snowscenes::duskCabin },
    { "w8-glow-snowman", true, 108, snowscenes::glowingSnowman },
    { "w9-sledding", true, 109, snowscenes::sleddingHill },
    { "w10-snow-angels", true, 110, snowscenes::snowAngels },
    { "w11-snowfield", true, 111, snowscenes::twoInTheSnow },
    { "l1-countryside", true, 201, weatherscenes::countryRoad },
    { "l2-village", true, 202, weatherscenes::mistyVillage },
    { "l3-tram", true, 203, weatherscenes::tramStreet },
    { "f1-oldtown", true, 301, weatherscenes::oldTown },
    { "f2-city", true, 302, weatherscenes::holidayCity },
    { "f3-riverside", true, 303, weatherscenes::riverside },
    { "s1-stroll", true, 401, weatherscenes::templeStroll },
    { "s2-temple", true, 402, weatherscenes::templeGarden },
    { "s3-fuji", true, 403, weatherscenes::pagodaFuji },
    { "r1-shop", true, 501, weatherscenes::cornerShop },
    { "r2-avenue", true, 502, weatherscenes::umbrellaAvenue },
    { "r3-busstop", true, 503, weatherscenes::busStop },
} };

} // namespace

const std::vector<CataloguePainting>& cataloguePaintings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CataloguePainting> paintings = [] {
        std::vector<CataloguePainting> list;
        for (const Scene& scene : scenes)
            list.push_back({ QString::fromLatin1(scene.id), scene.thumbnail });
        return list;
    }();
    return paintings;
}

QImage renderCataloguePainting(const QString& id, int pixelWidth, int pixelHeight)
{
    for (const Scene& scene : scenes) {
        // The match is exact and case-sensitive.
        if (id == QLatin1String(scene.id))
            return paintCanvas(pixelWidth, pixelHeight, scene.seed, scene.paint);
    }
    // An unknown id ends here with a null image.
    return {};
}

} // namespace kelvara::app
