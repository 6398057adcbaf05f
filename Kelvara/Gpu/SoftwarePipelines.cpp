#include "Kelvara/Gpu/SoftwarePipelines.hpp"

#include "Kelvara/Gpu/SoftwareDecorPrograms.hpp"
#include "Kelvara/Gpu/SoftwareEffectPrograms.hpp"
#include "Kelvara/Gpu/SoftwareSnowPrograms.hpp"

#include <array>

namespace kelvara::app::soft {
namespace {

// In the order of the Pipeline enum; the effect windows' aurora and fog stay on OpenGL.
constexpr std::array<DrawFunction, pipelineCount> table { {
    &draw<SnowProgram>, // alpha
    &draw<SnowProgram>, // add
    &draw<PileProgram>, // pile
    &draw<BallProgram>, // ball
    &draw<GlowProgram>, // glow
    &draw<TrailProgram>, // trail
    &draw<SmokeProgram>, // smoke
    &draw<WireProgram>, // wire
    &draw<BulbProgram>, // bulb
    &draw<FlashProgram>, // flash
    &draw<FoliageProgram>, // foliage
    &draw<FireflyProgram>, // firefly
    &draw<GlowProgram>, // glowOver
    nullptr, // aurora
    nullptr, // fog
    &draw<SpriteProgram>, // sprite
    &draw<EraseProgram>, // erase
} };

} // namespace

DrawFunction drawFunction(Pipeline pipeline)
{
    const auto row = static_cast<std::size_t>(pipeline);
    return row < table.size() ? table[row] : nullptr;
}

} // namespace kelvara::app::soft
