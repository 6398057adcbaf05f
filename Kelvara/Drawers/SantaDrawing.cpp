/*
 * Writes the sprites of Santa's flight, and of a plainly drawn gift, into one slot's run for the
 * frame. write() first rules out frames with nothing to show or no art, then lets writeFlight()
 * and writePlainGift() append to the same sink, and finally hands the sink back to the slot. At
 * most ten sprites come out: nine for the flight and one for the gift. Positions in the flight are
 * sleigh units around the sleigh's base, turned into points by a single frame transform.
 */
#include "Kelvara/Drawers/SantaDrawing.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;

constexpr double tau = 2 * std::numbers::pi;
constexpr std::array<std::string_view, 4> reindeerFrames { "reindeer-1", "reindeer-2", "reindeer-3",
    "reindeer-4" };
// Indexed together with SantaArt::armPivots, so both lists must keep the same order.
constexpr std::array<std::string_view, 4> armFrames { "santa-arm-reins", "santa-arm-wave-1",
    "santa-arm-wave-2", "santa-arm-wave-3" };

// Four frames to a stride: phase 0.6 gives floor(2.4) = 2, the third frame.
std::string_view gallopFrame(double phase)
{
    return reindeerFrames[static_cast<std::size_t>(static_cast<long long>(std::floor(4 * phase)) % 4)];
}

} // namespace

SantaDrawing::SantaDrawing(GpuCommands& gpu, ArtSlot<SantaArt> art, ArtSlot<GiftArt> gifts)
    : PictureDrawer(gpu, capacity, art)
    , gifts_(gifts)
{
}

DrawerCounts SantaDrawing::write(const Simulation& simulation, int slot, double, double)
{
    const SantaState& state = simulation.santaState;
    const bool giftShown = state.gift && !state.gift->hidden;
    if (simulation.snowPlayMelts || (!state.santa && !giftShown))
        return {};
    const SantaArt* art = art_.get();
    if (art == nullptr || !sprites_.prepare())
        return {};
    TexturedRun sink = sprites_.run(slot);
    if (state.santa)
        writeFlight(*state.santa, *art, sink);
    // The visit scene draws the gift when it has its own pictures.
    if (giftShown && gifts_.get() == nullptr)
        writePlainGift(*state.gift, *art, sink);
    sprites_.written(slot, sink);
    return { sink.count(), 0, 0, 0, 0, 0 };
}

void SantaDrawing::writeFlight(const SantaFlight& flight, const SantaArt& art, TexturedRun& sink) const
{
    // Sleigh units, the reindeer ahead at −x; flying right mirrors the whole team.
    const double mirror = flight.direction > 0 ? -1 : 1;
    // In then() the last transform acts first, so units are scaled and mirrored about the sleigh
    // before being moved to the flight's position. The near reindeer at x = -80 lands 232 points
    // left of it, or 232 points right when the scale is mirrored.
    const Affine frame
        = then(translate(flight.x, flight.y + flight.bob), scale(mirror * pointsPerUnit, pointsPerUnit));
    const double g = flight.gallop;
    // Half a stride away from the near reindeer: gallop 0.75 gives 0.25, so one rises while the
    // other sinks.
    const double lead = std::fmod(g + 0.5, 1.0);
    const double nearY = -24 - 1.5 * std::sin(tau * g);
    const double leadY = -29 - 1.5 * std::sin(tau * lead);
    // The rein has to start where the arm picture holds it; this test picks the resting point for
    // the same wave values that clamp to arm 0 below.
    const Vec2 hand = flight.wave <= 0 ? Vec2 { -25, -27 } : Vec2 { -42, -29 };

    const auto rein = [&](Vec2 from, Vec2 to) {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double length = std::hypot(dx, dy);
        // Too short to have a useful direction; written this way round, the test also drops a NaN
        // length.
        if (!(length > 1))
            return;
        // Stretches the strip to the rein's length and 4/3 units of thickness. The shift by -2/3,
        // half that thickness, puts the line from hand to harness along its middle.
        sink.put(then(frame, translate(from.x, from.y), rotate(std::atan2(dy, dx)), translate(0, -2.0 / 3),
                     scale(length / art.strip.width, (4.0 / 3) / art.strip.height)),
            art.strip, { 0.36F, 0.22F, 0.14F, 1 });
    };
    const auto picture
        = [&](std::string_view name, Vec2 at, double fx, double fy, double angle = 0, double k = 1) {
              const SantaArt::Picture* p = art.find(name);
              if (p == nullptr)
                  return;
              // k resizes the picture before the anchor is applied, so the point (fx, fy) stays on
              // `at` at any size.
              const double w = p->width * k;
              const double h = p->height * k;
              sink.put(then(frame, translate(at.x, at.y), rotate(angle), translate(-fx * w, -fy * h),
                           scale(w / p->texture.width, h / p->texture.height)),
                  p->texture, { 1, 1, 1, 1 });
          };
    const auto byHarness = [&](std::string_view name, Vec2 at) {
        const SantaArt::Picture* p = art.find(name);
        // Harness points are in units, anchors in fractions: a point 20 units into a picture 40
        // wide becomes 0.5.
        if (p != nullptr)
            picture(name, at, p->harnessX / p->width, p->harnessY / p->height);
    };

    rein(hand, { -74, nearY - 2 });
    rein({ -90, nearY - 4 }, { -128, leadY - 2 });
    byHarness(gallopFrame(lead), { -134, leadY });
    byHarness(gallopFrame(g), { -80, nearY });
    picture("sleigh-gifts", { 24, -15 }, 0.5, 1);
    picture("sleigh", { 0, 0 }, 0.5, 0.97);
    picture("santa", { -3, -19 }, 0.6, 0.72);
    // Keeps the index inside both four-entry lists: a wave of 5 shows arm 3.
    const auto arm = static_cast<std::size_t>(std::clamp(flight.wave, 0, 3));
    picture(armFrames[arm], { -4.5, -31.5 }, SantaArt::armPivots[arm].x, SantaArt::armPivots[arm].y);
    // The lantern hangs from its top and swings 6° either way every 1.6 s.
    const double swing = 6 * std::numbers::pi / 180 * std::sin(tau * flight.time / 1.6 + 0.8);
    picture("lantern-on", { -36, -36 }, 0.5, 0.06, swing, 0.55);
}

void SantaDrawing::writePlainGift(const SantaGift& gift, const SantaArt& art, TexturedRun& sink) const
{
    using State = SantaGift::State;
    // The closed box is needed in every state, since it sets the scale and the turning point for
    // the others.
    const SantaArt::Picture* closed = art.find("gift");
    const std::string_view name = gift.state == State::opening     ? "gift-opening"
        : gift.state == State::open || gift.state == State::fading ? "gift-open"
                                                                   : "gift";
    const SantaArt::Picture* shown = art.find(name);
    if (closed == nullptr || shown == nullptr)
        return;
    // Fades over 0.6 s: half clear at 0.3 s, and held at 0 afterwards.
    const double alpha = gift.state == State::fading ? std::max(0.0, 1 - gift.stateTime / 0.6) : 1.0;
    // Every picture at the closed box's scale, on the same bottom line, turning about the box's centre.
    const double s = 70 / closed->width;
    const double closedHeight = s * closed->height;
    const double w = s * shown->width;
    const double h = s * shown->height;
    const double bottom = gift.state == State::falling ? gift.y : gift.y + 6.08;
    const double across = name == "gift-open" ? 0.4 : 0.5;
    // The second shift lines up the bottoms. With a closed height of 70 and a shown height of 100
    // it is 35 - 50 = -15, so the taller picture's lower edge is again 35 below the turning point.
    sink.put(then(translate(gift.x, bottom - closedHeight / 2), rotate(gift.spin * std::numbers::pi / 180),
                 translate(0, closedHeight / 2 - h / 2), translate(-across * w, -0.5 * h),
                 scale(w / shown->texture.width, h / shown->texture.height)),
        shown->texture, { 1, 1, 1, static_cast<float>(alpha) });
}

} // namespace kelvara::app
