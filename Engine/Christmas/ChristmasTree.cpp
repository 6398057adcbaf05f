/*
 * Works out a tree's derived values: its size from the height, its swing after a shake or a
 * snowball hit, its hit test and the look of a splash stuck on it. The methods read the fields and
 * change nothing; clocks such as swayTime, knockAge and age must be advanced elsewhere. It also
 * turns sizes and toppers into names and back.
 */
#include "Engine/Christmas/ChristmasTree.hpp"

#include "Engine/Christmas/TreeLayout.hpp"
#include "Engine/Core/EnumTable.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

// Defined outside the struct because Ornaments is still incomplete within its own body. The values
// are single bits, so sets combine by OR.
const ChristmasTree::Ornaments ChristmasTree::Ornaments::baubles(1);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::lights(2);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::tinsel(4);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::candyCanes(8);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::bells(16);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::gingerbread(32);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::bows(64);
const ChristmasTree::Ornaments ChristmasTree::Ornaments::stars(128);
const std::array<ChristmasTree::Ornaments, 8> ChristmasTree::Ornaments::all { Ornaments(1), Ornaments(2),
    Ornaments(4), Ornaments(8), Ornaments(16), Ornaments(32), Ornaments(64), Ornaments(128) };

const ChristmasTree::Ornaments ChristmasTree::addedOrnaments(3);

namespace {

// A name's position is its enumerator's value, for toString and fromName alike. The checks below
// compare lengths, not the order of these words.
constexpr std::array sizeNames { "bonsai", "small", "medium", "large" };
constexpr std::array topperNames { "star", "snowflake", "bow", "bell", "heart", "spire" };
static_assert(sizeNames.size() == enumCount<ChristmasTree::Size::large>);
static_assert(topperNames.size() == enumCount<ChristmasTree::Topper::spire>);
static_assert(inEnumOrder(ChristmasTree::allSizes) && ChristmasTree::allSizes.size() == sizeNames.size());
static_assert(
    inEnumOrder(ChristmasTree::allToppers) && ChristmasTree::allToppers.size() == topperNames.size());

template <typename Enum, std::size_t count>
std::optional<Enum> fromName(const std::array<const char*, count>& names, std::string_view name)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (name == names[i])
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

} // namespace

// The limits lie midway between neighbouring nominal heights: 135 between 90 and 180, 225 between
// 180 and 270, 335 between 270 and 400. A height on a limit belongs to the larger size.
ChristmasTree::Size ChristmasTree::sizeFor(double treeHeight)
{
    if (treeHeight < 135)
        return Size::bonsai;
    if (treeHeight < 225)
        return Size::small;
    if (treeHeight < 335)
        return Size::medium;
    return Size::large;
}

double ChristmasTree::nominalHeight(Size treeSize)
{
    switch (treeSize) {
    case Size::bonsai:
        return 90;
    case Size::small:
        return 180;
    case Size::medium:
        return 270;
    case Size::large:
        return 400;
    }
    return 270;
}

double ChristmasTree::clampHeight(double treeHeight)
{
    // std::clamp would hand NaN back unchanged.
    if (std::isnan(treeHeight))
        return minHeight;
    return std::clamp(treeHeight, minHeight, maxHeight);
}

TreeShape ChristmasTree::shape() const
{
    return TreeShape(height);
}

// A damped swing of 1.6 Hz. Strength 0.1 gives about 0.071 at the first peak of the sine, 0.156 s
// in.
double ChristmasTree::swayAngle() const
{
    if (!(swayStrength > 0.0005))
        return 0;
    return swayStrength * std::exp(-2.2 * swayTime) * std::sin(2 * std::numbers::pi * 1.6 * swayTime);
}

double ChristmasTree::knockOffset(double pointX, double pointY) const
{
    // The initial knockAge is infinite, and the sine of infinity is NaN, so this test must come
    // first. By 4 s the shake has faded to under 3 percent.
    if (!(knockAge < 4) || !(knockStrength > 0))
        return 0;
    const double d = std::hypot(pointX - knockX, pointY - knockY);
    return 26 * knockStrength * std::max(0.0, 1 - d / 130) * std::exp(-knockAge / 1.1)
        * std::sin(2 * std::numbers::pi * 1.7 * knockAge);
}

double ChristmasTree::knockTilt() const
{
    if (!(knockAge < 4) || !(knockStrength > 0))
        return 0;
    // knockY is negative upward, so the sum is the hit's distance from the tip. On a medium tree a
    // hit at -190 is 80 points away and gives 0.5; far hits keep 0.3.
    const double nearTip = std::max(0.3, 1 - std::fabs(nominalHeight(size()) + knockY) / 160);
    return 14 * knockStrength * nearTip * std::exp(-knockAge / 0.9)
        * std::sin(2 * std::numbers::pi * 2.1 * knockAge);
}

bool ChristmasTree::contains(double pointX, double pointY) const
{
    // t runs from 0 at the foot to 1 at the tip, and f the other way. Near the tip the half width
    // is held at 6, and the final 3 points of margin make it 9.
    const double t = (y - pointY) / height;
    if (!(t >= 0 && t <= 1))
        return false;
    const double f = 1 - t;
    const TreeShape nominal(size());
    const double treeScale = scale();
    double half = 6;
    if (f > nominal.branchesEnd)
        half = nominal.potHalfWidth * treeScale;
    else if (f > 0)
        half = std::max(6.0, treeScale * nominal.halfWidth(f));
    return std::fabs(pointX - x) <= half + 3;
}

double TreeSplash::currentY() const
{
    // The power below 1 makes the slide quick at first: a quarter of the life covers about 38
    // percent of the way.
    return y + slide * std::pow(std::min(age / lifetime, 1.0), 0.7);
}

double TreeSplash::opacity() const
{
    if (age < 2.5)
        return 1;
    return std::max((lifetime - age) / 1.5, 0.0);
}

const char* toString(ChristmasTree::Size size)
{
    // A negative value turns into a huge index and so also gives the empty name.
    const auto index = static_cast<std::size_t>(size);
    return index < sizeNames.size() ? sizeNames[index] : "";
}

const char* toString(ChristmasTree::Topper topper)
{
    const auto index = static_cast<std::size_t>(topper);
    return index < topperNames.size() ? topperNames[index] : "";
}

std::optional<ChristmasTree::Size> treeSizeFromString(std::string_view name)
{
    return fromName<ChristmasTree::Size>(sizeNames, name);
}

std::optional<ChristmasTree::Topper> treeTopperFromString(std::string_view name)
{
    return fromName<ChristmasTree::Topper>(topperNames, name);
}

} // namespace kelvara
