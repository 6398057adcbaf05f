#pragma once

#include "Engine/Core/Vec2.hpp"

namespace kelvara {

// A 2-D affine transform: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty). Angles turn clockwise on
// screen because y grows downward.
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static Affine identity() { return {}; }
    static Affine rotation(double degrees);
    static Affine scale(double x, double y) { return { x, 0, 0, y, 0, 0 }; }
    static Affine translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }

    // This transform first, then `other`.
    Affine concatenating(const Affine& other) const;
    Vec2 apply(double x, double y) const { return { a * x + c * y + tx, b * x + d * y + ty }; }
    // The identity when the transform is (nearly) singular.
    Affine inverted() const;

    bool operator==(const Affine&) const = default;
};

} // namespace kelvara
