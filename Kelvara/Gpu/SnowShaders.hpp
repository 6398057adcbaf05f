#pragma once
// The GLSL programs every screen draws with, carried as source and compiled at start, and the
// tables that pair them: pipelines (program + blend mode + samplers) and the vertex attribute
// layouts of the records in GpuRecords.hpp.

#include <array>
#include <string>
#include <string_view>

namespace kelvara::app {

enum class Blend { over, add, off };

enum class RecordKind { snow, pile, ball, glow, trail, foliage, sprite, none };

// How a program samples its textures (unit 0 and unit 1).
enum class SamplerKind { none, flake, shade, speckle, foliage, picture };

enum class Pipeline {
    alpha,
    add,
    pile,
    ball,
    glow,
    trail,
    smoke,
    wire,
    bulb,
    flash,
    foliage,
    firefly,
    glowOver,
    aurora,
    fog,
    sprite,
    erase,
};
inline constexpr int pipelineCount = static_cast<int>(Pipeline::erase) + 1;

struct PipelineInfo {
    Pipeline pipeline;
    std::string_view name;
    std::string_view vertexFunction;
    std::string_view fragmentFunction;
    Blend blend;
    RecordKind records;
    std::array<SamplerKind, 2> samplers;
};

struct VertexAttribute {
    int location;
    int components;
    int offset; // bytes into the record
};

struct RecordLayout {
    int stride = 0; // bytes per record
    bool instanced = false;
    int attributeCount = 0;
    std::array<VertexAttribute, 8> attributes {};
};

namespace snow_shaders {

// The seventeen pipelines, in the order they are built.
const std::array<PipelineInfo, pipelineCount>& pipelines();
const PipelineInfo& info(Pipeline pipeline);
const RecordLayout& layout(RecordKind records);

// Full GLSL 3.30 core source of one vertex or fragment function; empty for an unknown name.
std::string vertexSource(std::string_view function);
std::string fragmentSource(std::string_view function);

// Uniform block bindings shared by every program.
inline constexpr int snowUniformsBinding = 1; // SnowUniforms: the view size
inline constexpr int effectUniformsBinding = 0; // AuroraUniforms or FogUniforms

} // namespace snow_shaders
} // namespace kelvara::app
