/*
 * Keeps the snow on one surface as a row of column heights above a base line and answers where its
 * top lies. The heights sit in the shared PileSnow, so a change made through one pile shows in
 * each pile holding the same snow. relayout sets the origin and columns that the position queries
 * rely on; when a window is resized, it hands the columns cut off to releaseColumns, which turns
 * them into snow waiting to drop. Between layouts, deposit raises columns and relax evens them out
 * without changing the total.
 */
#include "Engine/World/Pile.hpp"

#include "Engine/Core/NumericGuards.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace kelvara {

// With radius 18, a point 6 in from a side gives g = 12 and a base 18 - sqrt(324 - 144), about
// 4.6, below edgeY. Beyond the side g stays at the radius, which keeps the root from going
// negative.
double PileGeometry::baseY(double x) const
{
    const double d = std::min(windowMaxX - x, x - windowMinX);
    const double r = cornerRadius;
    if (r > d) {
        const double g = r - std::max(d, 0.0);
        return edgeY + r - std::sqrt(r * r - g * g);
    }
    return edgeY;
}

Pile::Pile(std::uint32_t windowID_, std::shared_ptr<PileSnow> snow_)
    : windowID(windowID_)
    , snow(std::move(snow_))
{
    assert(snow && "a pile needs its snow");
    released.reserve(maxReleased);
    spans.reserve(8);
    glints.reserve(maxGlints);
    settled.reserve(maxSettledFlakes);
}

std::optional<int> Pile::column(double x) const
{
    return floorIndex((x - originX) / columnWidth, columnCount());
}

bool Pile::isInSpans(double x) const
{
    for (const Span& s : spans) {
        if (s.contains(x))
            return true;
    }
    return false;
}

// Looks at the last span alone, so spans must run from left to right; ending half a point short
// still counts.
bool Pile::rightEndVisible() const
{
    return !spans.empty() && spans.back().maxX >= originX + innerWidth - 0.5;
}

double Pile::columnTopY(int i) const
{
    return baseY(columnX(i)) - heights()[static_cast<std::size_t>(i)];
}

double Pile::totalSnow() const
{
    double total = 0;
    for (const double h : heights())
        total += h;
    return total;
}

double Pile::speed() const
{
    return std::sqrt(vx * vx + vy * vy);
}

std::optional<double> Pile::surfaceY(double x) const
{
    // The negated test also turns away a NaN x. The last column can reach past innerWidth: 30
    // points need 8 columns, 32 points wide, so x = 31 has a column but no surface.
    if (!(x >= originX) || x >= originX + innerWidth)
        return std::nullopt;
    const auto c = floorIndex((x - originX) * 0.25, columnCount());
    if (!c || !isInSpans(x))
        return std::nullopt;
    return baseY(x) - heights()[static_cast<std::size_t>(*c)];
}

void Pile::deposit(int c, double amount, double limit)
{
    const int count = columnCount();
    if (c < 0 || c >= count || !(limit > 0))
        return;
    auto& h = heights();
    const auto grow = [&](int i, double share) {
        auto& v = h[static_cast<std::size_t>(i)];
        // With limit 18, a column at 17 gaining 3 stops at 18, while one already at 20 stays at
        // 20. At a pile's end the missing neighbour's share is lost.
        v = std::max(v, std::min(v + share * amount, limit));
    };
    grow(c, 0.6);
    if (c > 0)
        grow(c - 1, 0.2);
    if (c < count - 1)
        grow(c + 1, 0.2);
}

namespace {

// Moves half the excess, so a pair ends exactly at the slope: 10 and 2 with slope 4 become 8 and
// 4. Working in place from left to right lets snow run on rightwards within one pass, and a later
// pair can steepen an earlier one again.
void relaxRun(std::vector<double>& h, int first, int last, double slope)
{
    for (int i = first; i < last; ++i) {
        double& a = h[static_cast<std::size_t>(i)];
        double& b = h[static_cast<std::size_t>(i + 1)];
        const double diff = a - b;
        if (diff > slope) {
            const double t = (diff - slope) / 2;
            a -= t;
            b += t;
        } else if (diff < -slope) {
            const double t = (-diff - slope) / 2;
            a += t;
            b -= t;
        }
    }
}

} // namespace

void Pile::relax(double slope)
{
    const int count = columnCount();
    if (count < 2)
        return;
    if (!slumpsOnlyInSight) {
        relaxRun(heights(), 0, count - 1, slope);
        return;
    }
    for (const Span& s : spans) {
        const auto j0 = floorIndex((std::max(s.minX, originX) - originX) / columnWidth, count);
        // The 0.001 keeps a span that ends on a column border out of the next column: an end 40
        // points from the origin gives column 9, not 10.
        const auto j1
            = floorIndex((std::min(s.maxX, originX + innerWidth) - 0.001 - originX) / columnWidth, count);
        if (!j0 || !j1 || *j0 >= *j1)
            continue;
        relaxRun(heights(), *j0, *j1, slope);
    }
}

void Pile::addSettledFlake(double x, double radius, double life)
{
    const SettledFlake flake { x - originX, radius, 0, life };
    if (settled.size() < maxSettledFlakes) {
        settled.push_back(flake);
        return;
    }
    // When full, the flake furthest through its life makes room, so the newest landing is always
    // shown.
    std::size_t worst = 0;
    double worstProgress = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < settled.size(); ++i) {
        const double progress = settled[i].age / settled[i].life;
        if (progress > worstProgress) {
            worstProgress = progress;
            worst = i;
        }
    }
    settled[worst] = flake;
}

void Pile::ageSettledFlakes(double dt)
{
    std::size_t i = 0;
    while (i < settled.size()) {
        SettledFlake& flake = settled[i];
        flake.age += dt;
        if (flake.age >= flake.life) {
            // The last flake moves into this slot and has not aged yet, so i must stay put.
            flake = settled.back();
            settled.pop_back();
            continue;
        }
        ++i;
    }
}

void Pile::relayout(const WindowRect& rect, bool consecutive, double inset, double radius)
{
    const double width = clampFinite(rect.width, 0, maxWindowWidth);
    const double inner = clampFinite(width - 2 * inset, 0, maxWindowWidth);
    const int n = static_cast<int>(std::ceil(inner / columnWidth));
    const double newOrigin = rect.x + inset;
    const bool changed = width != snow->layoutWidth && consecutive;
    resizeShift = changed ? newOrigin - originX : 0;

    auto& h = heights();
    if (columnCount() != n || snow->layoutWidth != width) {
        int offset = 0; // new column j held old column j + offset
        const double shift = std::round((newOrigin - originX) / columnWidth);
        if (changed && snow->layoutWidth > 0 && !h.empty() && std::isfinite(shift)) {
            const int count = columnCount();
            if (shift > 0) {
                const int t = static_cast<int>(std::min(shift, static_cast<double>(count)));
                // Must run before the erase, while heights and indices still match the old layout.
                // An origin moved right by 8 points drops two columns, and new column 0 is then
                // old column 2.
                releaseColumns(0, t, -1, 0);
                h.erase(h.begin(), h.begin() + t);
                offset = t;
            } else if (shift < 0) {
                // More empty columns than the new layout holds would all be dropped again below.
                const int t = static_cast<int>(std::min(-shift, static_cast<double>(n)));
                h.insert(h.begin(), static_cast<std::size_t>(t), 0.0);
                offset = -t;
            }
        }
        if (columnCount() > n) {
            if (changed)
                releaseColumns(n, columnCount(), +1, offset);
            h.resize(static_cast<std::size_t>(n));
        } else if (columnCount() < n) {
            h.resize(static_cast<std::size_t>(n), 0.0);
        }
        snow->layoutWidth = width;
        glints.clear();
        settled.clear();
    }
    // Written last because releaseColumns reads the old origin and base line through columnX and
    // baseY.
    originX = newOrigin;
    edgeY = rect.y;
    windowMinX = rect.x;
    windowMaxX = rect.x + width;
    cornerRadius = radius;
    innerWidth = inner;
}

void Pile::releaseColumns(int begin, int end, double outward, int indexOffset)
{
    if (end <= begin)
        return;
    const std::size_t room = maxReleased > released.size() ? maxReleased - released.size() : 0;
    const int spare = static_cast<int>(std::max<std::size_t>(room, 1));
    // Rounds up so that the columns fit the free room: 100 columns with 64 places free go in
    // pairs, giving at most 50 entries. With no room left, the size check below drops the single
    // group.
    const int group = std::max(1, (end - begin + spare - 1) / spare);
    const auto& h = heights();
    for (int first = begin; first < end; first += group) {
        double total = 0;
        double weighted = 0;
        double top = std::numeric_limits<double>::infinity();
        for (int c = first; c < std::min(first + group, end); ++c) {
            const double height = h[static_cast<std::size_t>(c)];
            // Screen positions of the layout before this one.
            const double centre = columnX(c + indexOffset);
            // Hidden or nearly bare columns release nothing.
            if (!(height > 0.2) || !isInSpans(centre))
                continue;
            total += height;
            weighted += centre * height;
            top = std::min(top, baseY(centre) - height);
        }
        if (total > 0 && released.size() < maxReleased)
            released.push_back({ weighted / total, top, total, outward });
    }
}

void Pile::clear()
{
    std::fill(heights().begin(), heights().end(), 0.0);
    glints.clear();
    settled.clear();
}

} // namespace kelvara
