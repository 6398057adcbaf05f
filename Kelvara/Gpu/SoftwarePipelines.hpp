#pragma once
// The pipelines on the CPU: one draw function per pipeline, made from its program, which assembles the
// bound records into triangles the way OpenGL does and rasterises them.

#include "Kelvara/Gpu/SoftwareRaster.hpp"

#include <cstddef>

namespace kelvara::app::soft {

// How records become triangles: instanced 4-corner strips (corners 0,1,2 and 1,3,2), instanced
// triangle lists, a strip of records, or a list of records.
enum class Assembly { quads, instancedTriangles, strip, triangles };

// Instanced assemblies read one record per part, for all its corners.
constexpr bool instanced(Assembly assembly)
{
    return assembly == Assembly::quads || assembly == Assembly::instancedTriangles;
}

struct DrawCall {
    Canvas canvas;
    ClipRect clip;
    // The pixels written, which come out as when the whole of `clip` is: the changed tiles drawn again.
    Cut cut;
    Textures textures;
    Blend blend = Blend::over;
    Assembly assembly = Assembly::quads;
    const std::byte* records = nullptr;
    std::size_t stride = 0; // bytes per record
    int vertices = 0; // per instance, or in all when not instanced
    int instances = 0;
    // The vertex id of the first record of a strip or list: a part of one drawn alone keeps its ids.
    int firstVertex = 0;
    float pixelsPerPointX = 1;
    float pixelsPerPointY = 1;
};

using DrawFunction = void (*)(const DrawCall& call);

// The parts of a draw that are drawn, compared and boxed on their own: each instance, each triangle of
// a strip or a list.
int partCount(Assembly assembly, int vertices, int instances);
// The records a part reads: its first one and how many follow it.
struct PartRecords {
    int first = 0;
    int count = 0;
};
PartRecords partRecords(Assembly assembly, int part);
// The call cut down to one part, drawn as the whole call draws it.
DrawCall partOf(const DrawCall& call, int part);

// Writes the pixels each part of the call may touch, within its clip (empty for none), to `boxes`.
using BoxFunction = void (*)(const DrawCall& call, ClipRect* boxes);

// The pipeline's draw function; none where the pipeline has no CPU program (it draws nothing).
DrawFunction drawFunction(Pipeline pipeline);
// The pipeline's part boxes; none where it has no draw function.
BoxFunction boxFunction(Pipeline pipeline);

namespace detail {

// The pixels whose centres the corners' box may hold, snapped as the rasteriser snaps them, within the
// clip.
ClipRect pixelsWithin(float left, float top, float right, float bottom, const ClipRect& clip);

template <class P> void partBoxes(const DrawCall& call, ClipRect* boxes)
{
    VertexInput input;
    input.pixelsPerPointX = call.pixelsPerPointX;
    input.pixelsPerPointY = call.pixelsPerPointY;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    const auto start = [&](const Corner& c) {
        left = right = c.x;
        top = bottom = c.y;
    };
    const auto add = [&](const Corner& c) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    };
    const auto corner = [&](const std::byte* record, int vertexId) {
        input.record = record;
        input.vertexId = vertexId;
        return P::vertex(input);
    };
    const bool perInstance = instanced(call.assembly);
    const int corners = call.assembly == Assembly::quads
        ? 4
        : (call.assembly == Assembly::instancedTriangles ? call.vertices / 3 * 3 : 3);
    const int parts = partCount(call.assembly, call.vertices, call.instances);
    for (int part = 0; part < parts; ++part) {
        const PartRecords records = partRecords(call.assembly, part);
        const std::byte* record = call.records + static_cast<std::size_t>(records.first) * call.stride;
        for (int v = 0; v < corners; ++v) {
            const Corner c = perInstance ? corner(record, v)
                                         : corner(record + static_cast<std::size_t>(v) * call.stride,
                                             call.firstVertex + records.first + v);
            if (v == 0)
                start(c);
            else
                add(c);
        }
        boxes[part] = corners > 0 ? pixelsWithin(left, top, right, bottom, call.clip) : ClipRect {};
    }
}

template <class P, Blend B> void assemble(const DrawCall& call)
{
    VertexInput input;
    input.pixelsPerPointX = call.pixelsPerPointX;
    input.pixelsPerPointY = call.pixelsPerPointY;
    const auto corner = [&](const std::byte* record, int vertexId) {
        input.record = record;
        input.vertexId = call.firstVertex + vertexId;
        return P::vertex(input);
    };
    const auto triangle = [&](const Corner& a, const Corner& b, const Corner& c) {
        drawTriangle<P, B>(call.canvas, call.clip, call.cut, call.textures, a, b, c);
    };
    switch (call.assembly) {
    case Assembly::quads:
        for (int i = 0; i < call.instances; ++i) {
            const std::byte* record = call.records + static_cast<std::size_t>(i) * call.stride;
            const Corner c0 = corner(record, 0);
            const Corner c1 = corner(record, 1);
            const Corner c2 = corner(record, 2);
            const Corner c3 = corner(record, 3);
            if (drawRectangle<P, B>(call.canvas, call.clip, call.cut, call.textures, c0, c1, c2, c3))
                continue;
            triangle(c0, c1, c2);
            triangle(c1, c3, c2);
        }
        break;
    case Assembly::instancedTriangles:
        for (int i = 0; i < call.instances; ++i) {
            const std::byte* record = call.records + static_cast<std::size_t>(i) * call.stride;
            for (int v = 0; v + 2 < call.vertices; v += 3)
                triangle(corner(record, v), corner(record, v + 1), corner(record, v + 2));
        }
        break;
    case Assembly::strip: {
        if (call.vertices < 3)
            break;
        Corner a = corner(call.records, 0);
        Corner b = corner(call.records + call.stride, 1);
        for (int v = 2; v < call.vertices; ++v) {
            Corner c = corner(call.records + static_cast<std::size_t>(v) * call.stride, v);
            // Every other triangle of a strip is wound the other way; the rasteriser draws both.
            triangle(a, b, c);
            a = b;
            b = c;
        }
        break;
    }
    case Assembly::triangles:
        for (int v = 0; v + 2 < call.vertices; v += 3)
            triangle(corner(call.records + static_cast<std::size_t>(v) * call.stride, v),
                corner(call.records + static_cast<std::size_t>(v + 1) * call.stride, v + 1),
                corner(call.records + static_cast<std::size_t>(v + 2) * call.stride, v + 2));
        break;
    }
}

} // namespace detail

// The draw function of program P: the blend is chosen once per call, never per pixel.
template <class P> void draw(const DrawCall& call)
{
    switch (call.blend) {
    case Blend::over:
        detail::assemble<P, Blend::over>(call);
        break;
    case Blend::add:
        detail::assemble<P, Blend::add>(call);
        break;
    case Blend::off:
        detail::assemble<P, Blend::off>(call);
        break;
    }
}

} // namespace kelvara::app::soft
