/*
 * Walks the simulation's snow toys and writes a sprite for each visible part into one run, back to
 * front. The helpers share that run and are called in layering order: arms, balls, dress, props,
 * chunks. Each works out an anchor and a size in ball or head radii, and put turns these into a
 * transform using the picture's content box. A snowman has no position of its own here: its parts
 * hang on the balls found by its ids, so a hidden or missing ball takes its parts with it. draw
 * then needs the count that write returned for the same slot.
 */
#include "Kelvara/Drawers/SnowmanDrawing.hpp"

#include "Engine/Toys/SnowToys.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;

constexpr double degrees = std::numbers::pi / 180;

Float4 faded(double alpha)
{
    return { 1, 1, 1, static_cast<float>(alpha) };
}

// Where a picture goes: its pivot (fractions of the content box) on the anchor, scaled by k points
// per picture pixel, mirrored about the pivot, then turned clockwise by θ degrees.
struct Placement {
    Vec2 anchor;
    double k = 1;
    double fx = 0.5;
    double fy = 0.5;
    double turn = 0;
    bool mirrored = false;
};

// The content box is taken as centred in the picture, so the pivot is half the margin plus a
// fraction of the content. A picture 100 wide with content 80 and fx = 0.9 has its pivot at 10 +
// 72 = 82. The pivot moves to the origin before the scale, so a negative x scale mirrors about it
// and leaves it on the anchor.
bool put(TexturedRun& run, const ContentPicture& p, const Placement& at, double alpha)
{
    const double px = (p.width - p.contentWidth) / 2 + at.fx * p.contentWidth;
    const double py = (p.height - p.contentHeight) / 2 + at.fy * p.contentHeight;
    const Affine m = then(translate(at.anchor.x, at.anchor.y), rotate(at.turn * degrees),
        scale(at.mirrored ? -at.k : at.k, at.k), translate(-px, -py));
    return run.put(m, p.picture.texture, p.width, p.height, faded(alpha));
}

// An unknown id and a hidden ball both give null, so callers need one check.
const Snowball* visibleBall(const Simulation& simulation, std::uint32_t id)
{
    const Snowball* ball = findBall(simulation, id);
    return ball != nullptr && !ball->hidden ? ball : nullptr;
}

// Happy leaves the switch and shares the final return, which also serves as the fallback.
SnowmanArt::Name face(Snowman::Mood mood)
{
    switch (mood) {
    case Snowman::Mood::surprised:
        return SnowmanArt::faceSurprised;
    case Snowman::Mood::scared:
        return SnowmanArt::faceScared;
    case Snowman::Mood::dizzy:
        return SnowmanArt::faceDizzy;
    case Snowman::Mood::happy:
        break;
    }
    return SnowmanArt::faceHappy;
}

// The hat picture with its anchor height and size, both in head radii.
struct HatLook {
    SnowmanArt::Name picture;
    double rise;
    double size;
};

// The santa flag wins over the snowman's own choice, even over noHat; without it noHat gives no
// look and callers draw nothing.
std::optional<HatLook> hatLook(Snowman::Hat hat, bool santa)
{
    if (santa)
        return HatLook { SnowmanArt::hatSanta, -0.55, 1.8 };
    switch (hat) {
    case Snowman::Hat::topHat:
        return HatLook { SnowmanArt::hatTop, -0.68, 1.5 };
    case Snowman::Hat::beanie:
        return HatLook { SnowmanArt::hatBeanie, -0.6, 1.62 };
    case Snowman::Hat::noHat:
        break;
    }
    return std::nullopt;
}

bool isSnowmanBall(const Simulation& simulation, std::uint32_t id)
{
    return std::ranges::any_of(simulation.toys.snowmen, [id](const Snowman& s) { return s.contains(id); });
}

void writeArms(TexturedRun& run, const SnowmanArt& art, const Simulation& simulation)
{
    for (const Snowman& snowman : simulation.toys.snowmen) {
        // Zero at age 0, when nothing is drawn yet, and above 1 once grown, hence the cap on alpha
        // below.
        const double fade = snowman.age / Snowman::growTime;
        const Snowball* body = fade > 0 ? visibleBall(simulation, snowman.middleID) : nullptr;
        if (body == nullptr)
            continue;
        // x turns the left arm and y the right. A clockwise turn lifts an arm that points left but
        // lowers one that points right, so y is negated to make positive values raise both.
        const Vec2 raise = snowmanArms(simulation, snowman);
        const double r = body->radius;
        const double alpha = std::min(fade, 1.0);
        const ContentPicture& left = art[SnowmanArt::armLeft];
        const ContentPicture& right = art[SnowmanArt::armRight];
        put(run, left,
            { { body->x - 0.72 * r, body->y - 0.1 * r }, 1.05 * r / left.contentWidth, 0.9, 0.93, raise.x },
            alpha);
        put(run, right,
            { { body->x + 0.72 * r, body->y - 0.1 * r }, 1.15 * r / right.contentWidth, 0.08, 0.93,
                -raise.y },
            alpha);
    }
}

void writeBalls(TexturedRun& run, const SnowmanArt& art, const Simulation& simulation)
{
    for (const Snowball& ball : simulation.toys.balls) {
        if (ball.hidden)
            continue;
        // A snowman's balls are drawn larger so that the three overlap.
        const double factor = isSnowmanBall(simulation, ball.id) ? 2.16 : 2.0;
        // Dividing by the content width makes the snow itself, without its margin, factor radii
        // wide: radius 20 gives 40 points, or 43.2 in a snowman. The spin is in radians and is
        // divided into degrees because put multiplies it back.
        const ContentPicture& p = art.ball(ball.id);
        put(run, p,
            { { ball.x, ball.y }, factor * ball.radius / p.contentWidth, 0.5, 0.5, ball.spin / degrees }, 1);
    }
    const ContentPicture& small = art[SnowmanArt::ball1];
    for (const FightBall& ball : simulation.toys.fightBalls)
        put(run, small, { { ball.x, ball.y }, 6.4 / small.contentWidth }, 1);
}

// Needs both head and body, since the buttons sit on one and the rest on the other. Within a
// snowman the order matters: the scarf's wrap covers the top of its tail, and carrot and hat go
// over the face.
void writeDress(TexturedRun& run, const SnowmanArt& art, const Simulation& simulation)
{
    for (const Snowman& snowman : simulation.toys.snowmen) {
        const double fade = snowman.age / Snowman::growTime;
        if (!(fade > 0))
            continue;
        const Snowball* head = visibleBall(simulation, snowman.topID);
        const Snowball* body = visibleBall(simulation, snowman.middleID);
        if (head == nullptr || body == nullptr)
            continue;
        const double alpha = std::min(fade, 1.0);
        const double f = snowman.facing;
        const double rh = head->radius;
        const double rb = body->radius;
        const double neck = head->y + 0.98 * rh;
        auto sized = [&](SnowmanArt::Name name, double points) { return points / art[name].contentWidth; };

        // Three buttons in a column, 0.34 of the body radius apart: for radius 30 at -10.2, 0 and
        // 10.2 from the centre.
        for (const int j : { -1, 0, 1 })
            put(run, art[SnowmanArt::button],
                { { body->x + 0.07 * f * rb, body->y + 0.34 * j * rb },
                    sized(SnowmanArt::button, 0.19 * rb) },
                alpha);
        // The id shifts the phase so that snowmen do not sway in step. Reduced motion stops the
        // sway but keeps the lean.
        const double sway = simulation.reduceMotion ? 0 : 3 * std::sin(snowman.id + 2.6 * simulation.time);
        // The tail hangs from a pivot near its top, so a negative turn swings its end to the
        // right: wind 100 gives -9 degrees. The limit of 28 is reached at a wind of about 311.
        const double lean = std::clamp(-0.09 * simulation.wind, -28.0, 28.0);
        put(run, art[SnowmanArt::scarfTail],
            { { head->x - 0.4 * f * rh, neck + 0.2 * rh }, sized(SnowmanArt::scarfTail, 0.72 * rh), 0.5, 0.04,
                sway + lean },
            alpha);
        put(run, art[SnowmanArt::scarfWrap],
            { { head->x, neck }, sized(SnowmanArt::scarfWrap, 1.9 * rh), 0.5, 0.45 }, alpha);
        const SnowmanArt::Name mood = face(snowmanMood(simulation, snowman));
        put(run, art[mood], { { head->x + 0.14 * f * rh, head->y - 0.14 * rh }, sized(mood, 0.95 * rh) },
            alpha);
        // The pictures face left: mirrored when the snowman looks right.
        if (snowman.carrotOffFor <= 0)
            put(run, art[SnowmanArt::carrot],
                { { head->x + 0.3 * f * rh, head->y - 0.1 * rh }, sized(SnowmanArt::carrot, 0.95 * rh), 0.95,
                    0.5, 0, f > 0 },
                alpha);
        const auto hat = hatLook(snowman.hat, simulation.toys.santaHats);
        // A hat that is off is skipped here while its timer runs; one lying loose is drawn by
        // writeProps.
        if (snowman.hatOffFor <= 0 && hat)
            put(run, art[hat->picture],
                { { head->x, head->y + hat->rise * rh }, sized(hat->picture, hat->size * rh), 0.5, 0.92, 0,
                    f > 0 },
                alpha);
    }
}

// A prop carries its own position, head radius and kind, so it keeps its size and look without its
// snowman's balls or the current santa setting.
void writeProps(TexturedRun& run, const SnowmanArt& art, const Simulation& simulation)
{
    for (const SnowmanProp& prop : simulation.toys.snowmanProps) {
        Placement at { { prop.x, prop.y }, 1, 0.5, 0.5, prop.angle, prop.facing > 0 };
        SnowmanArt::Name picture = SnowmanArt::carrot;
        double size = 0.95;
        if (!prop.kind.carrot) {
            const auto hat = hatLook(prop.kind.hat, prop.kind.santa);
            if (!hat)
                continue;
            picture = hat->picture;
            size = hat->size;
            at.fy = 0.8;
        }
        // Set last, because the scale depends on which picture was chosen above.
        at.k = size * prop.headRadius / art[picture].contentWidth;
        put(run, art[picture], at, prop.opacity());
    }
}

void writeChunks(TexturedRun& run, const SnowChunkArt& art, const Simulation& simulation)
{
    for (const SnowChunk& chunk : simulation.toys.snowChunks) {
        const ArtPicture& p = chunk.big ? art.big : art.small;
        const double w = 1.4 * chunk.size;
        // The height follows the picture's own proportions, so a chunk is never stretched.
        const double h = w * p.height / p.width;
        run.put(then(translate(chunk.x, chunk.y), rotate(chunk.angle * degrees), translate(-w / 2, -h / 2),
                    scale(w / p.width, h / p.height)),
            p, faded(chunk.opacity()));
    }
}

} // namespace

SnowmanDrawing::SnowmanDrawing(GpuCommands& gpu, ArtSlot<SnowmanArt> art, ArtSlot<SnowChunkArt> chunkArt)
    : PictureDrawer(gpu, capacity, art)
    , chunkArt_(chunkArt)
{
}

DrawerCounts SnowmanDrawing::write(const Simulation& simulation, int slot, double, double)
{
    const SnowToys& toys = simulation.toys;
    // The pictures are loaded by the first frame with a toy to draw, not before.
    if (toys.balls.empty() && toys.fightBalls.empty() && toys.snowmanProps.empty() && toys.snowChunks.empty())
        return {};
    const SnowmanArt* art = art_.get();
    if (art == nullptr || !sprites_.prepare())
        return {};
    // The run holds 400 records and drops what does not fit, so when it overflows the parts
    // written last, chunks and props, are lost first.
    TexturedRun run = sprites_.run(slot);
    writeArms(run, *art, simulation);
    writeBalls(run, *art, simulation);
    writeDress(run, *art, simulation);
    writeProps(run, *art, simulation);
    // The chunk pictures are asked for only when there are chunks, and their absence leaves the
    // rest of the run intact.
    if (!toys.snowChunks.empty()) {
        if (const SnowChunkArt* chunks = chunkArt_.get())
            writeChunks(run, *chunks, simulation);
    }
    // Comes after the last put, since it stores the count that decides how many records are
    // uploaded.
    sprites_.written(slot, run);
    return { run.count(), 0, 0, 0, 0, 0 };
}

void SnowmanDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    drawMain(pass, counts, slot, gpu, Batching::textureRuns);
}

} // namespace kelvara::app
