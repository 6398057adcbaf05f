#pragma once

#include "Engine/Core/Affine.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The animation channels that turn rig parts; a channel's slot in a value buffer is its position
// here. Every value is an angle in degrees added to the bound part's angle; `bob` also lifts the whole
// character by its value in rig pixels.
enum class MotionChannel {
    body,
    head,
    tail1,
    tail2,
    tail3,
    frontNearUpper,
    frontNearLower,
    frontFarUpper,
    frontFarLower,
    backNearUpper,
    backNearLower,
    backFarUpper,
    backFarLower,
    bob,
};

namespace MotionChannels {
inline constexpr int count = 14;
inline constexpr int index(MotionChannel channel)
{
    return static_cast<int>(channel);
}
const std::array<MotionChannel, count>& allCases();
const char* toString(MotionChannel channel);
std::optional<MotionChannel> fromString(std::string_view text);
} // namespace MotionChannels

// A cut-out character: pictures ("parts") hung on one another and turned by channels, plus whole-body
// pictures ("poses"). Lengths are rig pixels: picture space, origin top-left, y down. Pairs are JSON
// arrays of which the first two numbers are used.
struct RigDefinition {
    struct Part {
        std::string name;
        std::string image; // picture name, without extension
        std::vector<double> size; // [width, height] as drawn
        std::vector<double> anchor; // pivot from the picture's top-left corner
        std::vector<double> at; // where the pivot sits in the assembled character
        double scale = 1;
        double angle = 0; // degrees, relative to the parent, clockwise on screen
        int z = 0; // lower layers are drawn first; ties keep document order
        double shade = 1; // multiplier of the picture's red, green and blue
        std::optional<std::string> parent;
        std::optional<MotionChannel> motion;

        bool operator==(const Part&) const = default;
    };

    struct Pose {
        std::string name;
        std::string image;
        std::vector<double> size;
        std::vector<double> anchor; // the picture's ground point
        double scale = 1;

        // The pose picture's pixels to points, its anchor at the character's origin.
        Affine transform(double pixelsPerPoint) const;

        bool operator==(const Pose&) const = default;
    };

    std::vector<double> ground; // the rig-space point that stands on the ground
    double rigPixelsPerPoint = 1;
    std::vector<Part> parts;
    std::vector<Pose> poses;

    bool operator==(const RigDefinition&) const = default;
};

struct RigDecoding {
    std::optional<RigDefinition> definition;
    std::string error; // what made the document unusable; empty on success
};

namespace RigDocument {

// Decodes a whole document or nothing. Missing required keys, wrong types, a fractional `z`, an
// unknown motion, a pair of fewer than two numbers, a non-positive or non-finite scale of rig pixels
// and two parts of one name all refuse the document.
RigDecoding decode(std::string_view json);

// Writes every key except an absent `parent` or `motion`; `poses` also when empty.
std::string encode(const RigDefinition& definition);

// Why a definition cannot be built into a rig, or none when it can.
std::optional<std::string> structuralProblem(const RigDefinition& definition);

} // namespace RigDocument
} // namespace kelvara
