// The gift step of Santa's visit scene: a wish scroll or a wrapped box falling (perhaps under a
// parachute), resting with a glint and a tag, then opening with a burst of light while the item
// inside rises.
#include "Kelvara/Drawers/SantaVisitDrawing.hpp"

#include "Engine/Core/ScreenFit.hpp"
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tagTurn = -0.12; // radians
constexpr double tagMargin = 6; // points the tag keeps from the screen's edges

double radians(double degrees)
{
    return degrees * pi / 180;
}

// The gentle bob of a resting gift, 0 … 2 × half.
double bobOf(const Simulation& simulation, double half)
{
    return simulation.reduceMotion ? 0 : half * (std::sin(pi * simulation.time) + 1);
}

// Where the glint runs across a resting gift, 0 … 1, or none between glints.
std::optional<double> glintOf(const Simulation& simulation)
{
    const double g = std::fmod(simulation.time, 3.0);
    if (simulation.reduceMotion || !(g < 0.45))
        return std::nullopt;
    return g / 0.45;
}

} // namespace

void SantaVisitDrawing::writeGift(const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow)
{
    const WishArt* wish = wish_.get();
    // Without the wish pictures a scroll shows as a box.
    if (simulation.santaState.gift->scroll && wish != nullptr)
        writeScroll(simulation, *wish, gifts, glow);
    else
        writeBox(simulation, gifts, glow);
}

void SantaVisitDrawing::pushGiftPart(const SantaGift& gift, Texture texture, double lift, double alpha,
    double bottom, double closedHeight, double width)
{
    pushPicture(texture, { gift.x, bottom - closedHeight / 2 - lift }, width, 0.5, 0.5, radians(gift.spin),
        alpha, white);
}

void SantaVisitDrawing::pushTag(const QString& text, const visit_captions::Caption& style, Vec2 at,
    double width, double captionWidth, Vec2 captionOffset, const GiftArt& gifts)
{
    if (!gifts[GiftArt::tag].isValid())
        return;
    // The tag hangs to the right of `at`: beside an edge the tag and its caption move in together.
    const Texture tag = of(gifts[GiftArt::tag]);
    const double tagHeight = tag.width > 0 ? width * tag.height / tag.width : 0;
    const Vec2 middle { at.x + 0.48 * width, at.y };
    const Vec2 kept = keptOnScreen(middle, width, tagHeight, screen_.x, screen_.y, tagMargin);
    at = { at.x + kept.x - middle.x, at.y + kept.y - middle.y };
    pushPicture(tag, at, width, 0.02, 0.5, tagTurn);
    if (const auto sprite = caption(text, style))
        pushPicture({ sprite->texture, sprite->width, sprite->height },
            { at.x + captionOffset.x, at.y + captionOffset.y }, std::min(sprite->width, captionWidth), 0.5,
            0.5, tagTurn);
}

void SantaVisitDrawing::writeScroll(
    const Simulation& simulation, const WishArt& wish, const GiftArt& gifts, const GlowArt& glow)
{
    const SantaGift& gift = *simulation.santaState.gift;
    const Texture scroll = of(wish.scroll);
    const double h46 = 46 * scroll.height / scroll.width;
    if (gift.state == SantaGift::State::falling) {
        pushPicture(scroll, { gift.x, gift.y - h46 / 2 }, 46, 0.5, 0.5, radians(gift.spin));
        return;
    }
    if (gift.state != SantaGift::State::resting)
        return;
    const double bob = bobOf(simulation, 0.6);
    const double cy = gift.y + 3 - h46 / 2 - bob;
    pushPicture(scroll, { gift.x, cy }, 46);
    if (const auto u = glintOf(simulation))
        pushPicture(of(glow.sparkle), { gift.x - 18.4 + 36.8 * *u, cy }, 14, 0.5, 0.5, 0, std::sin(pi * *u));
    // The caption sits 52.92 points along the turned tag.
    pushTag(captions_.finishYourWish, visit_captions::finishYourWish(),
        { gift.x + 16.1, gift.y + 3 - 0.9 * h46 - bob }, 84, 53.76,
        { 52.539433009386606, -6.335170009729612 }, gifts);
}

void SantaVisitDrawing::writeBox(const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow)
{
    const SantaArt* santa = santa_.get();
    const SantaArt::Picture* closed = santa != nullptr ? santa->find("gift") : nullptr;
    if (closed == nullptr)
        return;
    const SantaGift& gift = *simulation.santaState.gift;
    const Texture box = of(closed->texture);
    // The closed box is 70 points wide; a landed box sits 6.08 points lower.
    const double closedHeight = 70 / closed->width * closed->height;
    const double bottom = gift.state == SantaGift::State::falling ? gift.y : gift.y + 6.08;
    const double t = gift.stateTime;

    switch (gift.state) {
    case SantaGift::State::falling:
        if (gift.parachute && gifts[GiftArt::parachuteOpen].isValid())
            // Under a parachute the model keeps the spin as a sway in radians.
            pushPicture(of(gifts[GiftArt::parachuteOpen]), { gift.x, gift.y }, 147.29166666666669, 0.488,
                0.99, gift.spin);
        else
            pushGiftPart(gift, box, 0, 1, bottom, closedHeight, 70);
        return;
    case SantaGift::State::resting: {
        const double bob = bobOf(simulation, 0.75);
        pushGiftPart(gift, box, bob, 1, bottom, closedHeight, 70);
        // The folded canopy drops onto the box and fades out by 1.1 s.
        if (gift.landedByChute && gifts[GiftArt::parachuteFolded].isValid() && t < 1.1) {
            const double m = std::min(t / 0.6, 1.0);
            pushPicture(of(gifts[GiftArt::parachuteFolded]),
                { gift.x, bottom - 0.82 * closedHeight - 26 * (1 - m) - bob }, 105, 0.5, 0.8, 0,
                t < 0.6 ? m : 1 - 2 * (t - 0.6));
        }
        if (const auto u = glintOf(simulation))
            pushPicture(of(glow.sparkle), { gift.x - 28 + 56 * *u, bottom - 0.55 * closedHeight - bob }, 16,
                0.5, 0.5, 0, std::sin(pi * *u));
        const BellState& bells = simulation.bellState;
        const bool bellsFirst = simulation.toys.slingshot && bells.bells && !bells.bellsWin;
        pushTag(bellsFirst ? captions_.openMeFirst : captions_.openMe,
            bellsFirst ? visit_captions::openMeFirst() : visit_captions::openMe(),
            { gift.x + 21, bottom - 0.78 * closedHeight - bob }, 62, 38.44,
            { 38.16356396222262, -4.60173724818606 }, gifts);
        return;
    }
    case SantaGift::State::opening:
        if (t < 0.2) {
            // The box jumps before it opens.
            pushGiftPart(gift, box, simulation.reduceMotion ? 0 : 10 * std::sin(pi * t / 0.2), 1, bottom,
                closedHeight, 70);
            return;
        }
        writeOpening(simulation, gifts, glow, bottom);
        return;
    case SantaGift::State::open:
        writeOpening(simulation, gifts, glow, bottom);
        return;
    case SantaGift::State::fading:
        return;
    }
}

void SantaVisitDrawing::writeOpening(
    const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow, double bottom)
{
    const ArtPicture& boxOpen = gifts[GiftArt::boxOpen];
    if (!boxOpen.isValid())
        return;
    const SantaGift& gift = *simulation.santaState.gift;
    const bool open = gift.state == SantaGift::State::open;
    const bool still = simulation.reduceMotion;
    const double t = gift.stateTime;
    const double time = simulation.time;
    const double openHeight = 73.5 * boxOpen.height / boxOpen.width;
    const double a = open ? std::min(t, 1.0) : 0;
    const double mouth = bottom - 0.86 * openHeight;
    const double cy = mouth + 0.8 * openHeight * a;

    // The burst: a halo, a slowly turning star of rays, a broad beam and rising sparkles.
    const double strength = open ? 1 - t : std::min((t - 0.85) / 0.9, 1.0);
    if (strength > 0) {
        const double size = still ? 252 : (0.85 + 0.15 * std::sin(5 * time)) * 252;
        pushPicture(of(glow.halo), { gift.x, cy }, size, 0.5, 0.5, 0, 0.55 * strength, warmGold);
        for (int i = 0; i < 8; ++i)
            pushPicture(of(glow.beam), { gift.x, cy }, 26, 0.5, 1, i * pi / 4 + (still ? 0 : 0.4 * time),
                0.32 * strength, warmGold);
        pushPicture(of(glow.beam), { gift.x, cy + 6 }, 140, 0.5, 1, 0, 0.8 * strength, warmGold);
        const int n = still ? 6 : 14;
        for (int i = 0; i < n; ++i) {
            const double rise = static_cast<double>(i) / n + 0.6 * time;
            const double ph = rise - std::floor(rise);
            pushPicture(of(glow.sparkle),
                { gift.x + 30 * (ph + 0.3) * std::sin(4 * ph + 1.7 * i), cy - 200 * ph }, 8 + 6 * std::sin(i),
                0.5, 0.5, i, (1 - ph) * strength, gold);
        }
    }
    // In the first second of open the box sinks and fades.
    pushPicture(of(boxOpen), { gift.x, bottom + 0.8 * openHeight * a }, 73.5, 0.5, 1, 0, 1 - a);

    if (open || t >= 1.9) {
        const GiftArt::Name item = simulation.bellState.nextGiftKind == GiftKind::wish ? GiftArt::itemWish
            : simulation.bellState.nextGiftKind == GiftKind::card                      ? GiftArt::itemCard
                                                                                       : GiftArt::itemLetter;
        const double m = open ? 1 : std::min((t - 1.9) / 0.7, 1.0);
        const double e = 1 - (1 - m) * (1 - m);
        pushPicture(of(gifts[item]), { gift.x, mouth - 6 - 60 * e }, (0.5 + 0.5 * e) * 46, 0.5, 0.5, 0,
            open ? 1 - a : m);
    }
    if (open)
        return;
    if (t < 0.75) {
        pushPicture(of(gifts[GiftArt::lid]), { gift.x, mouth + 4 }, 78.4, 0.5, 0.78);
        // The ribbons slide apart, tip over and drop as they fade.
        const double u = (t - 0.2) / 0.55;
        for (const auto& [name, side] :
            { std::pair { GiftArt::ribbon1, -1.0 }, std::pair { GiftArt::ribbon2, 1.0 } })
            pushPicture(of(gifts[name]), { gift.x + side * (29.4 + 14 * u), mouth + 4 + 30 * u * u }, 15, 0.5,
                0.5, side * 0.7 * u, 1 - u);
    } else if (t < 1.45) {
        // The lid arcs off to the left, turning, and fades in the last 40 % of its flight.
        const double v = (t - 0.75) / 0.7;
        const double lift = still ? 24 * v : 80 * std::sin(0.7 * pi * v);
        pushPicture(of(gifts[GiftArt::lidTilted]), { gift.x - 50 * v, mouth - lift + 40 * v * v }, 78.4, 0.5,
            0.5, still ? 0 : -1.2 * v, 1 - std::max((v - 0.6) / 0.4, 0.0));
    }
}

} // namespace kelvara::app
