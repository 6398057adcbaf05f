#pragma once

#include "Engine/Core/Affine.hpp"
#include "Engine/Fox/RigDefinition.hpp"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kelvara {

// A bone hierarchy built once from a rig definition and posed every frame from a buffer of channel
// values. Solved transforms map each part's picture pixels to points relative to the character's
// ground point (x right, y down); the caller adds the placement on screen.
class CharacterRig {
public:
    // None when the definition breaks the structural rules (pairs of two numbers, unique names,
    // a positive scale of rig pixels); such a definition leaves the character without art.
    static std::optional<CharacterRig> build(RigDefinition definition);

    // Fills `transforms` from channel values (degrees; rig pixels for `bob`) indexed by channel slot;
    // slots beyond the buffer read as 0. Allocates nothing.
    void solve(std::span<const double> channels);

    const RigDefinition& definition() const { return definition_; }
    // Parts in drawing order: ascending z, equal z in document order. Every per-part array shares
    // this order.
    const std::vector<RigDefinition::Part>& parts() const { return parts_; }
    const std::vector<int>& parentIndex() const { return parentIndex_; }
    const std::vector<Vec2>& localAt() const { return localAt_; }
    const std::vector<double>& localScale() const { return localScale_; }
    // Parents before their children; parts caught in a cycle of parents come last, in index order.
    const std::vector<int>& order() const { return order_; }
    // The last solved transform per part; identities until the first solve.
    const std::vector<Affine>& transforms() const { return transforms_; }

private:
    explicit CharacterRig(RigDefinition definition);

    RigDefinition definition_;
    std::vector<RigDefinition::Part> parts_;
    std::vector<int> parentIndex_;
    std::vector<Vec2> localAt_;
    std::vector<double> localScale_;
    std::vector<int> order_;
    std::vector<Affine> transforms_;
};

} // namespace kelvara
