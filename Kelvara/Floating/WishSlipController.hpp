#pragma once
// Shows the wish slip, 520 × 330, in the middle of the gift's screen and ends it: sent (the slip hands
// the cleaned words and the point the wish star rises from, 32 pt above its centre) or dismissed (a
// press outside it, Escape unless an input method is composing, or a new slip). Once the wish is on its
// way nothing dismisses it. Each slip's `onSend` or `onDismiss` runs exactly once.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Floating/WishModel.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"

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

class WishSlipView;

class WishSlipController final : public QObject {
    Q_OBJECT
public:
    static constexpr double panelWidth = 520;
    static constexpr double panelHeight = 330;
    static constexpr double starLift = 32; // the star rises this far above the slip's centre

    using SendHandler = std::function<void(std::optional<std::string> words, Vec2 point)>;

    WishSlipController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
        platform::MotionPreference* motion, QObject* parent = nullptr);
    ~WishSlipController() override;

    void setClock(PanelClock clock) { clock_ = std::move(clock); }

    // The slip centred on the visible frame (global, y down; none: around the origin). An open slip is
    // dismissed first.
    void show(const std::optional<kelvara::Rect>& visibleFrame, SendHandler onSend,
        std::function<void()> onDismiss);
    // Closes the slip unsent, unless its wish is on its way.
    void dismissUnlessSending();
    // Closes the slip without its handlers (it never showed).
    void discard()
    {
        onSend_ = nullptr;
        onDismiss_ = nullptr;
        close(false, std::nullopt, {});
    }

    WishPanelWindow* panel() const { return panel_.data(); }
    WishModel* model() const { return model_.data(); }
    WishSlipView* view() const;

private:
    void finishSend(std::optional<std::string> words);
    void close(bool sent, std::optional<std::string> words, Vec2 point);

    platform::Scheduler& scheduler_;
    platform::ClickMonitor* clicks_;
    platform::MotionPreference* motion_;
    PanelClock clock_ = steadySeconds;
    QPointer<WishPanelWindow> panel_;
    std::unique_ptr<OutsideClicks> monitors_;
    SendHandler onSend_;
    std::function<void()> onDismiss_;
    QPointer<WishModel> model_;
};

} // namespace kelvara::app
