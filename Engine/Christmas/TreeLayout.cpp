/*
 * Turns a size, a seed and a choice of ornaments into the positions of a tree's decorations.
 * TreeShape supplies the outline, and LayoutBuilder fills the TreeLayout it is handed in one pass
 * of build(). Bulbs and garlands follow from the outline alone, while ornaments and snow spots
 * read one shared random stream, so each step's result depends on how many numbers the earlier
 * ones used. Heights are fractions t from the tip, turned into y by -(1 - t) * H_.
 */
#include "Engine/Christmas/TreeLayout.hpp"

#include "Engine/Core/EnumTable.hpp"
#include "Engine/Core/SplitMix64.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kelvara {

namespace {

// Rows must follow the values of ChristmasTree::Size, which index the table directly. branchesEnd
// and widestAt are fractions of the height, the rest lengths.
struct NominalOutline {
    double height, width, branchesEnd, widestHalf, widestAt, potHalfWidth;
};

// The painted silhouette, measured per size.
constexpr auto outlines = std::to_array<NominalOutline>({
    { 90, 71.73, 0.6485, 35.197911, 0.5594, 17.595369 },
    { 180, 130.986, 0.8286, 65.034549, 0.6975, 43.8672114 },
    { 270, 198.099, 0.8423, 98.4353931, 0.7109, 53.3876805 },
    { 400, 288.56, 0.8267, 143.99144, 0.7551, 94.878528 },
});
static_assert(outlines.size() == enumCount<ChristmasTree::Size::large>);

// The layout's own generator. Its start and its draw order are a saved format: changing either changes
// every saved tree's look.
class LayoutRandom {
public:
    // The seed is widened before the addition, so a large seed carries into the upper half instead
    // of wrapping at 32 bits.
    explicit LayoutRandom(std::uint32_t seed)
        : rng_(std::uint64_t { seed } + 0x9E3779B9ULL)
    {
    }
    double draw() { return rng_.unit(); }

private:
    SplitMix64 rng_;
};

class LayoutBuilder {
public:
    LayoutBuilder(
        ChristmasTree::Size size, std::uint32_t seed, ChristmasTree::Ornaments chosen, TreeLayout& layout)
        : shape_(size)
        , random_(seed)
        , layout_(layout)
        , chosen_(chosen)
    {
        H_ = shape_.height;
        k_ = H_ / 150;
        r_ = std::max(0.065 * H_, 4.5);
    }

    // The order matters: distance_ must be set before the first placeSpot, and the snow spots draw
    // last, so another choice of ornaments can move them too.
    void build()
    {
        addBulbs();
        addGarlands();
        distance_ = 1.05 * r_;
        const std::array<Kind, 6> kinds = spotKinds();
        // A first round of one of each chosen kind, then each kind's own run.
        for (const Kind& kind : kinds)
            if (chosen_.contains(kind.option))
                placeSpot(*kind.spots, 0, kind.variants);
        // At height 90, k_ is 0.6 and 12 * 0.6 rounds to 7 baubles. The first round placed item 0,
        // so the loop tries the other six.
        const long baubles = std::max(3L, std::lround(12 * k_));
        if (chosen_.contains(ChristmasTree::Ornaments::baubles))
            for (long j = 1; j < baubles; ++j)
                placeSpot(layout_.baubles, j, 3);
        placeSmallKinds(kinds);
        addSnowSpots();
        layout_.tip = { 0, -H_ };
        layout_.topperHeight = std::max(0.16 * H_, 10.0);
        layout_.ornamentHeight = r_;
    }

private:
    // The branches' half width at the height of an own-frame y; none above the tip.
    double halfWidthAtY(double y) const
    {
        const double fraction = y / H_ + 1;
        if (fraction < 0)
            return 0;
        return shape_.halfWidth(std::min(fraction, shape_.branchesEnd));
    }

    // The sine lowers the middle of each string by 0.9 * r_, and the second term tilts it so that
    // the right end hangs 0.8 * r_ below the left.
    void addBulbs()
    {
        const double spacing = std::max(1.3 * r_, 6.0);
        const long rows = std::max(2L, std::lround(4 * k_));
        for (long u = 0; u < rows; ++u) {
            const double t
                = (static_cast<double>(u) + 0.75) / (static_cast<double>(rows) + 0.4) * shape_.branchesEnd;
            const double h = 0.8 * shape_.halfWidth(t);
            const long n = std::max(3L, std::lround(2 * h / spacing));
            for (long i = 0; i <= n; ++i) {
                const double f = static_cast<double>(i) / static_cast<double>(n);
                const double y
                    = 0.9 * r_ * std::sin(f * std::numbers::pi) + 0.8 * r_ * (f - 0.5) - (1 - t) * H_;
                // Sag and tilt move a bulb off its row's height, so x is limited by the outline at
                // the bulb's own y; a raised left end could otherwise stick out where the tree is
                // narrower.
                const double w = 0.92 * halfWidthAtY(y);
                const double x = std::clamp(2 * h * f - h, -w, w);
                layout_.bulbs.push_back({ x, y, static_cast<int>((i + u) % 4) });
            }
        }
    }

    void addGarlands()
    {
        const long rows = std::max(1L, std::lround(3 * k_));
        for (long u = 0; u < rows; ++u) {
            const double t
                = (static_cast<double>(u) + 0.5) / static_cast<double>(rows) * shape_.branchesEnd * 0.95
                + 0.05;
            const double h = 0.86 * shape_.halfWidth(t);
            TreeLayout::Garland garland;
            for (int i = 0; i < TreeLayout::garlandPoints; ++i) {
                // Eight steps span the nine points, so f ends at exactly 1; a change of
                // garlandPoints needs a new divisor here. The tilt runs against that of the bulbs.
                const double f = i / 8.0;
                garland[static_cast<std::size_t>(i)] = { 2 * h * f - h,
                    1.1 * r_ * std::sin(f * std::numbers::pi) - (1 - t) * H_ - (f - 0.5) * r_ };
            }
            layout_.garlands.push_back(garland);
        }
    }

    struct Kind {
        ChristmasTree::Ornaments option;
        std::vector<TreeLayout::Spot>* spots;
        long count;
        int variants;
    };
    // Baubles must stay first, since placeSmallKinds skips index 0. The order of the others
    // decides which draws first, so reordering them moves ornaments on saved trees.
    std::array<Kind, 6> spotKinds()
    {
        const long few = std::max(1L, std::lround(4 * k_));
        const long stars = std::max(1L, std::lround(5 * k_));
        using O = ChristmasTree::Ornaments;
        return { {
            { O::baubles, &layout_.baubles, std::max(3L, std::lround(12 * k_)), 3 },
            { O::candyCanes, &layout_.candyCanes, few, 1 },
            { O::bells, &layout_.bells, few, 1 },
            { O::gingerbread, &layout_.gingerbread, few, 1 },
            { O::bows, &layout_.bows, few, 1 },
            { O::stars, &layout_.stars, stars, 1 },
        } };
    }

    // The baubles leave room for about as many ornaments again, fewer than the smaller kinds ask for
    // together: they take turns, one item each.
    void placeSmallKinds(const std::array<Kind, 6>& kinds)
    {
        long longest = 0;
        for (std::size_t i = 1; i < kinds.size(); ++i)
            longest = std::max(longest, kinds[i].count);
        // A finished or unchosen kind passes its turn without drawing. At height 90 the stars
        // count 3 and the other kinds 2, so with all chosen, j = 1 serves five kinds and j = 2
        // only the stars.
        for (long j = 1; j < longest; ++j) {
            for (std::size_t i = 1; i < kinds.size(); ++i) {
                if (j < kinds[i].count && chosen_.contains(kinds[i].option))
                    placeSpot(*kinds[i].spots, j, kinds[i].variants);
            }
        }
    }

    // Ornaments across all kinds keep the distance from each other; the upper fifth of the branches stays
    // bare. An item that finds no place in 40 tries is skipped, keeping the variants tied to item indexes.
    void placeSpot(std::vector<TreeLayout::Spot>& spots, long j, int variants)
    {
        // Each try uses up two numbers even when its place is rejected, which shifts everything
        // drawn afterwards.
        for (int attempt = 0; attempt < 40; ++attempt) {
            const double u1 = random_.draw();
            const double u2 = random_.draw();
            const double t = (0.77 * u1 + 0.2) * shape_.branchesEnd;
            const double h = 0.78 * shape_.halfWidth(t);
            const double x = 2 * h * u2 - h;
            const double y = -(1 - t) * H_;
            const bool crowded = std::any_of(occupied_.begin(), occupied_.end(),
                [&](const Vec2& p) { return std::hypot(p.x - x, p.y - y) < distance_; });
            if (crowded)
                continue;
            occupied_.push_back({ x, y });
            // The item index, not the list's length, picks the variant: bauble 4 gets variant 1
            // even if bauble 3 was skipped.
            spots.push_back({ x, y, static_cast<int>(j % variants) });
            return;
        }
    }

    void addSnowSpots()
    {
        const long rows = std::max(3L, std::lround(7 * k_));
        const double spacing = std::max(0.08 * H_, 7.0);
        for (long u = 0; u < rows; ++u) {
            const double t = (static_cast<double>(u) + 0.6) / static_cast<double>(rows) * shape_.branchesEnd;
            const double h = shape_.halfWidth(t);
            const long n = std::max(1L, std::lround(2 * h / spacing));
            for (long i = 0; i < n; ++i) {
                // Separate statements fix which number goes to y and which to x; as arguments of
                // one call their order would be unspecified.
                const double u1 = random_.draw();
                const double u2 = random_.draw();
                const double y = 3 * u1 - 1.5 - (1 - t) * H_;
                const double w = 0.95 * halfWidthAtY(y);
                // Centres n equal cells across 90 % of the width: one patch sits at 0, two sit at
                // -0.45 * h and 0.45 * h, before the random shift.
                const double spread
                    = (static_cast<double>(i) + 0.5) / static_cast<double>(n) * 1.8 * h - 0.9 * h;
                const double x = std::clamp(spread + (4 * u2 - 2), -w, w);
                layout_.snowSpots.push_back({ x, y, static_cast<int>(i % 3) });
            }
        }
    }

    TreeShape shape_;
    LayoutRandom random_;
    TreeLayout& layout_;
    double H_ = 0;
    double k_ = 0;
    double r_ = 0;
    double distance_ = 0; // between any two ornaments
    std::vector<Vec2> occupied_;
    ChristmasTree::Ornaments chosen_;
};

} // namespace

TreeShape::TreeShape(ChristmasTree::Size size)
{
    const NominalOutline& o = outlines[static_cast<std::size_t>(size)];
    height = o.height;
    width = o.width;
    branchesEnd = o.branchesEnd;
    widestHalf = o.widestHalf;
    widestAt = o.widestAt;
    potHalfWidth = o.potHalfWidth;
}

// Only lengths are scaled; branchesEnd and widestAt are fractions and hold at any height. If a
// height of 200 takes the 180 outline, the width of 130.986 becomes about 145.54.
TreeShape::TreeShape(double treeHeight)
    : TreeShape(ChristmasTree::sizeFor(treeHeight))
{
    const double factor = treeHeight / height;
    height = treeHeight;
    width *= factor;
    widestHalf *= factor;
    potHalfWidth *= factor;
}

double TreeShape::halfWidth(double fraction) const
{
    if (fraction <= 0)
        return 0;
    if (fraction <= widestAt)
        return widestHalf * std::pow(fraction / widestAt, 0.9);
    // In the 180 outline, fraction 0.76305 lies halfway between widest point and branches' end, so
    // 65.03 shrinks to about 53.65. The floor of 0.01 prevents a division by zero should the two
    // fractions coincide.
    const double narrowing = std::min((fraction - widestAt) / std::max(branchesEnd - widestAt, 0.01), 1.0);
    return widestHalf * (1 - 0.35 * narrowing);
}

TreeLayout::TreeLayout(ChristmasTree::Size size, std::uint32_t seed, ChristmasTree::Ornaments chosen)
{
    LayoutBuilder(size, seed, chosen, *this).build();
}

TreeLayout::TreeLayout(const ChristmasTree& tree)
    : TreeLayout(tree.size(), tree.seed, tree.ornaments)
{
}

} // namespace kelvara
