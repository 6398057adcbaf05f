#include "Kelvara/Floating/DesktopPanels.hpp"

#include "Platform/ScreenSource.hpp"

namespace kelvara::app {

DesktopPanels::DesktopPanels(platform::ScreenSource& screens, platform::Scheduler& scheduler, Monitors clicks,
    platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , screens_(screens)
    , quoteCard_(scheduler, clicks.quoteCard, motion)
    , treePanel_(clicks.treePanel)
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
    for (const platform::ScreenInfo& screen : screens)
        if (screen.displayNumber == overlay.displayID())
            result.visibleFrame = result.flip.rect(screen.visibleFrame);
    return result;
}

void DesktopPanels::showTreePanel(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& overlay)
{
    const PanelScreen screen = screenOf(overlay);
    treePanel_.show(treeID, overlay, screen.flip.rect(box), screen);
}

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
