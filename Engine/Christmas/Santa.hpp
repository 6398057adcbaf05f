#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// The kind of Santa's next gift, rotating letter, wish, card.
enum class GiftKind : int { letter = 0, wish = 1, card = 2 };

namespace GiftKinds {
// The kind after this one: letter, wish, card, letter.
GiftKind next(GiftKind kind);
// A stored raw value: 1 wish, 2 card, anything else (or nothing) letter.
GiftKind fromStored(std::optional<std::int64_t> stored);
} // namespace GiftKinds

// A closed range of seconds between Santa's visits.
struct SecondsRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const SecondsRange&) const = default;
};

// The sleigh's layout, shared by the flight and the sleigh and gift drawers. Points unless noted; the art
// is drawn at `scale` points per art unit.
namespace SantaLayout {
inline constexpr double scale = 2.9;
inline constexpr double cruiseSpeed = 120; // pt/s away from the middle of the screen
inline constexpr double teamHeight = 62 * scale; // sleigh and reindeer above the flight's y
inline constexpr double slowShare = 0.5; // of cruiseSpeed, kept at the middle of the screen
inline constexpr double teamLength = 175 * scale; // sleigh and reindeer together
inline constexpr double noseReach = 48 * scale; // Santa's anchor to the front of the reindeer
inline constexpr double giftHoldArtX = 24; // art units behind the anchor
inline constexpr double giftHoldArtY = -30; // art units, up
inline constexpr double giftHoldX = giftHoldArtX * scale;
inline constexpr double giftHoldY = giftHoldArtY * scale;
inline constexpr double snowClearance = 54; // above the snow top
inline constexpr double giftWidth = 70;
inline constexpr double giftHeight = 76;
inline constexpr double waveFrameSeconds = 0.16;

// Santa's wave picture after waveTime seconds of waving: 1, 2, 3, 2, repeating every 0.16 s.
inline int waveFrame(double waveTime)
{
    const int k = static_cast<int>(waveTime / waveFrameSeconds) % 4;
    return k == 3 ? 2 : k + 1;
}
} // namespace SantaLayout

// Where a gift is meant to land: x and the snow top there.
struct GiftSpot {
    double x = 0;
    double top = 0;
};

// Santa's sleigh crossing the screen: timed, sent, a bell-victory visit or the wish-catching flight.
// x is Santa's anchor, y the sleigh's base line (y down); direction +1 flies right, −1 left.
struct SantaFlight {
    double x = 0;
    double y = 0;
    double direction = 1;
    double time = 0; // seconds since the flight began
    double bob = 0; // vertical offset of the whole sleigh
    double gallop = 0; // reindeer phase, 0...1
    int wave = 0; // 0 reins, 1...3 wave frames
    double waveTime = 0;
    std::optional<GiftSpot> giftTarget; // none: no gift on this flight
    double cruiseY = 0;
    double trailTime = 0; // since the last snow puff
    bool dropped = false; // the gift moment has passed
    bool sent = false; // asked for by the user, not timed
    bool visit = false; // the visit after a bell victory
    double startX = 0; // where a visit entered
    bool catchingWish = false;
};

// The one gift of a world: Santa's box, a visit's box on its parachute, a box still waiting from last
// time, or a wish-reply scroll. x is the centre of its bottom, y its bottom line (y down).
struct SantaGift {
    enum class State : int { falling, resting, opening, open, fading };

    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double spin = 0; // tilt while falling; under a parachute the canopy's sway
    State state = State::falling;
    double stateTime = 0;
    std::optional<std::uint32_t> surfaceID; // the pile it rests on
    double offset = 0; // x minus that pile's originX
    bool bounced = false; // a second hard landing settles it
    bool hidden = false; // its resting place is out of sight
    bool parachute = false;
    bool landedByChute = false;
    bool fromVisit = false;
    bool scroll = false;
    double targetX = 0; // parachute descent only
    double targetTop = 0;
    double descent = 0; // pt/s

    // Not yet opened by the user: a gift in these states is never replaced.
    bool isUnopened() const
    {
        return state == State::falling || state == State::resting || state == State::opening;
    }
};

// A sent wish rising as a small golden star until the sleigh sweeps it up.
struct WishStar {
    double x = 0;
    double y = 0;
    double startY = 0;
    double age = 0;
    bool santaSent = false; // the catching flight has been started
};

} // namespace kelvara
