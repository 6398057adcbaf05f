/*
 * Finds which pile and column a falling thing lands on, and looks piles up by id. A landing box
 * first rules out piles far from the movement, then the column's actual snow top decides. The
 * results are plain pointers into the world's piles, so they must not outlive them.
 */
#include "Engine/World/PileView.hpp"

#include <algorithm>
#include <limits>

namespace kelvara {

std::optional<PileHit> PileView::pileAt(double x, double y, double prevY) const
{
    if (hitBoxes.empty())
        return std::nullopt;

    std::optional<PileHit> best;
    double bestTop = std::numeric_limits<double>::infinity();
    for (const PileHitBox& box : hitBoxes) {
        if (!(box.minX <= x && x < box.maxX && y >= box.edgeY - reach
                && prevY <= box.edgeY + cornerRadius + 1))
            continue;
        if (box.index < 0 || static_cast<std::size_t>(box.index) >= visible.size())
            continue;
        Pile& candidate = *visible[static_cast<std::size_t>(box.index)];
        auto c = candidate.column(x);
        if (!c)
            continue;
        if (!candidate.isInSpans(x)) {
            // A flake striking the ground where the Dock stands goes to the ground just beyond the Dock.
            if (&candidate != ground || !dock || !candidate.hasSpans())
                continue;
            if (!(dock->x <= x && x < dock->x + dock->width))
                continue;
            // With the Dock at 400 and 600 wide, x = 650 aims at 396 and x = 700 at 1004. The snow
            // top tested below is then the one at the aimed column, not at x.
            const double aim = x < dock->x + dock->width / 2 ? dock->x - 4 : dock->x + dock->width + 4;
            const auto span = std::find_if(candidate.spans.begin(), candidate.spans.end(),
                [aim](const Span& s) { return s.contains(aim); });
            if (span == candidate.spans.end())
                continue;
            c = candidate.column(aim);
            if (!c)
                continue;
        }
        const double top = candidate.columnTopY(*c);
        // The one point of slack still catches a thing that began just under the top. The smallest
        // y is the highest top, and on a tie the earlier box wins.
        if (prevY <= top + 1 && y >= top && top < bestTop) {
            best = PileHit { &candidate, *c };
            bestTop = top;
        }
    }
    return best;
}

Pile* PileView::pile(std::uint32_t id) const
{
    if (id == groundWindowID)
        return ground;
    if (!byID)
        return nullptr;
    const auto found = byID->find(id);
    return found == byID->end() ? nullptr : found->second.get();
}

} // namespace kelvara
