#pragma once
// The drawers' test fixtures: small art sets under tests/fixtures/art loaded with numbered
// textures, and where a sprite record puts a picture pixel.

#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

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

// Where a picture pixel (u, v) of a record lands on screen.
inline Vec2 at(const SpriteInstance& r, double u, double v)
{
    return { r.col0.x * u + r.col1.x * v + r.origin.x, r.col0.y * u + r.col1.y * v + r.origin.y };
}

} // namespace kelvara::app::testing
