#pragma once

namespace kelvara {

// The kind of Santa's next gift, rotating letter, wish, card.
enum class GiftKind : int { letter = 0, wish = 1, card = 2 };

// Santa's flight, his gift and the wish star. The world holds these only by presence so far.
struct SantaFlight {
    double x = 0;
    double y = 0;
};

struct SantaGift {
    double x = 0;
    double y = 0;
};

struct WishStar {
    double x = 0;
    double y = 0;
};

// A closed range of seconds between Santa's visits.
struct SecondsRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const SecondsRange&) const = default;
};

} // namespace kelvara
