#pragma once
// The floating panels on the desktop: Santa's note card, the tree panel, Santa's letter, the wish slip
// and the snow card, placed on the screen of the overlay they belong to. The snow card opens once the
// program has plugged in what it reads (the settings it starts from and its folder's cleaner).

#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Kelvara/Floating/TreePanelController.hpp"
#include "Kelvara/Floating/WishSlipController.hpp"
#include "Kelvara/Overlay/ScreenOverlay.hpp"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvara::platform {
class ClickMonitor;
class MotionPreference;
class Scheduler;
class ScreenSource;
} // namespace kelvara::platform

namespace kelvara::app {

// What a snow card reads from the program when it opens, and how the card's folder is emptied.
struct SnowCardInputs {
    std::function<QString()> fromName; // the name Santa calls the user
    std::function<QString()> wallpaperID; // the snow's painting, seen through the window-snow card
    std::function<bool()> footer; // the small "made with" line on shared cards
    std::function<void()> clearTempFolder; // spares the files handed to other programs
    SnowCardController::Outlets outlets = {}; // what the card's actions reach
};

class DesktopPanels final : public QObject, public FloatingPanels {
    Q_OBJECT
public:
    // Each panel hears presses outside it (left and right) on a monitor of its own, as several may be open
    // at once; any may be null.
    struct Monitors {
        platform::ClickMonitor* quoteCard = nullptr;
        platform::ClickMonitor* treePanel = nullptr;
        platform::ClickMonitor* letter = nullptr;
        platform::ClickMonitor* wishSlip = nullptr;
    };
    DesktopPanels(platform::ScreenSource& screens, platform::Scheduler& scheduler, Monitors clicks,
        platform::MotionPreference* motion, QObject* parent = nullptr);

    bool quoteCardOpen() const override { return quoteCard_.isOpen(); }
    bool letterOpen() const override { return letter_.panel() != nullptr; }
    bool wishSlipOpen() const override { return wishSlip_.panel() != nullptr; }
    bool snowCardOpen() const override { return snowCard_ && snowCard_->isOpen(); }
    bool anyOpen() const override
    {
        return quoteCard_.isOpen() || treePanel_.panel() != nullptr || letterOpen() || wishSlipOpen()
            || snowCardOpen();
    }
    void showTreePanel(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& overlay) override;
    void hideTreePanel() override { treePanel_.hide(); }
    void refreshTreePanel() override { treePanel_.refresh(); }
    void closeFor(const ScreenOverlay& overlay) override;
    void refreshTreePanelFor(const ScreenOverlay& overlay) override;
    void closeQuoteCardFor(const ScreenOverlay& overlay) override;
    bool showQuote(const std::string& text, Vec2 point, const ScreenOverlay& overlay, double seconds,
        std::function<void()> onClose) override;
    bool letterArtAvailable() const override;
    bool showLetter(const SantaLetters::Written& letter, Vec2 point, const ScreenOverlay* overlay,
        std::function<void()> onClose) override;
    bool showWishSlip(const ScreenOverlay* overlay, WishSlipHandlers handlers) override;
    // False until the snow card is plugged in.
    bool showSnowCard(const ScreenOverlay* overlay, std::function<void()> onClose) override;
    bool giftWindowShown() const override;
    void discardGiftWindow() override;

    // The snow card from now on reads these; an open card goes without running its hook. Inputs without
    // a name unplug it.
    void plugSnowCard(SnowCardInputs inputs);

    // The screen of the overlay as the placement wants it: its visible frame in the y-up space.
    PanelScreen screenOf(const ScreenOverlay& overlay) const;
    // The visible frame (y down) of the overlay's screen; else, when asked, of the primary screen.
    enum class Fallback { none, primaryScreen };
    std::optional<kelvara::Rect> visibleFrameOf(const ScreenOverlay* overlay, Fallback fallback) const;

    QuoteCardController& quoteCard() { return quoteCard_; }
    TreePanelController& treePanel() { return treePanel_; }
    SantaLetterController& letter() { return letter_; }
    WishSlipController& wishSlip() { return wishSlip_; }
    SnowCardController* snowCard() { return snowCard_.get(); }

private:
    platform::ScreenSource& screens_;
    platform::MotionPreference* motion_;
    QuoteCardController quoteCard_;
    TreePanelController treePanel_;
    SantaLetterController letter_;
    WishSlipController wishSlip_;
    SnowCardInputs snowCardInputs_;
    std::unique_ptr<SnowCardController> snowCard_;
};

} // namespace kelvara::app
