#pragma once
// A weather view on fakes: a hand-driven frame clock and mouse, a recording GPU and a window and
// aurora panel that remember what they were told.

#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/View/AuroraPanel.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/Fakes/FakeFrameClock.hpp"
#include "Platform/Fakes/FakePointer.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelvara::app::testing {

class FakeViewWindow final : public ViewWindow {
public:
    Rect frameRect { 0, 0, 1470, 956 };
    double scale = 2;
    double refresh = 60;
    bool ignores = true;
    std::vector<CursorShape> cursors;
    std::optional<double> drawableScale;

    Rect frame() const override { return frameRect; }
    double backingScale() const override { return scale; }
    double refreshRate() const override { return refresh; }
    void setIgnoresMouseEvents(bool value) override { ignores = value; }
    void setCursorShape(CursorShape shape) override { cursors.push_back(shape); }
    void setDrawableScale(double value) override { drawableScale = value; }
    std::optional<CursorShape> cursor() const
    {
        return cursors.empty() ? std::nullopt : std::optional<CursorShape>(cursors.back());
    }
};

class FakeAuroraPanel final : public AuroraPanel {
public:
    bool visible = false;
    int draws = 0;
    int outs = 0;
    int fronts = 0;
    bool isVisible() const override { return visible; }
    void orderOut() override
    {
        ++outs;
        visible = false;
    }
    void orderFront() override
    {
        ++fronts;
        visible = true;
    }
    void drawFrame(const Simulation&) override { ++draws; }
};

class WeatherViewTest : public ::testing::Test {
protected:
    std::unique_ptr<WeatherView> makeView(double width = 1470, double height = 956,
        ViewDefaults defaults = {}, WorldPresses* presses = nullptr, double topInset = 0)
    {
        WeatherViewServices services { clock, sharedPointer, gpu, defaults, nullptr, presses };
        return std::make_unique<WeatherView>(
            7, defaults.renderScale, store, Rect { 0, 0, width, height }, topInset, services);
    }
    // A view in the fake window, its window rectangle matching the view.
    std::unique_ptr<WeatherView> makeShownView(
        double width = 1470, double height = 956, ViewDefaults defaults = {}, WorldPresses* presses = nullptr)
    {
        window.frameRect = { 0, 0, width, height };
        auto view = makeView(width, height, defaults, presses);
        view->moveToWindow(&window);
        return view;
    }
    // Moves the mouse (global points) and lets the clock pass a tick's time, so the next query is fresh.
    void pointAt(double x, double y)
    {
        pointer.moveTo(x, y);
        clock.time += 1.0 / 60.0;
    }
    // One link tick at the clock's time.
    void tick(WeatherView& view)
    {
        clock.time += 1.0 / 60.0;
        view.frame(clock.time);
    }

    platform::FakeFrameClock clock;
    platform::FakePointer pointer;
    platform::SharedPointer sharedPointer { pointer };
    RecordingGpuCommands gpu;
    FakeViewWindow window;
    std::shared_ptr<SnowStore> store = std::make_shared<SnowStore>();
};

} // namespace kelvara::app::testing
