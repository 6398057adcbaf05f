#pragma once

namespace kelvara {

// The one point and 2-vector: points, points per second, rig pixels or card points, as its user says.
struct Vec2 {
    double x = 0;
    double y = 0;

    bool operator==(const Vec2&) const = default;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b)
{
    return { a.x + b.x, a.y + b.y };
}
constexpr Vec2 operator-(Vec2 a, Vec2 b)
{
    return { a.x - b.x, a.y - b.y };
}
constexpr Vec2 operator*(Vec2 a, double k)
{
    return { a.x * k, a.y * k };
}

} // namespace kelvara
