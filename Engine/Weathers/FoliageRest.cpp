/*
 * Settles where a falling item comes to rest and how its resting state begins. The falling and
 * resting loops in the header call these functions: land turns the touchdown attitude into a Lying
 * record, and restY gives the height from which a resting item is drawn or thrown up again.
 */
#include "Engine/Weathers/FoliageRest.hpp"

namespace kelvara::FoliageRest {

double restY(const Pile& pile, double x, double lift)
{
    const double i = std::floor((x - pile.originX) / Pile::columnWidth);
    // Left or right of the columns the edge height stands in, so callers may pass an x outside the
    // pile.
    if (i >= 0 && i < pile.columnCount())
        return pile.columnTopY(static_cast<int>(i)) - lift;
    return pile.edgeY - lift;
}

bool pointerCanPush(const WeatherPointer& pointer, double speed)
{
    return pointer.present && pointer.speed() > speed;
}

Landing land(const Pile& pile, const Touchdown& touch, SplitMix64& rng, double slideLimit, double rockBase,
    double rockGain)
{
    const double e = rng.unit();
    const double s = rng.unit();
    const double m = rng.unit();
    Landing landing;
    landing.lifeDraw = rng.unit();
    Lying& place = landing.place;
    place.pileID = pile.windowID;
    place.offset = touch.x - pile.originX;
    place.pose = FoliagePose(touch.yaw, touch.pitch, touch.heading, touch.elevation);
    place.yaw = touch.yaw;
    place.heading = touch.heading;
    place.fromPitch = touch.pitch;
    // Rounds to the nearest flat attitude, either face up: a pitch of 4.0 is 1.27 half turns and
    // settles at π.
    place.pitch = std::round(touch.pitch / 3.141592653589793) * 3.141592653589793;
    place.fromElevation = touch.elevation;
    place.elevation = 0.42 + 0.2 * e;
    place.slide = std::clamp(0.3 * touch.vx, -slideLimit, slideLimit);
    const double rock = rockBase + rockGain * m;
    place.rock = s < 0.5 ? -rock : rock;
    return landing;
}

} // namespace kelvara::FoliageRest
