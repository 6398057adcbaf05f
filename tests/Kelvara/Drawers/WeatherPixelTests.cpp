// The weathers drawn from light, on a real OpenGL context: a world stepped by the scenario harness
// with one weather on and no snow puts light where the model's items are and leaves the rest of the
// screen clear. KELVARA_SAVE_RENDERS saves the pictures. Also a picture's way to the GPU.

#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/WeatherDrawers.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kelvara::app {
namespace {

using testing::pixelAt;

// The scenario, the drawing target and the test grid all take this size, so a model position can
// be used directly as a pixel position.
constexpr int viewWidth = 735;
constexpr int viewHeight = 478;

// A screen without snow: the weather alone.
scenario::ScenarioDef weatherDef()
{
    scenario::ScenarioDef def;
    def.width = viewWidth;
    def.height = viewHeight;
    def.topInset = 0;
    // With no snow particles, whatever alpha the picture holds comes from the weather under test.
    // A single flake would make the checks for clear pixels fail.
    def.particleLimit = 0;
    return def;
}

// Renders one frame of the world as it stands and returns its pixels. The world is const and is
// not stepped here, so the item positions that a test reads afterwards are the ones that were
// drawn.
QImage draw(GpuContext& context, const Simulation& world)
{
    GlOffscreenTarget target({ viewWidth, viewHeight });
    GlCommands gpu(context, target);
    SnowRenderer renderer(world.layers.capacity(), gpu);
    // The drawers have to be in place before render, and the leaves drawer is looked up again
    // below. That art check runs for each weather drawn here, so a missing foliage atlas fails the
    // rain test too.
    installWeatherDrawers(renderer);
    EXPECT_TRUE(renderer.render(world, viewWidth, viewHeight));
    EXPECT_TRUE(renderer.drawer(DrawerKind::leaves)->hasArt()) << "the foliage atlas did not load";
    gpu.finish();
    return target.read();
}

// The brightest alpha within a pixel of (x, y).
int alphaNear(const QImage& image, double x, double y)
{
    // Searches a 3 by 3 block around the pixel holding the point: (10.7, 4.2) looks at x 9 to 11
    // and y 3 to 5. Pixels off the image are skipped, so a point well outside gives 0. The floor
    // keeps slightly negative positions off pixel 0, where a plain cast would put them.
    int most = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(std::floor(x)) + dx;
            const int py = static_cast<int>(std::floor(y)) + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height())
                most = std::max(most, pixelAt(image, px, py).a);
        }
    }
    return most;
}

// Every grid point farther than the model's items reach is transparent; answers how many were checked.
int expectClearAway(
    const QImage& image, const std::function<bool(double x, double y)>& nearItem, int bottomMargin = 30)
{
    int checked = 0;
    // With the default margin the grid has 104 columns and 64 rows, 6656 points in all, less those
    // that nearItem excuses.
    for (int y = 4; y < viewHeight - bottomMargin; y += 7) {
        for (int x = 4; x < viewWidth - 4; x += 7) {
            if (nearItem(x, y))
                continue;
            // The count includes a failing point, and the first failure ends the scan so that a
            // badly wrong picture logs one message and not thousands. Callers require a minimum
            // count, because a nearItem that excused the whole screen would otherwise pass.
            ++checked;
            EXPECT_EQ(pixelAt(image, x, y).a, 0) << x << "," << y;
            if (pixelAt(image, x, y).a != 0)
                return checked;
        }
    }
    return checked;
}

TEST(WeatherPixels, RainStreaksWhereTheDropsFall)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene(weatherDef());
    scene.start(0);
    Rain& rain = scene.world().rain();
    rain.amount = 0.7;
    // A lightning flash tints the sky and would spoil the check that the rest of the screen is
    // clear.
    rain.lightning = false;
    rain.setRaining(true);
    scene.run(1.5);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-rain");

    int drops = 0;
    int shown = 0;
    for (const RainDrop& drop : rain.drops) {
        if (drop.depth == Depth::far || drop.y < 5 || drop.y > viewHeight - 5 || drop.x < 5
            || drop.x > viewWidth - 5)
            continue;
        // Only drops that are not far and lie at least 5 points inside the edges have to be
        // visible. The far ones still count as items in the clear check below.
        ++drops;
        shown += alphaNear(image, drop.x, drop.y) > 20 ? 1 : 0;
    }
    // Guards against passing on an empty sky. The next line allows about a tenth to be missed, in
    // whole numbers: of 11 drops, 99 / 10 gives 9 that must show.
    ASSERT_GT(drops, 10);
    EXPECT_GE(shown, drops * 9 / 10);
    const int checked = expectClearAway(
        image,
        [&](double x, double y) {
            for (const RainDrop& drop : rain.drops) {
                // The streak runs from the drop back against its velocity, scaled by depth. For a
                // drop at (100, 200) with vx * s = 4 and vy * s = 30, the box spans x 91 to 105
                // and y 165 to 205. Taking min and max keeps it right for wind from either side.
                const double s = Rain::depthScale(drop.depth);
                // Within the streak's box, widened by a few points.
                const double x0 = std::min(drop.x, drop.x - drop.vx * s) - 5;
                const double x1 = std::max(drop.x, drop.x - drop.vx * s) + 5;
                if (x >= x0 && x <= x1 && y >= drop.y - drop.vy * s - 5 && y <= drop.y + 5)
                    return true;
            }
            for (const RainDroplet& droplet : rain.droplets) {
                if (std::hypot(droplet.x - x, droplet.y - y) < 6)
                    return true;
            }
            for (const MistBlob& blob : rain.mist) {
                // Fainter blobs earn no allowance: 0.002 of 255 is about half a step of alpha.
                if (blob.alpha > 0.002 && std::hypot(blob.x - x, blob.y - y) < blob.radius + 2)
                    return true;
            }
            return false;
        },
        40);
    EXPECT_GT(checked, 30);
}

TEST(WeatherPixels, LightningLightsTheWholeSky)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene(weatherDef());
    scene.start(0);
    Rain& rain = scene.world().rain();
    // The strike is asked for directly and rain is never switched on, so the test does not depend
    // on when a storm would produce one. The short run after it leaves the bolt still present,
    // which the assertion on rain.bolt confirms.
    rain.strikeLightning(viewWidth, viewHeight, 0);
    scene.run(0.05);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-lightning");
    // The sky flash tints every corner; the bolt is brighter than the flash.
    for (const QPoint corner : { QPoint(2, 2), QPoint(viewWidth - 3, 2), QPoint(2, viewHeight - 3) })
        EXPECT_GT(pixelAt(image, corner.x(), corner.y()).b, 10);
    ASSERT_TRUE(rain.bolt);
    // The bolt keeps its points in one array, and each range marks a part of it. This takes the
    // third point of the first range, so that range must hold at least three points.
    const Vec2 p = rain.bolt->points[rain.bolt->ranges[0].begin + 2];
    EXPECT_GT(pixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y)).b, pixelAt(image, 2, 2).b + 60);
}

TEST(WeatherPixels, FireworksBurstWhereTheStarsAre)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene(weatherDef());
    scene.start(0);
    Fireworks& fireworks = scene.world().fireworks();
    // Storage is prepared before the first launch.
    fireworks.prepareStorage();
    fireworks.launch(250, 160, viewHeight);
    fireworks.launch(520, 200, viewHeight);
    // Burst and let the flashes fade: stars, trails and smoke remain.
    for (int i = 0; i < 200 && (fireworks.flashes.empty() || fireworks.sparks.size() < 50); ++i)
        scene.run(1.0 / 60);
    // The loop above ends once there is a flash and at least 50 sparks, or after 200 frames, about
    // 3.3 seconds. If no burst came, the assertion below stops the test instead of the loop
    // running on.
    scene.run(0.45);
    ASSERT_GT(fireworks.sparks.size(), 50u);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-fireworks");

    int stars = 0;
    int shown = 0;
    for (const FireworkSpark& spark : fireworks.sparks) {
        // Sparks of other kinds, faded stars and those near an edge need not be visible, but the
        // clear check still allows for them.
        if (spark.kind != FireworkSpark::Kind::star || spark.appearance().alpha < 0.5 || spark.x < 5
            || spark.x > viewWidth - 5 || spark.y < 5 || spark.y > viewHeight - 5)
            continue;
        ++stars;
        shown += alphaNear(image, spark.x, spark.y) > 40 ? 1 : 0;
    }
    ASSERT_GT(stars, 10);
    EXPECT_GE(shown, stars * 9 / 10);
    const int checked = expectClearAway(image, [&](double x, double y) {
        // Each spark gets a wide 30 point circle and its trail points a narrow one, since a trail
        // reaches well away from the spark's present place.
        for (const FireworkSpark& spark : fireworks.sparks) {
            if (std::hypot(spark.x - x, spark.y - y) < 30)
                return true;
            for (int i = 0; i < spark.trailCount; ++i) {
                const PointF p = spark.trailPoint(i, fireworks);
                if (std::hypot(p.x - x, p.y - y) < 6)
                    return true;
            }
        }
        for (const SmokePuff& puff : fireworks.smoke) {
            if (std::hypot(puff.x - x, puff.y - y) < puff.endRadius + 4)
                return true;
        }
        for (const FireworkFlash& flash : fireworks.flashes) {
            if (std::hypot(flash.x - x, flash.y - y) < flash.radius + 2)
                return true;
        }
        return false;
    });
    EXPECT_GT(checked, 30);
}

TEST(WeatherPixels, StarfallShowsStarsAndMeteors)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene(weatherDef());
    scene.start(0);
    Starfall& starfall = scene.world().starfall();
    starfall.setIsOn(true);
    scene.run(2.5); // the star field fades in
    // The shower starts only after the field has faded in, so one picture shows both stars and
    // meteors.
    starfall.startShower();
    scene.run(1.2);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-starfall");

    int stars = 0;
    int shown = 0;
    for (const Star& star : starfall.stars) {
        if (star.brightness < 0.3 || star.x < 3 || star.y < 3 || star.x > viewWidth - 3
            || star.y > viewHeight - 3)
            continue;
        ++stars;
        shown += alphaNear(image, star.x, star.y) > 20 ? 1 : 0;
    }
    ASSERT_GT(stars, 5);
    EXPECT_GE(shown, stars * 9 / 10);
    int meteors = 0;
    for (const Meteor& meteor : starfall.meteors) {
        if (meteor.brightness() > 0.3 && meteor.x > 3 && meteor.y > 3 && meteor.x < viewWidth - 3
            && meteor.y < viewHeight - 3) {
            ++meteors;
            // Each bright meteor inside the edges must show at its head. Their number is only
            // recorded as a test property, with no minimum, unlike the stars.
            EXPECT_GT(alphaNear(image, meteor.x, meteor.y), 60);
        }
    }
    const int checked = expectClearAway(image, [&](double x, double y) {
        for (const Star& star : starfall.stars) {
            if (std::hypot(star.x - x, star.y - y) < star.size + 3)
                return true;
        }
        for (const Meteor& meteor : starfall.meteors) {
            const double speed = std::hypot(meteor.vx, meteor.vy);
            const double length = meteor.tailLength();
            // Near the head or the segment of its tail.
            const double tx = speed > 0 ? -meteor.vx / speed : 0;
            // The tail points against the velocity as a unit vector. A meteor at rest gets a zero
            // vector, which avoids dividing by zero and leaves just the circle round its head.
            const double ty = speed > 0 ? -meteor.vy / speed : 0;
            // Projects the point on the tail and clamps it to the segment. With the head at (100,
            // 100), velocity (300, 400) and length 50, the direction is (-0.6, -0.8): the point
            // (70, 60) projects to 50 and lies on the tail's end, while (130, 140) gives -50, is
            // clamped to the head and is 50 away, so it must be clear.
            const double along = std::clamp((x - meteor.x) * tx + (y - meteor.y) * ty, 0.0, length);
            if (std::hypot(meteor.x + tx * along - x, meteor.y + ty * along - y) < 16)
                return true;
        }
        for (const MeteorSpark& spark : starfall.sparks) {
            if (std::hypot(spark.x - x, spark.y - y) < 10 * spark.size + 2)
                return true;
        }
        for (const MeteorFlash& flash : starfall.flashes) {
            if (std::hypot(flash.x - x, flash.y - y) < flash.radius + 24)
                return true;
        }
        for (const MeteorTrain& train : starfall.trains) {
            for (int i = 0; i < train.count; ++i) {
                const PointF p = starfall.trainPoint(train, i);
                if (std::hypot(p.x - x, p.y - y) < 8)
                    return true;
            }
        }
        return false;
    });
    EXPECT_GT(checked, 30);
    RecordProperty("meteors", meteors);
}

TEST(WeatherPixels, FirefliesGlowWhereTheyFly)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene(weatherDef());
    scene.start(0);
    Fireflies& fireflies = scene.world().fireflies();
    fireflies.amount = 1;
    fireflies.setOn(true);
    scene.run(4);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-fireflies");

    int bright = 0;
    int shown = 0;
    for (const Firefly& fly : fireflies.flies) {
        if (fly.glow < 0.4)
            continue;
        ++bright;
        shown += alphaNear(image, fly.x, fly.y) > 80 ? 1 : 0;
    }
    ASSERT_GT(bright, 2);
    // Stricter than the other weathers: all the bright flies must show. None are skipped for being
    // near an edge, so a bright one off the screen would fail here.
    EXPECT_EQ(shown, bright);
    const int checked = expectClearAway(image, [&](double x, double y) {
        for (const Firefly& fly : fireflies.flies) {
            // Halves a width into a radius and adds 2 points of slack. Depth 1.0 gives 38 / 2 + 2
            // = 21; depth 1.2 passes the 1.1 limit and gives 41.6 * 1.6 / 2 + 2, about 35.3.
            const double reach = (18 * fly.depth + 20) * (fly.depth > 1.1 ? 1.6 : 1.0) / 2 + 2;
            if (fly.glow >= 0.01 && std::hypot(fly.x - x, fly.y - y) < reach)
                return true;
        }
        return false;
    });
    EXPECT_GT(checked, 100);
}

TEST(PictureTexture, LoadsPremultipliedWithItsFullMipChain)
{
    KELVARA_REQUIRE_GPU(context);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The sides are unequal and not powers of two, so the chain must follow the longer one: widths
    // 37, 18, 9, 4, 2, 1, which is six levels.
    QImage picture(37, 20, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 0, 128));
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("sample.png"))));
    ArtLoader loader(folder.path(), sharedTextureMaker());
    const ArtPicture loaded = loader.picture(QStringLiteral("sample"));
    ASSERT_TRUE(loaded.isValid());
    EXPECT_EQ(loaded.width, 37);

    QOpenGLExtraFunctions& gl = context->gl();
    gl.glBindTexture(GL_TEXTURE_2D, loaded.texture);
    GLint last = 0;
    GLint beyond = 0;
    // Level numbers start at 0, so the last level is the count less one and must be 1 wide. The
    // level after it must not exist, which GL reports as width 0.
    gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, pictures::mipLevels(37, 20) - 1, GL_TEXTURE_WIDTH, &last);
    gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, pictures::mipLevels(37, 20), GL_TEXTURE_WIDTH, &beyond);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(beyond, 0);

    // Level 0 holds the colour premultiplied by its alpha.
    GLuint framebuffer = 0;
    // OpenGL ES has no call to read a texture back, so the texture is attached to a framebuffer
    // and read from there.
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, loaded.texture, 0);
    std::array<unsigned char, 4> texel {};
    // The picture is one flat colour, so any texel will do and the row order does not matter.
    gl.glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // 200 * 128 / 255 is about 100.4 and 100 * 128 / 255 about 50.2. The tolerance of 1 covers
    // rounding; alpha is not scaled and must match exactly.
    EXPECT_NEAR(texel[0], 100, 1);
    EXPECT_NEAR(texel[1], 50, 1);
    EXPECT_EQ(texel[3], 128);
    EXPECT_FALSE(ArtLoader(folder.path(), sharedTextureMaker()).picture(QStringLiteral("missing")).isValid());
}

TEST(WeatherPixels, RestingLeavesLieWhereTheModelHasThemAndNowhereElse)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::ScenarioDef def = weatherDef();
    // The leading 1 is the window's id, matched against pileID further down to count the leaves
    // lying on it.
    def.windows = { WindowRect { 1, 200, 220, 300, 180, true, true, true } };
    scenario::Scenario scene(def);
    scene.start(0);
    Leaves& leaves = scene.world().leaves();
    leaves.amount = 1;
    leaves.setFalling(true);
    scene.run(25);
    leaves.setFalling(false);
    // Nothing steps the world after this, so no new leaf can fall or land before the picture is
    // taken.
    leaves.leaves.clear(); // only those lying on the window and the ground are left
    ASSERT_GT(leaves.resting.size(), 5u);
    const QImage image = draw(*context, scene.world());
    testing::saveOnRequest(image, "weather-leaves-resting");

    // Where each rests: on its pile's rest line at its place.
    struct Place {
        double x, y, reach;
    };
    std::vector<Place> places;
    const PileView piles = scene.world().pileView();
    int onWindow = 0;
    for (const RestingLeaf& rest : leaves.resting) {
        const Pile* pile = piles.pile(rest.place.pileID);
        ASSERT_NE(pile, nullptr);
        // A resting leaf stores its offset from the pile's origin, not a screen position. Leaves
        // outside the pile's spans are left out of places, so they are neither required nor
        // excused.
        const double x = pile->originX + rest.place.offset;
        if (!pile->isInSpans(x))
            continue;
        // Screen y grows downwards, so subtracting the half extent puts the centre above the rest
        // line. A leaf of size 20 gets a reach of 18, and the clear check adds 2 more.
        places.push_back({ x, Leaves::restY(*pile, x) - rest.halfExtent(), rest.size * 0.75 + 3 });
        onWindow += rest.place.pileID == 1 ? 1 : 0;
    }
    ASSERT_GT(onWindow, 0);
    int shown = 0;
    for (const Place& p : places) {
        // Takes the best of five spots across the leaf, from -0.3 to 0.3 of its reach, so a
        // transparent gap in the leaf's outline at the centre does not count as a missing leaf.
        int most = 0;
        for (double dx = -0.3; dx <= 0.3; dx += 0.15)
            most = std::max(most, alphaNear(image, p.x + dx * p.reach, p.y));
        shown += most > 100 ? 1 : 0;
    }
    EXPECT_GE(shown, static_cast<int>(places.size()) * 9 / 10);
    const int checked = expectClearAway(
        image,
        [&](double x, double y) {
            return std::ranges::any_of(
                places, [&](const Place& p) { return std::hypot(p.x - x, p.y - y) < p.reach + 2; });
        },
        0);
    // With no bottom margin the grid also covers the ground, down to row 473, and has 7072 points,
    // so the minimum can be far higher than for the other weathers.
    EXPECT_GT(checked, 1000);
}

} // namespace
} // namespace kelvara::app
