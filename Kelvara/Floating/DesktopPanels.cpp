/*
 * Opens, refreshes and closes the desktop's floating panels by passing each request to that
 * panel's controller, after finding the screen of the overlay it belongs to. The quote card and
 * tree panel get positions flipped into the y-up space through screenOf; the letter, wish slip and
 * snow card get a y-down frame from visibleFrameOf. Both read the screen list afresh on each call.
 * The snow card's controller exists only after plugSnowCard, unlike the others, which live as long
 * as this object.
 */
#include "Kelvara/Floating/DesktopPanels.hpp"

#include "Kelvara/Floating/LetterPictures.hpp"
#include "Platform/ScreenSource.hpp"

#include <QWindow>

namespace kelvara::app {

// The screen source is kept by reference and must outlive this object; the motion pointer is kept
// because plugSnowCard builds its controller later.
DesktopPanels::DesktopPanels(platform::ScreenSource& screens, platform::Scheduler& scheduler, Monitors clicks,
    platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , screens_(screens)
    , motion_(motion)
    , quoteCard_(scheduler, clicks.quoteCard, motion)
    , treePanel_(clicks.treePanel)
    , letter_(scheduler, clicks.letter, motion)
    , wishSlip_(scheduler, clicks.wishSlip, motion)
{
}

PanelScreen DesktopPanels::screenOf(const ScreenOverlay& overlay) const
{
    const std::vector<platform::ScreenInfo> screens = screens_.screens();
    PanelScreen result;
    if (screens.empty())
        return result;
    // The primary screen comes first: the y-up space has its origin at that screen's bottom-left.
    result.flip = DesktopFlip { screens.front().frame.maxY() };
    // With a pivot of 1080, a visible frame from y 25 to 1080 becomes y 0 with height 1055. If no
    // screen matches the overlay, the flip is still set but visibleFrame keeps its default.
    for (const platform::ScreenInfo& screen : screens)
        if (screen.displayNumber == overlay.displayID())
            result.visibleFrame = result.flip.rect(screen.visibleFrame);
    return result;
}

// A null overlay and one whose display is no longer listed are treated alike: both go to the
// fallback.
std::optional<kelvara::Rect> DesktopPanels::visibleFrameOf(
    const ScreenOverlay* overlay, Fallback fallback) const
{
    const std::vector<platform::ScreenInfo> screens = screens_.screens();
    if (overlay != nullptr)
        for (const platform::ScreenInfo& screen : screens)
            if (screen.displayNumber == overlay->displayID())
                return screen.visibleFrame;
    if (screens.empty() || fallback == Fallback::none)
        return std::nullopt;
    return screens.front().visibleFrame;
}

bool DesktopPanels::letterArtAvailable() const
{
    // The qualified name reaches the free function; unqualified, this method would call itself
    // without end.
    return kelvara::app::letterArtAvailable();
}

bool DesktopPanels::showLetter(const SantaLetters::Written& letter, Vec2 point, const ScreenOverlay* overlay,
    std::function<void()> onClose)
{
    // Without a screen of its own the letter stands around the gift.
    letter_.show(letter, point, visibleFrameOf(overlay, Fallback::none), std::move(onClose));
    return true;
}

bool DesktopPanels::showWishSlip(const ScreenOverlay* overlay, WishSlipHandlers handlers)
{
    wishSlip_.show(visibleFrameOf(overlay, Fallback::primaryScreen), std::move(handlers.sent),
        std::move(handlers.dismissed));
    return true;
}

bool DesktopPanels::showSnowCard(const ScreenOverlay* overlay, std::function<void()> onClose)
{
    // On this path onClose is dropped without being called.
    if (!snowCard_)
        return false;
    const SnowCardInputs& in = snowCardInputs_;
    // fromName is called unchecked because the controller exists only if plugSnowCard found one.
    // The other two may be empty: no wallpaperID gives an empty string, no footer gives false.
    snowCard_->show(in.fromName(), in.wallpaperID ? in.wallpaperID() : QString(), in.footer && in.footer(),
        visibleFrameOf(overlay, Fallback::primaryScreen), std::move(onClose));
    return true;
}

namespace {

bool exposed(const QWidget* window)
{
    // A widget has no window handle until its native window is created, so null counts as not
    // exposed.
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

} // namespace

bool DesktopPanels::giftWindowShown() const
{
    if (snowCardOpen())
        return exposed(snowCard_->panel());
    if (letter_.panel() != nullptr)
        return exposed(letter_.panel());
    if (wishSlip_.panel() != nullptr)
        return exposed(wishSlip_.panel());
    // Also true when none of the three is open, so true alone does not prove that a gift window
    // exists.
    return true;
}

void DesktopPanels::discardGiftWindow()
{
    if (snowCard_)
        snowCard_->discard();
    letter_.discard();
    wishSlip_.discard();
}

void DesktopPanels::plugSnowCard(SnowCardInputs inputs)
{
    // Teardown, not a close: an unfinished gift stays owed rather than counting as opened.
    snowCard_.reset();
    snowCardInputs_ = std::move(inputs);
    // Reads the stored inputs, since the parameter has been moved from. Without fromName the
    // controller stays null and showSnowCard returns false.
    if (snowCardInputs_.fromName) {
        snowCard_ = std::make_unique<SnowCardController>(motion_, snowCardInputs_.clearTempFolder);
        snowCard_->setOutlets(snowCardInputs_.outlets);
    }
}

void DesktopPanels::showTreePanel(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& overlay)
{
    const PanelScreen screen = screenOf(overlay);
    treePanel_.show(treeID, overlay, screen.flip.rect(box), screen);
}

// The quote card closes only if this overlay owns it, compared by address; the letter, wish slip
// and snow card stay open.
void DesktopPanels::closeFor(const ScreenOverlay& overlay)
{
    treePanel_.forget(overlay);
    if (quoteCard_.owner() == &overlay)
        quoteCard_.close();
}

void DesktopPanels::refreshTreePanelFor(const ScreenOverlay& overlay)
{
    if (treePanel_.view() == &overlay)
        treePanel_.refresh();
}

void DesktopPanels::closeQuoteCardFor(const ScreenOverlay& overlay)
{
    if (quoteCard_.owner() == &overlay)
        quoteCard_.close();
}

bool DesktopPanels::showQuote(const std::string& text, Vec2 point, const ScreenOverlay& overlay,
    double seconds, std::function<void()> onClose)
{
    const PanelScreen screen = screenOf(overlay);
    quoteCard_.show(text, screen.flip.point(point), screen, &overlay, seconds, std::move(onClose));
    return true;
}

} // namespace kelvara::app
