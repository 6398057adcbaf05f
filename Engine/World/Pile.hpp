#pragma once

#include "Engine/Core/Vec2.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara {

// A flake just landed, shown for a moment on the snow surface.
struct SettledFlake {
    double offset = 0; // from the pile's originX
    double radius = 0;
    double age = 0;
    double life = 0;
};

struct PileGlint {
    int column = 0;
    double age = 0;
    double life = 0;
};

// Snow that fell off a pile's end at a layout, waiting for the window sync to drop it.
struct ReleasedColumn {
    double x = 0; // snow-weighted centre
    double top = 0; // highest snow top y
    double height = 0; // total height
    double outward = 0; // −1 left, +1 right
};

// What fixes a pile's base line; handed to the renderer.
struct PileGeometry {
    double edgeY = 0;
    double windowMinX = 0;
    double windowMaxX = 0;
    double cornerRadius = 0;

    // The base line at x: edgeY, sinking along the rounded corner's quarter circle near the window's sides.
    double baseY(double x) const;
};

// A landing box of a visible pile; index points into the world's visible-pile list.
struct PileHitBox {
    double minX = 0;
    double maxX = 0;
    double edgeY = 0;
    int index = 0;
};

// The snow lying on one surface: a window top, the Dock or the ground. Columns are 4 points wide; column i
// covers [originX + 4i, originX + 4i + 4). Heights (points above the base line) live in the shared PileSnow.
class Pile {
public:
    static constexpr double columnWidth = 4;
    static constexpr std::size_t maxSettledFlakes = 48;
    static constexpr std::size_t maxReleased = 64;
    static constexpr std::size_t maxGlints = 4;

    Pile(std::uint32_t windowID, std::shared_ptr<PileSnow> snow);

    std::uint32_t windowID = 0;
    double originX = 0;
    double innerWidth = 0;
    double edgeY = 0;
    double windowMinX = 0;
    double windowMaxX = 0;
    double cornerRadius = 18;
    std::optional<double> heightLimit; // none: the world's maxPileHeight
    double growth = 1; // factor on sky flakes' deposits
    bool dropsOffEnds = true;
    bool settlesHere = true;
    double vx = 0;
    double vy = 0;
    WindowRect lastFrame {};
    double lastPollTime = 0;
    double resizeShift = 0;
    std::vector<ReleasedColumn> released;
    double pollInterval = 1.0 / 60;
    Vec2 lastMove;
    Vec2 fastTravel;
    bool shaking = false;
    int seenPoll = -1;
    std::shared_ptr<PileSnow> snow;
    std::vector<Span> spans; // visible stretches of the top edge
    std::vector<PileGlint> glints;
    std::vector<SettledFlake> settled;
    double lastSeen = 0;
    bool slumpsOnlyInSight = false;

    std::vector<double>& heights() { return snow->heights; }
    const std::vector<double>& heights() const { return snow->heights; }
    int columnCount() const { return static_cast<int>(snow->heights.size()); }
    double columnX(int i) const { return originX + (i + 0.5) * columnWidth; }
    // The column under x, none outside the columns (or for a non-finite x).
    std::optional<int> column(double x) const;
    bool isInSpans(double x) const;
    bool hasSpans() const { return !spans.empty(); }
    bool rightEndVisible() const;
    double maxX() const { return originX + innerWidth; }

    double baseY(double x) const { return geometry().baseY(x); }
    PileGeometry geometry() const { return { edgeY, windowMinX, windowMaxX, cornerRadius }; }
    double columnTopY(int i) const;
    double totalSnow() const;
    double speed() const;
    // The y of the snow's top at x; none outside the column strip, the columns or the visible spans.
    std::optional<double> surfaceY(double x) const;

    // Adds 0.6 of amount at c and 0.2 to each neighbour, none beyond limit; higher columns keep their height.
    void deposit(int c, double amount, double limit);
    // One pass that slumps steep neighbours to the given slope.
    void relax(double slope);
    void addSettledFlake(double x, double radius, double life);
    void ageSettledFlakes(double dt);
    // Lays the columns out for a window; consecutive: laid out at the previous poll too, so a width change
    // is a resize of the same window and the snow pushed off its ends becomes released columns.
    void relayout(const WindowRect& rect, bool consecutive, double inset, double radius);
    void clear();

private:
    void releaseColumns(int begin, int end, double outward, int indexOffset);
};

// A pile and one of its columns.
struct PileHit {
    Pile* pile = nullptr;
    int column = 0;
};

// The pile under a ball and its snow surface there.
struct PileSurface {
    Pile* pile = nullptr;
    double surfaceY = 0;
};

} // namespace kelvara
