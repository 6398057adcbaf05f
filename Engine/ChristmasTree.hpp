#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// A Christmas tree. Declared with the fields the snowball step's tree sweep reads; decorations, knocks and
// the outline come with the trees.
struct ChristmasTree {
    enum class State : int { standing, held, falling };

    std::uint32_t id = 0;
    double height = 0;
    double x = 0; // base point
    double y = 0;
    State state = State::standing;
    bool hidden = false;
    std::optional<std::uint32_t> surfaceID; // ground, Dock or a window id; none while carried
    bool behindDock = false;
};

// The world holds these only by presence so far.
struct FallingStar {
    double x = 0;
    double y = 0;
};

struct TreeSplash {
    double x = 0;
    double y = 0;
    double age = 0;
};

struct TreeCascade {
    std::uint32_t treeID = 0;
    double age = 0;
};

struct FallingBauble {
    double x = 0;
    double y = 0;
    double vy = 0;
};

// The stored form of a tree; its keys and values come with the trees.
struct SavedTree {
    double x = 0;
};

} // namespace kelvara
