#pragma once
// The floating panels on the desktop: Santa's note card and the tree panel, placed on the screen of the
// overlay they belong to. The letter, the wish slip and the snow card plug in here when they exist.

#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/TreePanelController.hpp"
#include "Kelvara/Overlay/ScreenOverlay.hpp"

#include <QObject>

namespace kelvara::platform {
class ClickMonitor;
class MotionPreference;
class Scheduler;
class ScreenSource;
} // namespace kelvara::platform

namespace kelvara::app {

class DesktopPanels final : public QObject, public FloatingPanels {
    Q_OBJECT
public:
    // Each panel hears presses outside it (left and right) on a monitor of its own, as both may be open at
    // once; either may be null.
    struct Monitors {
        platform::ClickMonitor* quoteCard = nullptr;
        platform::ClickMonitor* treePanel = nullptr;
    };
    DesktopPanels(platform::ScreenSource& screens, platform::Scheduler& scheduler, Monitors clicks,
        platform::MotionPreference* motion, QObject* parent = nullptr);

    bool quoteCardOpen() const override { return quoteCard_.isOpen(); }
    bool anyOpen() const override { return quoteCard_.isOpen() || treePanel_.panel() != nullptr; }
    void showTreePanel(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& overlay) override;
    void hideTreePanel() override { treePanel_.hide(); }
    void refreshTreePanel() override { treePanel_.refresh(); }
    void closeFor(const ScreenOverlay& overlay) override;
    void refreshTreePanelFor(const ScreenOverlay& overlay) override;
    void closeQuoteCardFor(const ScreenOverlay& overlay) override;
    bool showQuote(const std::string& text, Vec2 point, const ScreenOverlay& overlay, double seconds,
        std::function<void()> onClose) override;

    // The screen of the overlay as the placement wants it: its visible frame in the y-up space.
    PanelScreen screenOf(const ScreenOverlay& overlay) const;

    QuoteCardController& quoteCard() { return quoteCard_; }
    TreePanelController& treePanel() { return treePanel_; }

private:
    platform::ScreenSource& screens_;
    QuoteCardController quoteCard_;
    TreePanelController treePanel_;
};

} // namespace kelvara::app
