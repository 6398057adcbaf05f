// The weather view's window feed and sizing on fakes.
#include "tests/Kelvara/View/WeatherViewFixture.hpp"

#include "Kelvara/View/WindowSnapshot.hpp"

namespace kelvara::app::testing {
namespace {

// Feeds window lists to a weather view and checks the rectangles, piles, snow mask and drawing
// scale that result. tracked() builds a window from an id and a layer, feed() passes the list on
// as one poll, and ids() reads back the order the view kept. The last tests change the view's
// window, size and inset instead and check that the simulation and the drawable follow.
TrackedWindow tracked(std::uint32_t id, int layer, Rect frame = { 100, 200, 400, 300 })
{
    TrackedWindow window;
    window.id = id;
    window.frame = frame;
    window.layer = layer;
    window.holdsSnow = layer == 0;
    return window;
}

const WindowRect dock { dockWindowID, 300, 900, 800, 56, true, false, false };

// Keeps the view's order, so a comparison checks the dock's place as well as its presence.
std::vector<std::uint32_t> ids(const WeatherView& view)
{
    std::vector<std::uint32_t> out;
    for (const WindowRect& rect : view.windowRects())
        out.push_back(rect.id);
    return out;
}

void feed(WeatherView& view, const std::vector<TrackedWindow>& windows, bool dockHere = true,
    const std::vector<Rect>& content = {})
{
    // The time is the same 50 in each poll, so whatever moves between polls does not come from it.
    view.update(windows, false, dockHere, {}, content, 0.001, 50);
}

TEST_F(WeatherViewTest, DockGoesBeforeTheFirstWindowAtLayer20OrBelow)
{
    auto view = makeShownView();
    view->dockRect = dock;
    // 24 is above 20 and stays in front; 3 is the first layer at 20 or below, so the dock goes
    // just before it.
    feed(*view, { tracked(1, 24), tracked(2, 3), tracked(3, 0) });
    EXPECT_EQ(ids(*view), (std::vector<std::uint32_t> { 1, dockWindowID, 2, 3 }));
    // Layer 20 itself counts as below the dock.
    feed(*view, { tracked(1, 25), tracked(2, 20) });
    EXPECT_EQ(ids(*view), (std::vector<std::uint32_t> { 1, dockWindowID, 2 }));
}

TEST_F(WeatherViewTest, DockComesLastAboveEveryWindowOrIsLeftOut)
{
    auto view = makeShownView();
    view->dockRect = dock;
    feed(*view, { tracked(1, 25) });
    EXPECT_EQ(ids(*view), (std::vector<std::uint32_t> { 1, dockWindowID }));
    // The dock's rectangle is still set, but the poll says the dock is not here, and that is
    // enough to leave it out.
    feed(*view, { tracked(1, 25) }, false);
    EXPECT_EQ(ids(*view), (std::vector<std::uint32_t> { 1 }));
    view->dockRect.reset();
    // The other way round: the dock is said to be here but has no rectangle.
    feed(*view, { tracked(1, 0) }, true);
    EXPECT_EQ(ids(*view), (std::vector<std::uint32_t> { 1 }));
}

TEST_F(WeatherViewTest, WindowsBecomeViewPointsWithWidgetFlags)
{
    auto view = makeShownView();
    // The display starts at x 1470, so a window at 1500 lands at 30 and one at 1000 at -470.
    view->displayOrigin = { 1470, 0 };
    TrackedWindow widget = tracked(5, 0, { 1500, 40, 200, 100 });
    widget.isWidget = true;
    widget.holdsSnow = true;
    TrackedWindow dragged = widget;
    dragged.id = 6;
    dragged.liveDrag = true;
    const TrackedWindow left = tracked(7, 0, { 1000, 300, 300, 200 }); // on the screen to the left
    feed(*view, { widget, dragged, left });
    const auto& rects = view->windowRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (WindowRect { 5, 30, 40, 200, 100, true, false, false }));
    // A widget in a live drag differs from a resting one in the last flag alone.
    EXPECT_EQ(rects[1], (WindowRect { 6, 30, 40, 200, 100, true, false, true }));
    EXPECT_EQ(rects[2], (WindowRect { 7, -470, 300, 300, 200, true, true, true }));
}

TEST_F(WeatherViewTest, WindowsGetPilesAndTheirContentMasksSnow)
{
    auto view = makeShownView();
    // The second content rectangle ends at -10 and the third starts at the view's right edge,
    // 1470, so neither covers part of the view.
    feed(*view, { tracked(11, 0) }, false,
        { Rect { 100, 200, 400, 300 }, Rect { -50, -50, 40, 40 }, Rect { 1470, 0, 10, 10 } });
    EXPECT_EQ(view->simulation().piles.count(11), 1u);
    EXPECT_FALSE(view->surfaces().surfaces.empty());
    const WindowMask& mask = *view->simulation().windowMask;
    EXPECT_DOUBLE_EQ(mask.exposure(300, 350), 0); // inside the window's content
    EXPECT_DOUBLE_EQ(mask.exposure(1000, 700), 1);
}

TEST_F(WeatherViewTest, KeepPilesFullRefillsEveryFiveSecondsOfWorldTime)
{
    ViewDefaults defaults;
    defaults.keepPilesFull = true;
    auto view = makeShownView(1470, 956, defaults);
    feed(*view, { tracked(11, 0) });
    const double first = view->lastAutoFill();
    EXPECT_DOUBLE_EQ(first, view->simulation().time);
    // No world time has passed since the first fill, so this poll must not fill again.
    feed(*view, { tracked(11, 0) });
    EXPECT_DOUBLE_EQ(view->lastAutoFill(), first);
    // Moves the world's own clock past the five seconds; the poll's time stays at 50.
    view->simulation().time += 5.5;
    feed(*view, { tracked(11, 0) });
    EXPECT_DOUBLE_EQ(view->lastAutoFill(), first + 5.5);
}

TEST_F(WeatherViewTest, DrawableScaleFollowsTheWindowOrTheRenderScale)
{
    auto view = makeView();
    view->updateDrawableSize();
    // Without a window to ask, the scale falls back to 2.
    EXPECT_DOUBLE_EQ(view->drawableScale(), 2); // no window
    window.scale = 1;
    view->moveToWindow(&window);
    EXPECT_EQ(window.drawableScale, 1);
    ViewDefaults defaults;
    defaults.renderScale = 1;
    window.scale = 2;
    auto fixed = makeView(1470, 956, defaults);
    fixed->moveToWindow(&window);
    // The fixed render scale of 1 wins over the window's 2.
    EXPECT_EQ(window.drawableScale, 1);
}

TEST_F(WeatherViewTest, ResizingFollowsTheNewAreaAndInset)
{
    auto view = makeShownView(2940, 1912);
    // Both sides are doubled, so the area is four times 1470 × 956 and the limit four times 1500.
    EXPECT_EQ(view->simulation().particleLimit(), 6000);
    view->setFrameSize(1470, 956);
    EXPECT_DOUBLE_EQ(view->simulation().width, 1470);
    EXPECT_EQ(view->simulation().particleLimit(), 1500);
    view->setTopInset(24);
    EXPECT_DOUBLE_EQ(view->simulation().topInset, 24);
    // The inset does not shorten the world.
    EXPECT_DOUBLE_EQ(view->simulation().height, 956);
}

} // namespace
} // namespace kelvara::app::testing
