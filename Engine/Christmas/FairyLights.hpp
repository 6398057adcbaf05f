#pragma once

#include "Engine/Core/Vec2.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelvara {

class Pile;
class Simulation;

// One bulb as handed to the drawer: centre in points (y down), colour and brightness 0...1.
struct FairyBulb {
    double x = 0;
    double y = 0;
    std::array<float, 3> color {};
    float brightness = 0;
};

// Strings of fairy lights along the tops of windows and the Dock, laid out afresh every frame from the
// world's piles and light edges. A bulb's colour and rhythm follow its window and its place from the
// window's origin, so bulbs keep their places and colours while windows move or are partly covered.
namespace FairyLights {

inline constexpr double bulbSpacing = 28; // the first bulb 14 pt from the window's origin
inline constexpr double hookSpacing = 84;
inline constexpr double sag = 4; // at the middle between two hooks
inline constexpr double wireDrop = 1.5; // below the edge line
inline constexpr double bulbDrop = 3.5; // below the wire
inline constexpr double wireSegment = 7;
inline constexpr double endGap = 4; // bulbs keep this far from the ends of a span
inline constexpr float steadyBrightness = 0.85f;

// Red, green, blue, amber, pink, white.
inline constexpr std::array<std::array<float, 3>, 6> palette { {
    { 1.0f, 0.22f, 0.18f },
    { 0.25f, 1.0f, 0.35f },
    { 0.3f, 0.55f, 1.0f },
    { 1.0f, 0.72f, 0.2f },
    { 1.0f, 0.4f, 0.75f },
    { 0.9f, 0.95f, 1.0f },
} };

// A non-owning callable reference, so laying out the lights never allocates.
template <typename Signature> class Callback;
template <typename... Args> class Callback<void(Args...)> {
public:
    template <typename Body>
    requires(!std::is_same_v<std::remove_cvref_t<Body>, Callback>)
        Callback(Body&& body) // implicit, so a lambda can be passed straight in; it must outlive the call
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(body))))
        , call_([](void* object, Args... args) {
            (*static_cast<std::remove_reference_t<Body>*>(object))(std::forward<Args>(args)...);
        })
    {
    }
    void operator()(Args... args) const { call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    void (*call_)(void*, Args...);
};

using WireCallback = Callback<void(Vec2 from, Vec2 to)>;
using BulbCallback = Callback<void(const FairyBulb& bulb)>;

// The wire's y on a pile at x: the window's top edge (dropping along rounded corners), 1.5 pt below it,
// sagging up to 4 pt between hooks.
double wireY(const Pile& pile, double x);
// Mixes a window id and a bulb index into the bulb's colour and rhythm.
std::uint32_t bulbHash(std::uint32_t windowID, std::uint32_t bulbIndex);
// A bulb's brightness at time t: a slow glow within 0.44...1 and a short blink every 6 to 12 s.
float twinkle(std::uint32_t hash, double time);
// Every wire segment and bulb of the world's visible piles (but the ground) and light edges.
// steady: every bulb at 0.85, nothing twinkles.
void layBulbs(const Simulation& world, bool steady, WireCallback wire, BulbCallback bulb, double time);

} // namespace FairyLights

} // namespace kelvara
