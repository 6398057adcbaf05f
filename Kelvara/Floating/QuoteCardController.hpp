#pragma once
// Shows Santa's note card for a while above a point, one card at a time: a new card ends the one on
// screen (running its close hook once). The card closes when its time is up, when it is clicked, on a
// press anywhere else, or when the overlay it belongs to asks.

#include "Kelvara/Floating/FloatingPlacement.hpp"
#include "Platform/Scheduler.hpp"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara::platform {
class ClickMonitor;
class MotionPreference;
} // namespace kelvara::platform

namespace kelvara::app {

class OutsideClicks;
class TreePanelWindow;

// Where a panel goes: the visible frame of its screen in the y-up space (none: unknown), and the mirror
// to the window's space.
struct PanelScreen {
    std::optional<kelvara::Rect> visibleFrame;
    DesktopFlip flip;
};

class QuoteCardController final : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeSeconds = 0.25;

    QuoteCardController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
        platform::MotionPreference* motion, QObject* parent = nullptr);
    ~QuoteCardController() override;

    // The card with the text above the point (y up) for the given seconds; `owner` names the overlay the
    // card belongs to (compared, never followed).
    void show(const std::string& text, Vec2 point, const PanelScreen& screen, const void* owner,
        double seconds, std::function<void()> onClose);
    // Ends the card on screen; safe at any time, any number of times.
    void close();

    bool isOpen() const { return panel_ != nullptr; }
    const void* owner() const { return owner_; }
    TreePanelWindow* panel() const { return panel_.get(); }

private:
    platform::Scheduler& scheduler_;
    platform::ClickMonitor* clicks_;
    platform::MotionPreference* motion_;
    std::unique_ptr<TreePanelWindow> panel_;
    std::unique_ptr<OutsideClicks> monitors_;
    platform::Scheduler::TimerID timer_ = 0;
    std::function<void()> onClose_;
    const void* owner_ = nullptr;
};

} // namespace kelvara::app
