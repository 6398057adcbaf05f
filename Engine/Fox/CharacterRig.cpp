/*
 * Poses a tree of picture parts from motion channels. build() refuses a definition with a
 * structural problem; the constructor then sorts the parts for drawing, links them to their
 * parents and expresses each position and scale relative to the parent. solve() reuses that data
 * for each pose, walking order_ so that parents come first, and overwrites transforms_. The
 * per-part arrays share one index, the place in drawing order.
 */
#include "Engine/Fox/CharacterRig.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace kelvara {
namespace {

// Turns and scales a picture about its pivot and puts the pivot at (x, y).
Affine placement(double scale, double degrees, double anchorX, double anchorY, double x, double y)
{
    const double theta = degrees * std::numbers::pi / 180;
    const double a = scale * std::cos(theta);
    const double b = scale * std::sin(theta);
    const double c = -scale * std::sin(theta);
    const double d = scale * std::cos(theta);
    // The offset is chosen so that the anchor lands on (x, y). With scale 2, no turn, anchor (3,
    // 4) and target (10, 10) it is (4, 2), and 2 × 3 + 4 = 10.
    return { a, b, c, d, x - (a * anchorX + c * anchorY), y - (b * anchorX + d * anchorY) };
}

} // namespace

std::optional<CharacterRig> CharacterRig::build(RigDefinition definition)
{
    if (RigDocument::structuralProblem(definition))
        return std::nullopt;
    return CharacterRig(std::move(definition));
}

CharacterRig::CharacterRig(RigDefinition definition)
    : definition_(std::move(definition))
{
    const std::size_t n = definition_.parts.size();
    std::vector<std::size_t> byDrawing(n);
    std::iota(byDrawing.begin(), byDrawing.end(), std::size_t { 0 });
    // A stable sort keeps parts of equal z in document order.
    std::stable_sort(byDrawing.begin(), byDrawing.end(), [&](std::size_t left, std::size_t right) {
        return definition_.parts[left].z < definition_.parts[right].z;
    });
    parts_.reserve(n);
    for (std::size_t documentIndex : byDrawing)
        parts_.push_back(definition_.parts[documentIndex]);

    std::map<std::string, int> indexByName;
    // emplace keeps the first entry, so for a repeated name the part drawn first would be the
    // parent.
    for (std::size_t i = 0; i < n; ++i)
        indexByName.emplace(parts_[i].name, static_cast<int>(i));
    // -1 marks a root; a parent name that is not found leaves it in place.
    parentIndex_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!parts_[i].parent)
            continue;
        if (const auto found = indexByName.find(*parts_[i].parent); found != indexByName.end())
            parentIndex_[i] = found->second;
    }

    std::vector<bool> placed(n, false);
    order_.reserve(n);
    // Each pass places the parts whose parent is already placed. If part 0 hangs from part 1, the
    // first pass places 1 and the second 0, giving the order 1, 0.
    while (order_.size() < n) {
        bool placedAny = false;
        for (std::size_t i = 0; i < n; ++i) {
            const int parent = parentIndex_[i];
            if (placed[i] || (parent >= 0 && !placed[static_cast<std::size_t>(parent)]))
                continue;
            placed[i] = true;
            order_.push_back(static_cast<int>(i));
            placedAny = true;
        }
        if (placedAny)
            continue;
        // Only a cycle of parents gets here.
        for (std::size_t i = 0; i < n; ++i) {
            if (!placed[i]) {
                placed[i] = true;
                order_.push_back(static_cast<int>(i));
            }
        }
    }

    std::vector<Affine> rest(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RigDefinition::Part& part = parts_[i];
        rest[i] = placement(part.scale, part.angle, part.anchor[0], part.anchor[1], part.at[0], part.at[1]);
    }
    localAt_.resize(n);
    localScale_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RigDefinition::Part& part = parts_[i];
        const int parent = parentIndex_[i];
        if (parent < 0) {
            localAt_[i] = { part.at[0], part.at[1] };
            localScale_[i] = part.scale;
            continue;
        }
        const auto p = static_cast<std::size_t>(parent);
        // The document gives positions in one shared space, so the parent's rest placement is
        // undone. With a parent at (10, 0), scale 2 and a zero anchor and angle, a child at (14,
        // 0) gets (2, 0).
        localAt_[i] = rest[p].inverted().apply(part.at[0], part.at[1]);
        // solve() multiplies the parent's scale back in, so it is divided out here.
        localScale_[i] = part.scale / parts_[p].scale;
    }
    transforms_.assign(n, Affine::identity());
}

void CharacterRig::solve(std::span<const double> channels)
{
    const auto channel = [&](MotionChannel which) {
        const auto slot = static_cast<std::size_t>(MotionChannels::index(which));
        // A channel beyond the end of the span reads as 0, adding no motion.
        return slot < channels.size() ? channels[slot] : 0.0;
    };
    const double k = 1 / definition_.rigPixelsPerPoint;
    const double groundX = definition_.ground[0];
    const double groundY = definition_.ground[1];
    const double bob = channel(MotionChannel::bob);
    // Maps rig pixels to points with the ground point at the origin; a positive bob lifts the
    // figure. At 2 pixels per point, bob 4 puts the ground point at y = -2.
    const Affine base { k, 0, 0, k, -k * groundX, -k * (groundY + bob) };

    for (int index : order_) {
        const auto i = static_cast<std::size_t>(index);
        const RigDefinition::Part& part = parts_[i];
        const double degrees = part.angle + (part.motion ? channel(*part.motion) : 0.0);
        const Affine local = placement(
            localScale_[i], degrees, part.anchor[0], part.anchor[1], localAt_[i].x, localAt_[i].y);
        const int parent = parentIndex_[i];
        // Reads the parent's transform from this same pass, which is why order_ puts parents
        // first.
        transforms_[i]
            = local.concatenating(parent < 0 ? base : transforms_[static_cast<std::size_t>(parent)]);
    }
}

} // namespace kelvara
