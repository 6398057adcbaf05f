#pragma once
// A screen's overlay on the desktop: the snow window holding the screen's weather view, and the aurora
// window just above the desktop picture.

#include "Kelvara/Overlay/ScreenOverlay.hpp"
#include "Kelvara/View/ViewDefaults.hpp"

#include <functional>
#include <memory>

namespace kelvara::platform {
class FrameClock;
class SharedPointer;
} // namespace kelvara::platform

namespace kelvara::app {

class AuroraWindow;
class FrameLog;
class OverlayWindow;
class SnowRenderer;
class WeatherView;

class WindowOverlay final : public ScreenOverlay {
public:
    struct Services {
        platform::FrameClock& clock;
        platform::SharedPointer& pointer;
        ViewDefaults defaults;
        FrameLog* frameLog = nullptr;
        // Fills each screen renderer's drawer slots; null: snow only.
        std::function<void(SnowRenderer&)> installDrawers = nullptr;
    };

    WindowOverlay(const OverlaySpec& spec, const Services& services);
    ~WindowOverlay() override;

    WeatherView& view() { return *view_; }
    OverlayWindow& snowWindow() { return *panel_; }
    AuroraWindow& auroraWindow() { return *aurora_; }

    std::uint32_t displayID() const override;
    Simulation& world() override;
    kelvara::Rect frame() const override;
    bool isRunning() const override;
    void setRunning(bool running) override;
    void setPowerSaving(bool saving) override;
    void refit(const platform::ScreenInfo& screen, double topInset) override;
    void keepWindowFrames(const platform::ScreenInfo& screen, double topInset) override;
    void close() override;
    void applyViewSettings(const ViewSettings& settings) override;
    bool isVisible(OverlayPart part) const override;
    void showSnowWindow() override;
    kelvara::Rect auroraFrame() const override;
    bool isStranded(OverlayPart part) const override;
    void keepAuroraBelow() override;
    void rejoinAllWorkspaces(OverlayPart part) override;
    void replaceWindow(OverlayPart part, const kelvara::Rect& screenFrame) override;
    double lastFrameTime() const override;
    void restartFrameLink() override;

    bool drawsFireworks() const override;
    bool playWithSnow() const override;
    std::optional<Vec2> pointerInView() override;
    void setPlayHandlers(PlayHandlers handlers) override;

    void setDebugLayers(const DebugLayerFlags& flags) override;

    void setFrameHook(std::function<void(double timestamp)> hook) override;
    void feedWindows(const WindowFeed& feed) override;
    std::optional<WindowRect> dockRect() const override;
    void setDockRect(const std::optional<WindowRect>& rect) override;
    int snowmenCounted() const override;
    void setSnowmenCounted(int count) override;

private:
    OverlayWindow& window(OverlayPart part) const;
    // The view over the frame (global points) with the top inset.
    void fitView(const kelvara::Rect& frame, double topInset);

    std::unique_ptr<OverlayWindow> panel_;
    std::unique_ptr<WeatherView> view_;
    std::unique_ptr<AuroraWindow> aurora_;
    // How far below its screen's top the view's frame begins: the floor is given from the screen's top.
    double originDrop_ = 0;
};

class WindowOverlayFactory final : public OverlayFactory {
public:
    explicit WindowOverlayFactory(WindowOverlay::Services services)
        : services_(std::move(services))
    {
    }
    std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec& spec) override
    {
        return std::make_unique<WindowOverlay>(spec, services_);
    }

private:
    WindowOverlay::Services services_;
};

} // namespace kelvara::app
