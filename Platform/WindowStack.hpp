#pragma once

#include <cstdint>
#include <vector>

namespace kelvara::platform {

// The program's own windows in tiers, bottom to top. X11 has no numeric window levels: the stack puts
// the windows in this order itself whenever something may have disturbed it.
enum class StackTier { normal, card, overlay, panel, bubble };

// How a window reaches the top: a managed window asks the window manager; an override-redirect window
// is restacked directly.
enum class StackKind { managed, overrideRedirect };

struct StackEntry {
    std::uintptr_t window = 0;
    StackTier tier = StackTier::normal;
    StackKind kind = StackKind::managed;
    bool operator==(const StackEntry&) const = default;
};

// The one window-stack manager of the process, shared by the overlays, the panels and the tip bubble.
// Main thread only.
class WindowStack {
public:
    virtual ~WindowStack() = default;

    // Takes the window into the order, or moves it to another tier (it then comes last in that tier),
    // and restacks. A window id of 0 is ignored.
    void enroll(std::uintptr_t window, StackTier tier, StackKind kind);
    // Forgets the window; the others keep their places.
    void withdraw(std::uintptr_t window);
    // Puts every window in order again; after any overlay map, raise or repair and any panel show.
    void restack();

    // Bottom to top: by tier, and within a tier in the order the windows came.
    const std::vector<StackEntry>& order() const { return order_; }

protected:
    // Makes the desktop's stacking follow the order, bottom to top.
    virtual void apply(const std::vector<StackEntry>& bottomUp) = 0;

private:
    std::vector<StackEntry> order_;
};

} // namespace kelvara::platform
