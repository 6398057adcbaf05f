#pragma once
// The drawers' test fixtures: small art sets under tests/fixtures/art loaded with numbered
// textures, where a sprite record puts a picture pixel, and quiet worlds to draw.

#include "Engine/Core/Vec2.hpp"
#include "Engine/Toys/Snowball.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "support/Scenario.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace kelvara::app::testing {

inline QString artFixture(const char* name)
{
    return QStringLiteral(KELVARA_ART_FIXTURES "/") + QString::fromLatin1(name);
}

// Loads a fixture set; textures are numbered from 1 in the order asked for.
template <class Art> std::optional<Art> loadFixture(const char* name, QStringList* failures = nullptr)
{
    int made = 0;
    ArtLoader loader(artFixture(name), [&made](const QImage&) -> GpuTextureId { return ++made; });
    auto art = makeArt<Art>(loader);
    if (failures != nullptr)
        *failures = loader.failures();
    return art;
}

// A fixture set's name as a template argument.
template <std::size_t N> struct SetName {
    char text[N] {};
    constexpr SetName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// A drawer's art source: the fixture set, loaded once for the test program.
template <class Art, SetName set> const Art* sharedFixture()
{
    static const auto art = loadFixture<Art>(set.text);
    return art ? &*art : nullptr;
}
// A drawer's art source that never loads.
template <class Art> const Art* noArt()
{
    return nullptr;
}

// A screen with nothing falling and no menu bar.
inline scenario::ScenarioDef quietWorld(double width = 1000, double height = 700)
{
    scenario::ScenarioDef def;
    def.width = width;
    def.height = height;
    def.topInset = 0;
    def.particleLimit = 0;
    return def;
}

inline Snowball restingBall(std::uint32_t id, double x, double y, double radius)
{
    Snowball ball;
    ball.id = id;
    ball.x = x;
    ball.y = y;
    ball.radius = radius;
    ball.state = Snowball::State::resting;
    return ball;
}

// Where a picture pixel (u, v) of a record lands on screen.
inline Vec2 at(const SpriteInstance& r, double u, double v)
{
    return { r.col0.x * u + r.col1.x * v + r.origin.x, r.col0.y * u + r.col1.y * v + r.origin.y };
}

} // namespace kelvara::app::testing
