/*
 * Stateless maths on plain floats and a three-float vector, each result returned by value:
 * smoothstep builds on clamp01, normalize on dot, and the vector mix on the scalar one.
 */
#pragma once
// GLSL's built-in functions that the CPU programs use, with GLSL's meaning, on floats.

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <cmath>

namespace kelvara::app::soft::glsl {

inline float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline float smoothstep(float edge0, float edge1, float x)
{
    // The edges must differ, as their distance is the divisor; x = 0.725 between 0.45 and 1 gives
    // t = 0.5 and a result of 0.5.
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
inline float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}
// quadCorner(): (gl_VertexID & 1, gl_VertexID >> 1).
inline Float2 quadCorner(int vertexId)
{
    return { static_cast<float>(vertexId & 1), static_cast<float>(vertexId >> 1) };
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};
inline float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 normalize(Vec3 v)
{
    // The vector must not be zero: k would be infinite and the result NaN.
    const float k = 1 / std::sqrt(dot(v, v));
    return { v.x * k, v.y * k, v.z * k };
}
inline Vec3 mix(Vec3 a, Vec3 b, float t)
{
    return { mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t) };
}

} // namespace kelvara::app::soft::glsl
