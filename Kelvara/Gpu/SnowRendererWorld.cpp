// The renderer's reading of the world: which of the world's records it copies, in what order.
// Toys the world does not carry yet (their fields are checked at compile time) write nothing.

#include "Kelvara/Gpu/SnowRenderer.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Gpu/FoxFallback.hpp"
#include "Kelvara/Gpu/SnowBuffers.hpp"
#include "Kelvara/Gpu/ToyFallback.hpp"

namespace kelvara::app {
namespace {

template <class Splat>
concept DrawnSplat = requires(const Splat& splat)
{
    splat.offsetX;
    splat.offsetY;
    splat.windowX;
    splat.windowY;
    splat.radius;
    splat.age;
    splat.slide;
    splat.parts.begin();
    splat.hidden;
};

template <class Ball>
concept DrawnBall = requires(const Ball& ball)
{
    ball.id;
    ball.x;
    ball.y;
    ball.radius;
    ball.spin;
    ball.state;
    ball.hidden;
};

template <class Snowman>
concept DrawnSnowman = requires(const Snowman& snowman)
{
    snowman.middleID;
    snowman.topID;
    snowman.age;
    snowman.facing;
};

template <class Plough>
concept DrawnPlough = requires(const Plough& plough)
{
    plough.x;
    plough.y;
    plough.direction;
    plough.collected;
    plough.age;
    plough.airborne;
};

template <class Visitor>
concept DrawnVisitor = requires(const Visitor& visitor)
{
    visitor.x;
    visitor.y;
    visitor.direction;
    visitor.phase;
    visitor.age;
    visitor.walked;
    visitor.alert;
};

// A toy type of the world that has grown the fields the drawing reads must satisfy the drawing's
// needs: a renamed field would otherwise draw nothing, silently.
template <class T>
concept LooksDrawable = requires(const T& t)
{
    // Any one of these telltale fields (radius, parts, topID, airborne, walked) makes a type look
    // drawable. A type with none of them passes the asserts below, and its branch in update() then
    // writes nothing.
    t.radius;
}
|| requires(const T& t)
{
    t.parts;
}
|| requires(const T& t)
{
    t.topID;
}
|| requires(const T& t)
{
    t.airborne;
}
|| requires(const T& t)
{
    t.walked;
};
static_assert(!LooksDrawable<Splat> || DrawnSplat<Splat>, "splats lack a field the renderer reads");
// For example, a Snowball that has radius but whose spin is renamed stops the build here.
static_assert(!LooksDrawable<Snowball> || DrawnBall<Snowball>, "snowballs lack a field the renderer reads");
static_assert(!LooksDrawable<Snowman> || DrawnSnowman<Snowman>, "snowmen lack a field the renderer reads");
static_assert(!LooksDrawable<Plough> || DrawnPlough<Plough>, "the plough lacks a field the renderer reads");
static_assert(
    !LooksDrawable<Visitor> || DrawnVisitor<Visitor>, "the visitor lacks a field the renderer reads");

// A slot with no drawer set counts as having no art, so the fallback shapes stand in for it.
bool hasArt(const SpriteDrawer* drawer)
{
    return drawer != nullptr && drawer->hasArt();
}

} // namespace

// renderFrame() asks whether the slot is busy before it calls the lambda, so a skipped frame
// leaves the staging arrays untouched.
bool SnowRenderer::render(const Simulation& simulation, double viewWidth, double viewHeight)
{
    return renderFrame(
        [&](int slot) { return update(simulation, slot, viewWidth, viewHeight); }, viewWidth, viewHeight);
}

// The order of the calls is the layout of the snow buffer: each writer starts where the previous
// one ended and returns its own end. With 10 splat parts and 100 far flakes, splatEnd is 10 and
// layer0End is 110. Moving a call therefore means changing the ranges in RenderCounts and their
// readers too.
RenderCounts SnowRenderer::update(const Simulation& simulation, int slot, double viewWidth, double viewHeight)
{
    RenderCounts counts;
    const std::span<SnowInstance> snow(staging_.snow);
    // May be null. The visibility lambda uses it without a test, so it may be called only when the
    // flag that frame() hands to the writers is true.
    const WindowMask* mask = simulation.windowMask.get();
    auto visibility = [mask](int layer, bool thrown, double x, double y, double key) {
        const WindowMask::Visibility seen = mask->visibility(x, y, static_cast<Depth>(layer), key, thrown);
        return std::pair { seen.alpha, seen.scale };
    };
    // Taken anew before each layer pass.
    auto frame = [&] {
        return snow_buffers::FlakeFrame { flakeLead, mask != nullptr && mask->isActive(),
            simulation.blizzard };
    };
    // Writes one depth's particles from start on and returns the end of the range, passed out
    // through withParticles().
    auto layerPass = [&](Depth depth, int start) {
        const auto& layer = snow_buffers::flakeLayers[static_cast<std::size_t>(depthIndex(depth))];
        return simulation.withParticles(depth, [&](std::span<const Particle> particles) {
            return snow_buffers::writeFlakeLayer(
                particles, snow, start, capacity_, layer, frame(), visibility);
        });
    };

    using SplatType = typename decltype(simulation.toys.splats)::value_type;
    counts.splatStart = 0;
    if constexpr (DrawnSplat<SplatType>)
        counts.splatEnd = snow_buffers::writeSplatParts(simulation.toys.splats, snow, 0, capacity_);
    counts.layer0End = layerPass(Depth::far, counts.splatEnd);
    const int middleEnd = layerPass(Depth::middle, counts.layer0End);
    counts.pileFlakesEnd = snow_buffers::writePileFlakes(simulation.visiblePiles, snow, middleEnd, capacity_);
    // Reads the middle particles a second time, now together with the piles, because the glints
    // have a range of their own behind the pile flakes.
    counts.glintsEnd = simulation.withParticles(Depth::middle, [&](std::span<const Particle> particles) {
        return snow_buffers::writeGlints(
            particles, simulation.visiblePiles, snow, counts.pileFlakesEnd, capacity_, frame(), visibility);
    });
    // The close layer goes last, so its end is also the number of snow records to upload.
    counts.layer2End = layerPass(Depth::close, counts.glintsEnd);
    counts.pileVertices = snow_buffers::writePileMesh(
        simulation.visiblePiles, std::span(staging_.pile), std::span(staging_.samples));

    const std::span<BallInstance> balls(staging_.balls);
    // Shadows and balls share one array, shadows first. The first() call needs an array of at
    // least splatShadowQuota records. With 5 shadows the balls begin at index 5.
    if constexpr (DrawnSplat<SplatType>)
        counts.splatShadows
            = snow_buffers::writeSplatShadows(simulation.toys.splats, balls.first(splatShadowQuota));
    using BallType = typename decltype(simulation.toys.balls)::value_type;
    using SnowmanType = typename decltype(simulation.toys.snowmen)::value_type;
    // Asked only with toys about, so that no frame without them loads the snowman's pictures.
    const bool toys = !simulation.toys.balls.empty() || !simulation.toys.fightBalls.empty()
        || !simulation.toys.snowmen.empty();
    const bool snowmanArt = toys && hasArt(drawer(DrawerKind::snowman));
    if constexpr (DrawnBall<BallType> && DrawnSnowman<SnowmanType>)
        counts.balls = snow_buffers::writeBalls(simulation.toys.balls, simulation.toys.fightBalls,
            simulation.toys.snowmen, snowmanArt,
            balls.subspan(static_cast<std::size_t>(counts.splatShadows)));

    // Fallback toys: snowman extras, the plough's heap and body, then the fox.
    DecorShapes decor { std::span(staging_.decor) };
    if constexpr (DrawnBall<BallType> && DrawnSnowman<SnowmanType>) {
        // Without toys snowmanArt is false as well, so this call also runs on such frames, with
        // empty lists of snowmen and balls.
        if (!snowmanArt)
            toy_fallback::snowmen(
                decor, simulation.toys.snowmen, simulation.toys.balls, simulation.toys.santaHats);
    }
    using PloughType = typename decltype(simulation.toys.plough)::value_type;
    if constexpr (DrawnPlough<PloughType>) {
        if (simulation.toys.plough) {
            const toy_fallback::PloughState plough = toy_fallback::ploughState(*simulation.toys.plough);
            // The heap is written whether or not the plough has art; only the body gives way to
            // the drawer's pictures.
            toy_fallback::ploughHeap(decor, plough);
            if (!hasArt(drawer(DrawerKind::plough)))
                toy_fallback::ploughBody(decor, plough);
        }
    }
    using VisitorType = typename decltype(simulation.foxState.visitor)::value_type;
    if constexpr (DrawnVisitor<VisitorType>) {
        if (simulation.foxState.visitor && !hasArt(drawer(DrawerKind::fox)))
            fox_fallback::drawFox(decor, fox_fallback::foxState(*simulation.foxState.visitor));
    }
    // Taken after the last fallback shape, so that it covers the snowman, plough and fox vertices
    // together.
    counts.decorVertices = decor.count();

    writeDrawers(simulation, slot, viewWidth, viewHeight, counts);
    counts.topInset = simulation.topInset;
    // The floor stays unset when the world reaches the view's bottom. A world 900 high in a view
    // of 1000 gives a floor of 900; at 1000 there is none.
    if (simulation.height < viewHeight)
        counts.floor = simulation.height;
    return counts;
}

} // namespace kelvara::app
