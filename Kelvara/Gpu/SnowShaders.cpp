/*
 * Holds the GLSL text of the scene's shaders and the tables that tell the renderer how to combine
 * them and feed them records. A pipeline's row names a vertex and a fragment function;
 * vertexSource() and fragmentSource() look the names up and join version line, shared prelude and
 * body into one text. layout() describes how a record's bytes reach the numbered shader inputs.
 * The tables are constant, and asserts check row order, shader names and the number of layouts
 * while compiling. The outputs and inputs of paired shaders, and the input locations, have to be
 * kept in step by hand.
 */
#include "Kelvara/Gpu/SnowShaders.hpp"

#include "Kelvara/Gpu/GpuRecords.hpp"

#include <cstddef>

namespace kelvara::app::snow_shaders {
namespace {

// GLSL wants the version line ahead of all other code, so it is kept apart and sourceOf() puts it
// first.
constexpr std::string_view header = R"(#version 330 core
)";

// Shared by every vertex function: the view size and the move to clip space (y down in points).
constexpr std::string_view vertexCommon = R"(
layout(std140) uniform SnowUniforms { vec2 viewSize; };
vec4 toClip(vec2 p) { return vec4(p.x / viewSize.x * 2.0 - 1.0, 1.0 - p.y / viewSize.y * 2.0, 0.0, 1.0); }
vec2 quadCorner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)); }
)";

// Draws a flake as a four-vertex quad; the vertex number gives the corners (0,0), (1,0), (0,1),
// (1,1), the order of a triangle strip. A streak of up to 0.5 leaves an upright square, and that
// threshold also keeps the division by len away from zero. A longer streak turns and stretches the
// quad: size 10 with streak (0, 30) becomes 40 long and 7 wide. c.x then runs along the streak,
// which is what lets the fragment function fade the tail by vUv.x.
constexpr std::string_view snowVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in float size;
layout(location = 2) in float alpha;
layout(location = 3) in vec2 streak;
out vec2 vUv;
out float vAlpha;
out float vTaper;
void main() {
    vec2 c = quadCorner();
    vec2 p = position + (c - 0.5) * size;
    float taper = 0.0;
    float len = length(streak);
    if (len > 0.5) {
        vec2 along = streak / len;
        vec2 across = vec2(-along.y, along.x);
        p = position + along * (c.x - 0.5) * (size + len) + across * (c.y - 0.5) * size * 0.7;
        taper = 1.0;
    }
    gl_Position = toClip(p);
    vUv = c;
    vAlpha = alpha;
    vTaper = taper;
}
)";

// With vTaper 0 the tail factor is 1. For a streak it climbs from 0.1 at the trailing end to full
// strength at 85 percent of the length. Colour and alpha are scaled together, so a premultiplied
// picture stays premultiplied.
constexpr std::string_view snowFragment = R"(
in vec2 vUv;
in float vAlpha;
in float vTaper;
uniform sampler2D picture;
out vec4 fragColor;
void main() {
    float tail = mix(1.0, mix(0.1, 1.0, smoothstep(0.0, 0.85, vUv.x)), vTaper);
    fragColor = texture(picture, vUv) * vAlpha * tail;
}
)";

// The vertices carry their own positions, so this shader does not use gl_VertexID, unlike the quad
// shaders.
constexpr std::string_view pileVertex = R"(
layout(location = 0) in vec4 color;
layout(location = 1) in vec2 position;
out vec4 vColor;
void main() {
    gl_Position = toClip(position);
    vColor = color;
}
)";

// The colour is interpolated between the vertices, so gradients across a shape come from its
// vertex colours alone.
constexpr std::string_view pileFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Spin turns only the grain coordinates; vUv stays upright, so the shading does not roll with the
// ball. A ball with half size 22 gets a factor of 2, two tiles over its 44 points. Below a half
// size of 6.6 the factor stays at 0.6, so a tiny ball still shows part of the pattern. Large balls
// push vGrain outside 0…1, where the speckle texture's wrap mode decides what is seen.
constexpr std::string_view ballVertex = R"(
layout(location = 0) in vec2 center;
layout(location = 1) in vec2 halfSize;
layout(location = 2) in float spin;
layout(location = 3) in float kind;
layout(location = 4) in float alpha;
out vec2 vUv;
out vec2 vGrain;
out float vKind;
out float vAlpha;
void main() {
    vec2 c = quadCorner();
    gl_Position = toClip(center + (c * 2.0 - 1.0) * halfSize);
    vec2 d = c - 0.5;
    vec2 turned = vec2(d.x * cos(spin) - d.y * sin(spin), d.x * sin(spin) + d.y * cos(spin));
    // The grain keeps its size on every ball: one tile spans about 22 points.
    vGrain = turned * max(0.6, halfSize.x / 11.0) + 0.5;
    vUv = c;
    vKind = kind;
    vAlpha = alpha;
}
)";

// A kind above 0.5 is a soft shadow: its opacity is 0.3 at the centre, about 0.17 halfway out and
// 0 at the rim, and no texture is read. Otherwise the speckle's red and green channels darken the
// shaded ball, and green also adds a little light back. That light is multiplied by c.a so that
// nothing appears outside the ball. Brightness is divided by alpha to undo premultiplication, with
// a test for the fully transparent texels.
constexpr std::string_view ballFragment = R"(
in vec2 vUv;
in vec2 vGrain;
in float vKind;
in float vAlpha;
uniform sampler2D shade;
uniform sampler2D speckle;
out vec4 fragColor;
void main() {
    if (vKind > 0.5) {
        vec2 q = vUv * 2.0 - 1.0;
        float a = clamp(1.0 - dot(q, q), 0.0, 1.0);
        a = a * a * 0.3 * vAlpha;
        fragColor = vec4(0.08, 0.12, 0.2, 1.0) * a;
        return;
    }
    vec4 c = texture(shade, vUv);
    vec4 t = texture(speckle, vGrain);
    float brightness = c.a > 0.0 ? (c.r + c.g + c.b) * 0.333 / c.a : 1.0;
    c.rgb *= 1.0 - 0.10 * t.r - 0.07 * t.g;
    c.rgb += c.a * 0.05 * t.g * brightness;
    fragColor = c * vAlpha;
}
)";

// Serves six pipelines, from glow to firefly. vUv runs from -1 to 1, so length(vUv) is 0 at the
// centre and 1 on the circle that touches the quad's edges; size is therefore a diameter.
constexpr std::string_view glowVertex = R"(
layout(location = 0) in vec2 center;
layout(location = 1) in float size;
layout(location = 2) in float white;
layout(location = 3) in vec4 color;
out vec2 vUv;
out float vWhite;
out vec4 vColor;
void main() {
    vec2 c = quadCorner();
    gl_Position = toClip(center + (c - 0.5) * size);
    vUv = c * 2.0 - 1.0;
    vWhite = white;
    vColor = color;
}
)";

// Put in front of the fragment bodies that pair with glowVertex. The names and types must match
// that shader's outputs, or the program will not link.
constexpr std::string_view glowInputs = R"(
in vec2 vUv;
in float vWhite;
in vec4 vColor;
out vec4 fragColor;
float largest(vec3 c) { return max(c.r, max(c.g, c.b)); }
)";

// The halo falls in three straight pieces that meet at 0.95 and 0.32, so no ring shows at the
// joints; at d = 0.66 it is 0.16. Inside d = 0.1 the colour moves towards vec3(vColor.a), which is
// white at that opacity, so the record's colour is expected premultiplied.
constexpr std::string_view glowFragment = R"(
void main() {
    float d = length(vUv);
    if (d >= 1.0) discard;
    float halo = d < 0.1 ? mix(1.0, 0.95, d / 0.1)
               : (d < 0.32 ? mix(0.95, 0.32, (d - 0.1) / 0.22) : mix(0.32, 0.0, (d - 0.32) / 0.68));
    float whiteness = vWhite * clamp(1.0 - d / 0.1, 0.0, 1.0);
    vec3 rgb = mix(vColor.rgb, vec3(vColor.a), whiteness) * halo;
    // Alpha never below a channel, so the compositor shows the colour unchanged.
    fragColor = vec4(rgb, largest(rgb));
}
)";

// Falls from 0.9 at the centre to 0.42 halfway and 0 at the rim; at d = 0.75 it is 0.21. The
// factor scales all four channels, alpha included.
constexpr std::string_view smokeFragment = R"(
void main() {
    float d = length(vUv);
    if (d >= 1.0) discard;
    float a = d < 0.5 ? mix(0.9, 0.42, d / 0.5) : mix(0.42, 0.0, (d - 0.5) / 0.5);
    fragColor = vColor * a;
}
)";

// Dividing x by a width that depends on y shapes the bulb: its half width is 0.74 at the top of
// the quad and 0.5 at the bottom, so the divisor never reaches zero. The outline softens over the
// outer sixth, e = 0.9 giving 0.6 opacity. The highlight sits up and to the left. vColor.rgb is
// taken as not premultiplied here, since the result is multiplied by a at the end, and vColor.a is
// not read.
constexpr std::string_view bulbFragment = R"(
void main() {
    float d = length(vUv);
    if (d >= 1.0) discard;
    vec2 q = vec2(vUv.x / (0.62 - 0.12 * vUv.y), (vUv.y - 0.05) / 0.92);
    float e = length(q);
    float a = clamp((1.0 - e) * 6.0, 0.0, 1.0);
    if (a <= 0.0) discard;
    float shadeLevel = 0.72 + 0.28 * (1.0 - e);
    float spot = clamp(1.0 - length(vUv - vec2(-0.22, -0.32)) / 0.32, 0.0, 1.0) * 0.55;
    vec3 rgb = vColor.rgb * shadeLevel + spot;
    fragColor = vec4(min(rgb, vec3(1.0)) * a, a);
}
)";

// White above 0.5 selects a plain soft disc, 0.7 strong out to d = 0.45; otherwise a bright core
// with a halo is drawn, 0.59 at d = 0.24. The hue comes from the fixed gradient, so of the
// record's colour only alpha counts.
constexpr std::string_view fireflyFragment = R"(
void main() {
    float d = length(vUv);
    if (d >= 1.0) discard;
    float a;
    if (vWhite > 0.5) {
        a = (1.0 - smoothstep(0.45, 1.0, d)) * 0.7;
    } else {
        a = d < 0.1 ? mix(1.0, 0.92, d / 0.1)
          : (d < 0.38 ? mix(0.92, 0.26, (d - 0.1) / 0.28) : mix(0.26, 0.0, (d - 0.38) / 0.62));
    }
    vec3 colour = d < 0.1 ? mix(vec3(0.98, 1.0, 0.84), vec3(0.87, 1.0, 0.47), d / 0.1)
                          : mix(vec3(0.87, 1.0, 0.47), vec3(0.67, 1.0, 0.24), clamp((d - 0.1) / 0.5, 0.0, 1.0));
    float k = clamp(vColor.a * a, 0.0, 1.0);
    fragColor = vec4(colour * k, k);
}
)";

// Fills the whole quad, corners included, because it does not test the distance from the centre.
constexpr std::string_view flashFragment = R"(
void main() { fragColor = vColor; }
)";

// Spans a quad from p0 to p1, half a point longer at each end and one point wider than asked, to
// leave room for the soft edge. Points closer than 0.001 take a fixed direction instead of
// dividing by zero: with width 2 they give a mark 1 long and 3 across.
constexpr std::string_view trailVertex = R"(
layout(location = 0) in vec2 p0;
layout(location = 1) in vec2 p1;
layout(location = 2) in vec4 color;
layout(location = 3) in float width;
out float vAcross;
out vec4 vColor;
void main() {
    vec2 dir = p1 - p0;
    float len = length(dir);
    dir = len > 0.001 ? dir / len : vec2(1.0, 0.0);
    vec2 normal = vec2(-dir.y, dir.x);
    float along = float(gl_VertexID & 1);
    float side = float(gl_VertexID >> 1) * 2.0 - 1.0;
    float w = width + 1.0;
    gl_Position = toClip(mix(p0 - dir * 0.5, p1 + dir * 0.5, along) + normal * side * w * 0.5);
    vAcross = side;
    vColor = color;
}
)";

// Fades with the square of the distance from the middle line, 0.75 halfway to the edge. Alpha is
// the largest channel of the result, and the record's own alpha is not used.
constexpr std::string_view trailFragment = R"(
in float vAcross;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = clamp(1.0 - vAcross * vAcross, 0.0, 1.0);
    vec3 rgb = vColor.rgb * a;
    fragColor = vec4(rgb, max(rgb.r, max(rgb.g, rgb.b)));
}
)";

// The fourth power keeps the line nearly solid, about 0.94 halfway to the edge, so a wire looks
// firmer than a trail drawn by the same vertex function. Here the record's alpha does count.
constexpr std::string_view wireFragment = R"(
in float vAcross;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a2 = vAcross * vAcross;
    fragColor = vColor * clamp(1.0 - a2 * a2, 0.0, 1.0);
}
)";

// Each record is a sheet of 4 by 4 quads drawn as separate triangles, 96 vertices in all. Vertex
// 31 is corner 1 of quad 5, so g is (2, 1) and q is (0, -0.5). Subtracting one third, the mean of
// q squared over -1…1, lets the sheet bend without shifting as a whole. look.w carries the flags
// as a float, hence the rounding; flag 4 mirrors the picture. The outputs marked flat are the same
// for the whole record.
constexpr std::string_view foliageVertex = R"(
layout(location = 0) in vec2 center;
layout(location = 1) in vec2 axisX;
layout(location = 2) in vec2 axisY;
layout(location = 3) in vec2 axisN;
layout(location = 4) in vec4 cell;
layout(location = 5) in vec4 light;
layout(location = 6) in vec4 view;
layout(location = 7) in vec4 look;
out vec2 vUv;
out vec2 vQ;
flat out vec4 vLight;
flat out vec4 vView;
flat out vec4 vLook;
flat out int vFlags;
const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(1, 0), vec2(1, 1), vec2(0, 1));
void main() {
    int quad = gl_VertexID / 6;
    vec2 g = corners[gl_VertexID % 6] + vec2(float(quad % 4), float(quad / 4));
    vec2 q = g / 4.0 * 2.0 - 1.0;
    // Cupped across, curled along: the edges lift towards the face.
    float z = look.x * (q.x * q.x - 1.0 / 3.0) + look.y * (q.y * q.y - 1.0 / 3.0);
    gl_Position = toClip(center + axisX * q.x + axisY * q.y + axisN * z);
    int flags = int(look.w + 0.5);
    float s = (q.x + 1.0) / 2.0;
    if ((flags & 4) != 0) s = 1.0 - s;
    vUv = cell.xy + vec2(s, (1.0 - q.y) / 2.0) * cell.zw;
    vQ = q;
    vLight = light;
    vView = view;
    vLook = look;
    vFlags = flags;
}
)";

// Flag 1 is a petal, flag 2 a shadow, which returns early with a blurred, brown-tinted shape. The
// normal is derived from the bend formula in foliageVertex, so both must change together. Seen
// from behind, the normal is flipped and the colour paled; light from the far side shines through
// by way of max(-dl, 0.0). The discard on low alpha comes before the division by smp.a. Records
// other than shadows need view and light directions that are not zero, or normalize() has no
// defined result.
constexpr std::string_view foliageFragment = R"(
in vec2 vUv;
in vec2 vQ;
flat in vec4 vLight;
flat in vec4 vView;
flat in vec4 vLook;
flat in int vFlags;
uniform sampler2D atlas;
out vec4 fragColor;
void main() {
    bool petal = (vFlags & 1) != 0;
    bool shadow = (vFlags & 2) != 0;
    vec4 smp = texture(atlas, vUv, shadow ? 2.5 : vView.w * 2.5);
    if (smp.a < 0.004) discard;
    if (shadow) {
        float sa = smp.a * vLight.w * 0.2;
        fragColor = vec4(vec3(0.18, 0.10, 0.06) * sa, sa);
        return;
    }
    vec3 n = normalize(vec3(-2.0 * vLook.x * vQ.x, -2.0 * vLook.y * vQ.y, 1.0));
    vec3 v = normalize(vView.xyz);
    bool back = dot(n, v) < 0.0;
    if (back) n = -n;
    vec3 base = smp.rgb / smp.a;
    if (back) {
        float lum = dot(base, vec3(0.3, 0.55, 0.15));
        base = petal ? mix(base, vec3(1.0), 0.15) : mix(base, lum * vec3(1.06, 1.0, 0.82) + 0.07, 0.38);
    }
    vec3 l = normalize(vLight.xyz);
    float dl = dot(n, l);
    vec3 rgb = base * (petal ? 0.9 + 0.2 * max(dl, 0.0) : 0.66 + 0.44 * max(dl, 0.0));
    rgb += (petal ? base * 0.3 : base * base * 0.9) * max(-dl, 0.0);
    vec3 h = normalize(l + v);
    float sheen = pow(clamp(dot(n, h), 0.0, 1.0), petal ? 10.0 : 28.0) * (petal ? 0.06 : (back ? 0.03 : 0.14));
    rgb = rgb * (0.92 + 0.16 * vLook.z) + sheen;
    float alpha = smp.a * vLight.w;
    fragColor = vec4(min(rgb, vec3(1.0)) * alpha, alpha);
}
)";

// col0, col1 and origin form an affine transform of the sprite's own coordinates, which run from 0
// to size. With col0 (0.5, 0), col1 (0, 0.5), origin (100, 40) and size (64, 32) the sprite covers
// (100, 40) to (132, 56).
constexpr std::string_view spriteVertex = R"(
layout(location = 0) in vec2 col0;
layout(location = 1) in vec2 col1;
layout(location = 2) in vec2 origin;
layout(location = 3) in vec2 size;
layout(location = 4) in vec4 tint;
out vec2 vUv;
out vec4 vTint;
void main() {
    vec2 c = quadCorner();
    vec2 px = c * size;
    gl_Position = toClip(col0 * px.x + col1 * px.y + origin);
    vUv = c;
    vTint = tint;
}
)";

// tint.a fades colour and alpha together, while tint.rgb only colours; a tint of (1, 1, 1, 0.5)
// just halves the picture's strength. The tint itself must therefore not be premultiplied.
constexpr std::string_view spriteFragment = R"(
in vec2 vUv;
in vec4 vTint;
uniform sampler2D picture;
out vec4 fragColor;
void main() {
    vec4 s = texture(picture, vUv);
    fragColor = vec4(s.rgb * vTint.rgb, s.a) * vTint.a;
}
)";

// Writing zeros clears the covered area only because the erase pipeline has blending off; blended
// over the target they would change nothing.
constexpr std::string_view eraseFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// One triangle covering the view; uv runs 0…1 across it, y down.
constexpr std::string_view auroraVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
    vUv = p;
}
)";

// The std140 block takes 128 bytes: eight floats, then shape at offset 32 and look at 80; the
// uploaded data must match. Stop alphas are written times 255, so one division scales every
// channel. Along a curtain t is 1 at its lower edge and 0 at height h, and each curtain is added
// twice, the second 10 percent taller and fainter. Stars sit in 4-point cells, about 1.2 percent
// of them lit. Light goes over the sky, fades in over 36 points below the inset, and ends with
// alpha no lower than any channel.
constexpr std::string_view auroraFragment = R"(
in vec2 vUv;
out vec4 fragColor;
layout(std140) uniform EffectUniforms {
    vec2 viewSize;
    float designScale;
    float time;
    float rayClock;
    float strength;
    float sky;
    float topInset;
    vec4 shape[3];
    vec4 look[3];
};
float auroraHash(float n) { return fract(sin(n * 127.1) * 43758.5453); }
float auroraNoise(float x) {
    float i = floor(x);
    float f = x - i;
    float u = f * f * (3.0 - 2.0 * f);
    return mix(auroraHash(i), auroraHash(i + 1.0), u);
}
const float stopLocations[7] = float[7](0.0, 0.2, 0.45, 0.78, 0.93, 0.97, 1.0);
const vec4 stopColours[7] = vec4[7](vec4(200.0, 60.0, 140.0, 0.0), vec4(215.0, 70.0, 140.0, 0.15 * 255.0),
    vec4(110.0, 235.0, 150.0, 0.2 * 255.0), vec4(90.0, 255.0, 160.0, 0.6 * 255.0),
    vec4(160.0, 255.0, 195.0, 255.0), vec4(200.0, 110.0, 255.0, 0.7 * 255.0), vec4(170.0, 80.0, 255.0, 0.0));
vec4 curtainColour(float t) {
    if (t <= 0.0 || t >= 1.0) return vec4(0.0);
    for (int k = 1; k < 7; ++k) {
        if (t <= stopLocations[k]) {
            float f = (t - stopLocations[k - 1]) / (stopLocations[k] - stopLocations[k - 1]);
            return mix(stopColours[k - 1], stopColours[k], f) / 255.0;
        }
    }
    return vec4(0.0);
}
void main() {
    vec2 pt = vUv * viewSize;
    // A star is about a point across: a drawable with larger pixels would make blurred blobs of them.
    bool starsShow = dFdx(pt.x) < 1.5;
    float x = pt.x / designScale;
    float y = pt.y / designScale;
    float width = viewSize.x / designScale;
    float edge = clamp(min(x + 60.0, width + 60.0 - x) / 220.0, 0.0, 1.0);
    vec3 light = vec3(0.0);
    for (int k = 0; k < 3; ++k) {
        float y0 = shape[k].x;
        float A = shape[k].y;
        float f = shape[k].z;
        float s = shape[k].w;
        float h0 = look[k].x;
        float br = look[k].y;
        float seed = look[k].z;
        float base = y0 + A * sin(x * f + time * s + seed) + 0.4 * A * sin(2.7 * x * f - 1.6 * time * s + 2.0 * seed);
        if (y > base + 4.0) continue;
        float rays = auroraNoise(0.045 * x + 0.12 * rayClock + 10.0 * seed);
        float fine = auroraNoise(0.25 * x + 0.3 * rayClock + 20.0 * seed + 77.0);
        float intensity = br * (0.18 + 0.82 * rays * rays) * (0.72 + 0.28 * fine) * edge
                        * (0.85 + 0.15 * sin(0.5 * time + seed));
        float h = h0 * (0.7 + 0.5 * auroraNoise(0.02 * x + 0.1 * time + seed));
        vec4 c1 = curtainColour(1.0 - (base - y) / h);
        light += c1.rgb * c1.a * intensity;
        vec4 c2 = curtainColour(1.0 - (base - y) / (1.1 * h));
        light += c2.rgb * c2.a * intensity * 0.22;
    }
    light = min(light * strength, vec3(1.0));
    float la = max(light.r, max(light.g, light.b));
    float skyA = 0.0;
    vec3 skyColour = vec3(0.0);
    if (sky > 0.0) {
        skyA = sky * 0.62 * (1.0 - smoothstep(0.0, 0.7, pt.y / viewSize.y));
        skyColour = vec3(0.012, 0.03, 0.07) * skyA;
        vec2 cell = floor(pt / 4.0);
        float hsh = starsShow ? fract(sin(cell.x * 12.9898 + cell.y * 78.233) * 43758.5453) : 0.0;
        if (hsh > 0.988) {
            float e = length(pt - (cell + 0.5) * 4.0);
            float twinkle = 0.65 + 0.35 * sin(2.6 * time + 900.0 * hsh);
            skyColour += vec3((1.0 - smoothstep(0.3, 1.1, e)) * (hsh - 0.988) / 0.012 * twinkle * skyA / 0.62 * 0.9);
        }
    }
    vec3 rgb = light + skyColour * (1.0 - la);
    float alpha = la + skyA * (1.0 - la);
    float below = topInset > 0.0 ? smoothstep(topInset, topInset + 36.0, pt.y) : 1.0;
    rgb *= below;
    alpha *= below;
    alpha = clamp(max(alpha, max(rgb.r, max(rgb.g, rgb.b))), 0.0, 1.0);
    fragColor = vec4(min(rgb, vec3(alpha)), alpha);
}
)";

constexpr std::string_view fogFragment = R"(
in vec2 vUv;
out vec4 fragColor;
layout(std140) uniform EffectUniforms {
    vec2 viewSize;
    float time;
    float drift;
    float level;
    float surge;
    float topInset;
    float unused;
};
float fogHash(vec2 p) { return fract(sin(p.x * 127.1 + p.y * 311.7) * 43758.5453); }
float fogNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(fogHash(i), fogHash(i + vec2(1.0, 0.0)), u.x),
               mix(fogHash(i + vec2(0.0, 1.0)), fogHash(i + vec2(1.0, 1.0)), u.x), u.y);
}
void main() {
    vec2 p = vUv * viewSize;
    if (p.y < topInset) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 q = vec2((p.x - drift) * 0.0026, p.y * 0.0055 + time * 0.015);
    float n = 0.55 * fogNoise(q) + 0.28 * fogNoise(q * 2.1 + 5.2) + 0.17 * fogNoise(q * 4.3 - 1.7);
    float waves = fogNoise(vec2((p.x - drift * 1.6) * 0.0011, p.y * 0.0021 - time * 0.01));
    float billow = smoothstep(0.25, 0.85, 0.6 * n + 0.4 * waves);
    float low = 0.75 + 0.35 * p.y / viewSize.y;
    float a = level * (0.16 + 0.40 * billow) * (0.7 + 0.45 * surge) * low;
    float veil = fogNoise(vec2((p.x - drift * 2.4) * 0.0009, p.y * 0.0012 + time * 0.05));
    a += level * smoothstep(0.7, 1.0, surge) * 0.22 * smoothstep(0.45, 0.85, veil);
    // The wallpaper always shows through, and mist never darkens it.
    a = clamp(a, 0.0, 0.6);
    fragColor = vec4(vec3(0.93, 0.95, 0.99) * a, a);
}
)";

// One table entry. The views point at the constant texts above, so nothing is copied until
// sourceOf() builds a source.
struct Function {
    std::string_view name;
    std::string_view prelude;
    std::string_view body;
};

// auroraVertex needs neither toClip() nor quadCorner(): it makes its triangle from gl_VertexID
// directly in clip space.
constexpr std::array<Function, 8> vertexFunctions { {
    { "snowVertex", vertexCommon, snowVertex },
    { "pileVertex", vertexCommon, pileVertex },
    { "ballVertex", vertexCommon, ballVertex },
    { "glowVertex", vertexCommon, glowVertex },
    { "trailVertex", vertexCommon, trailVertex },
    { "foliageVertex", vertexCommon, foliageVertex },
    { "spriteVertex", vertexCommon, spriteVertex },
    { "auroraVertex", "", auroraVertex },
} };

// The five entries with glowInputs have bodies that declare no inputs of their own; the others
// declare theirs in the body.
constexpr std::array<Function, 15> fragmentFunctions { {
    { "snowFragment", "", snowFragment },
    { "pileFragment", "", pileFragment },
    { "ballFragment", "", ballFragment },
    { "glowFragment", glowInputs, glowFragment },
    { "smokeFragment", glowInputs, smokeFragment },
    { "bulbFragment", glowInputs, bulbFragment },
    { "fireflyFragment", glowInputs, fireflyFragment },
    { "flashFragment", glowInputs, flashFragment },
    { "trailFragment", "", trailFragment },
    { "wireFragment", "", wireFragment },
    { "foliageFragment", "", foliageFragment },
    { "spriteFragment", "", spriteFragment },
    { "eraseFragment", "", eraseFragment },
    { "auroraFragment", "", auroraFragment },
    { "fogFragment", "", fogFragment },
} };

// Builds a new string on each call, from the first entry whose name matches.
template <std::size_t N> std::string sourceOf(const std::array<Function, N>& functions, std::string_view name)
{
    for (const Function& function : functions) {
        if (function.name != name)
            continue;
        std::string text(header);
        text += function.prelude;
        text += function.body;
        return text;
    }
    // An unknown name gives an empty text rather than an error. Names taken from pipelineTable
    // cannot end here, since everyShaderExists() checks them while compiling.
    return {};
}

using S = SamplerKind;
// Pipelines may share shaders and differ only in blending, as glow and glowOver do. aurora and fog
// take no records, because their triangle comes from the vertex number. Samplers are listed in the
// order in which the fragment function declares them: for ball, shade and then speckle.
constexpr std::array<PipelineInfo, pipelineCount> pipelineTable { {
    { Pipeline::alpha, "alpha", "snowVertex", "snowFragment", Blend::over, RecordKind::snow,
        { S::flake, S::none } },
    { Pipeline::add, "add", "snowVertex", "snowFragment", Blend::add, RecordKind::snow,
        { S::flake, S::none } },
    { Pipeline::pile, "pile", "pileVertex", "pileFragment", Blend::over, RecordKind::pile,
        { S::none, S::none } },
    { Pipeline::ball, "ball", "ballVertex", "ballFragment", Blend::over, RecordKind::ball,
        { S::shade, S::speckle } },
    { Pipeline::glow, "glow", "glowVertex", "glowFragment", Blend::add, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::trail, "trail", "trailVertex", "trailFragment", Blend::add, RecordKind::trail,
        { S::none, S::none } },
    { Pipeline::smoke, "smoke", "glowVertex", "smokeFragment", Blend::over, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::wire, "wire", "trailVertex", "wireFragment", Blend::over, RecordKind::trail,
        { S::none, S::none } },
    { Pipeline::bulb, "bulb", "glowVertex", "bulbFragment", Blend::over, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::flash, "flash", "glowVertex", "flashFragment", Blend::add, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::foliage, "foliage", "foliageVertex", "foliageFragment", Blend::over, RecordKind::foliage,
        { S::foliage, S::none } },
    { Pipeline::firefly, "firefly", "glowVertex", "fireflyFragment", Blend::over, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::glowOver, "glowOver", "glowVertex", "glowFragment", Blend::over, RecordKind::glow,
        { S::none, S::none } },
    { Pipeline::aurora, "aurora", "auroraVertex", "auroraFragment", Blend::over, RecordKind::none,
        { S::none, S::none } },
    { Pipeline::fog, "fog", "auroraVertex", "fogFragment", Blend::over, RecordKind::none,
        { S::none, S::none } },
    { Pipeline::sprite, "sprite", "spriteVertex", "spriteFragment", Blend::over, RecordKind::sprite,
        { S::picture, S::none } },
    { Pipeline::erase, "erase", "spriteVertex", "eraseFragment", Blend::off, RecordKind::sprite,
        { S::none, S::none } },
} };

// Rows in the enum's order, so that info() finds a pipeline by its value, and every row names shaders
// that exist.
constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < pipelineTable.size(); ++i) {
        // Swapping the fog and sprite rows, for instance, would make info(Pipeline::fog) return
        // the sprite's shaders; this comparison stops the build instead.
        if (static_cast<std::size_t>(pipelineTable[i].pipeline) != i)
            return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool hasFunction(const std::array<Function, N>& functions, std::string_view name)
{
    for (const Function& function : functions) {
        if (function.name == name)
            return true;
    }
    return false;
}

constexpr bool everyShaderExists()
{
    // Only the names are compared. Whether a vertex function's outputs fit the fragment function's
    // inputs shows when the program is linked.
    for (const PipelineInfo& row : pipelineTable) {
        if (!hasFunction(vertexFunctions, row.vertexFunction)
            || !hasFunction(fragmentFunctions, row.fragmentFunction))
            return false;
    }
    return true;
}

static_assert(rowsFollowTheEnum(), "the pipeline table's rows follow the Pipeline enum");
static_assert(everyShaderExists(), "every pipeline names a vertex and a fragment function of the tables");

constexpr int offsetOf(std::size_t offset)
{
    return static_cast<int>(offset);
}

// Indexed by RecordKind, so the rows must keep that enum's order. A row gives the record size,
// whether one record serves a whole shape, the number of attributes, and for each its location,
// float count and byte offset. Sizes and offsets follow the structs by themselves; locations and
// float counts must be matched by hand with the inputs of the vertex functions. Pile alone among
// the real records holds single vertices, hence its false.
const std::array<RecordLayout, 8> layouts { {
    { sizeof(SnowInstance), true, 4,
        { { { 0, 2, offsetOf(offsetof(SnowInstance, position)) },
            { 1, 1, offsetOf(offsetof(SnowInstance, size)) },
            { 2, 1, offsetOf(offsetof(SnowInstance, alpha)) },
            { 3, 2, offsetOf(offsetof(SnowInstance, streak)) } } } },
    { sizeof(PileVertex), false, 2,
        { { { 0, 4, offsetOf(offsetof(PileVertex, color)) },
            { 1, 2, offsetOf(offsetof(PileVertex, position)) } } } },
    { sizeof(BallInstance), true, 5,
        { { { 0, 2, offsetOf(offsetof(BallInstance, center)) },
            { 1, 2, offsetOf(offsetof(BallInstance, halfSize)) },
            { 2, 1, offsetOf(offsetof(BallInstance, spin)) },
            { 3, 1, offsetOf(offsetof(BallInstance, kind)) },
            { 4, 1, offsetOf(offsetof(BallInstance, alpha)) } } } },
    { sizeof(GlowInstance), true, 4,
        { { { 0, 2, offsetOf(offsetof(GlowInstance, center)) },
            { 1, 1, offsetOf(offsetof(GlowInstance, size)) },
            { 2, 1, offsetOf(offsetof(GlowInstance, white)) },
            { 3, 4, offsetOf(offsetof(GlowInstance, color)) } } } },
    { sizeof(TrailInstance), true, 4,
        { { { 0, 2, offsetOf(offsetof(TrailInstance, p0)) }, { 1, 2, offsetOf(offsetof(TrailInstance, p1)) },
            { 2, 4, offsetOf(offsetof(TrailInstance, color)) },
            { 3, 1, offsetOf(offsetof(TrailInstance, width)) } } } },
    { sizeof(FoliageInstance), true, 8,
        { { { 0, 2, offsetOf(offsetof(FoliageInstance, center)) },
            { 1, 2, offsetOf(offsetof(FoliageInstance, axisX)) },
            { 2, 2, offsetOf(offsetof(FoliageInstance, axisY)) },
            { 3, 2, offsetOf(offsetof(FoliageInstance, axisN)) },
            { 4, 4, offsetOf(offsetof(FoliageInstance, cell)) },
            { 5, 4, offsetOf(offsetof(FoliageInstance, light)) },
            { 6, 4, offsetOf(offsetof(FoliageInstance, view)) },
            { 7, 4, offsetOf(offsetof(FoliageInstance, look)) } } } },
    { sizeof(SpriteInstance), true, 5,
        { { { 0, 2, offsetOf(offsetof(SpriteInstance, col0)) },
            { 1, 2, offsetOf(offsetof(SpriteInstance, col1)) },
            { 2, 2, offsetOf(offsetof(SpriteInstance, origin)) },
            { 3, 2, offsetOf(offsetof(SpriteInstance, size)) },
            { 4, 4, offsetOf(offsetof(SpriteInstance, tint)) } } } },
    { 0, false, 0, {} },
} };
// Checks the number of rows, not their order, and relies on none being the enum's last value.
static_assert(std::tuple_size_v<decltype(layouts)> == static_cast<std::size_t>(RecordKind::none) + 1,
    "one record layout per RecordKind");

} // namespace

const std::array<PipelineInfo, pipelineCount>& pipelines()
{
    return pipelineTable;
}

// The value is used as an index without a range check; rowsFollowTheEnum() is what makes the row
// found the right one.
const PipelineInfo& info(Pipeline pipeline)
{
    return pipelineTable[static_cast<std::size_t>(pipeline)];
}

// RecordKind::none is a valid argument and gives the last row, with size 0 and no attributes.
const RecordLayout& layout(RecordKind records)
{
    return layouts[static_cast<std::size_t>(records)];
}

// Expects a name from vertexFunctions, normally a pipeline row's vertexFunction; a fragment
// function's name finds nothing here.
std::string vertexSource(std::string_view function)
{
    return sourceOf(vertexFunctions, function);
}

std::string fragmentSource(std::string_view function)
{
    return sourceOf(fragmentFunctions, function);
}

} // namespace kelvara::app::snow_shaders
