#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvara {

struct TreeShape;

// A Christmas tree on the desktop: a value held in the world's tree list and named by its id.
// Screen points with y down. The tree's own frame: nominal points of its size, x from the trunk axis,
// y from the foot of the pot, negative upward; a screen point is (x, y) + scale × an own-frame point.
struct ChristmasTree {
    // Sizes by height; a size is never stored, always derived from the height.
    enum class Size : int { bonsai, small, medium, large };
    enum class Topper : int { star, snowflake, bow, bell, heart, spire };
    enum class State : int { standing, held, falling };

    // The kinds of decoration shown, as a set of bits. Bits above 128 mean nothing and are kept as they are.
    struct Ornaments {
        std::int64_t rawValue = 0;

        constexpr Ornaments() = default;
        constexpr explicit Ornaments(std::int64_t raw)
            : rawValue(raw)
        {
        }
        // The union of the given options.
        constexpr Ornaments(std::initializer_list<Ornaments> options)
        {
            for (const Ornaments option : options)
                rawValue |= option.rawValue;
        }

        constexpr bool contains(Ornaments other) const
        {
            return (rawValue & other.rawValue) == other.rawValue;
        }
        constexpr bool isEmpty() const { return rawValue == 0; }
        constexpr void insert(Ornaments other) { rawValue |= other.rawValue; }
        constexpr void remove(Ornaments other) { rawValue &= ~other.rawValue; }
        constexpr bool operator==(const Ornaments&) const = default;

        static const Ornaments baubles;
        static const Ornaments lights;
        static const Ornaments tinsel;
        static const Ornaments candyCanes;
        static const Ornaments bells;
        static const Ornaments gingerbread;
        static const Ornaments bows;
        static const Ornaments stars;
        // The eight single options, lowest bit first.
        static const std::array<Ornaments, 8> all;
    };

    static constexpr std::size_t maxTrees = 3; // per world (one screen)
    static constexpr double minHeight = 60;
    static constexpr double maxHeight = 520;
    // A tree the user adds: medium, with a star, baubles and lights.
    static constexpr double addedHeight = 260;
    static constexpr Topper addedTopper = Topper::star;
    static const Ornaments addedOrnaments; // baubles and lights

    static constexpr std::array allSizes { Size::bonsai, Size::small, Size::medium, Size::large };
    static constexpr std::array allToppers { Topper::star, Topper::snowflake, Topper::bow, Topper::bell,
        Topper::heart, Topper::spire };

    std::uint32_t id = 0;
    double height = addedHeight; // foot of the pot to the tip; 60...520
    std::optional<Topper> topper;
    Ornaments ornaments;
    std::uint32_t seed = 0; // of the decoration layout
    double x = 0; // trunk axis
    double y = 0; // foot of the pot
    State state = State::standing;
    std::optional<std::uint32_t> surfaceID; // ground, Dock or a window id; none while held or falling
    double offset = 0; // x minus the pile's originX when last set
    double vy = 0; // downward while falling, pt/s
    bool hidden = false; // its pile has no visible span
    bool behindDock = false;
    double snow = 0; // 0...1
    std::vector<int> missingBaubles; // knocked-off bauble indexes
    double baublesBackAt = 0;
    double lastFoxShake = -std::numeric_limits<double>::infinity();
    double swayStrength = 0; // radians
    double swayTime = 0;
    double knockX = 0; // own frame
    double knockY = 0;
    double knockStrength = 0; // 0...1; 0: no knock
    double knockAge = std::numeric_limits<double>::infinity(); // seconds since the last hit
    double lastTouched = 0;
    double born = 0;

    // The size whose band holds height: below 135 bonsai, below 225 small, below 335 medium, else large.
    static Size sizeFor(double height);
    static double nominalHeight(Size size);
    // Heights set from outside are kept within 60...520; a value that is not a number becomes 60.
    static double clampHeight(double height);

    Size size() const { return sizeFor(height); }
    double scale() const { return height / nominalHeight(size()); }
    TreeShape shape() const;
    // The rotation about the base, radians; fades out as swayTime grows.
    double swayAngle() const;
    // The sideways shake of a decoration at an own-frame point after a snowball hit, points.
    double knockOffset(double pointX, double pointY) const;
    // The tilt after a snowball hit, degrees: most for a hit near the tip.
    double knockTilt() const;
    // The hit test of a screen point against the outline.
    bool contains(double pointX, double pointY) const;
};

// Case names, as the trees are saved; empty for a value outside the enumeration.
const char* toString(ChristmasTree::Size size);
const char* toString(ChristmasTree::Topper topper);
std::optional<ChristmasTree::Size> treeSizeFromString(std::string_view name);
std::optional<ChristmasTree::Topper> treeTopperFromString(std::string_view name);

// A tree's topper star in flight: screen points, pt/s, radians.
struct FallingStar {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double spin = 0;
    std::uint32_t treeID = 0; // the tree it came from
    double height = 0; // drawn size
};

// A snowball's white splash stuck on a tree, sliding down and fading. Own frame of the tree.
struct TreeSplash {
    static constexpr double lifetime = 4; // s

    std::uint32_t treeID = 0;
    double x = 0; // the hit point
    double y = 0;
    double radius = 0;
    double slide = 0; // how far it slides down over its life
    double age = 0; // s

    double currentY() const;
    double opacity() const;
};

// A shaken tree losing its snow in pulses.
struct TreeCascade {
    std::uint32_t treeID = 0;
    int left = 3; // pulses still to come
    double timer = 0; // s to the next pulse
    double share = 0; // of the tree's snow per pulse
};

// A bauble knocked off a tree, falling until it lands.
struct FallingBauble {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double spin = 0; // rad
    int colour = 0; // 0...2, the layout's bauble variant
    double size = 0; // pt
};

} // namespace kelvara
