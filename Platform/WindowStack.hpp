#pragma once

#include <cstdint>
#include <deque>
#include <optional>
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

// A child of the root window, as the stack sees it: a window manager's frame (or a managed window it gave
// no frame), or an override-redirect window of any program.
struct TopLevel {
    std::uintptr_t window = 0;
    bool mapped = false;
    bool overrideRedirect = false;
    // The highest tier of the program's managed windows it holds; none for another program's window.
    std::optional<StackTier> holds;
    bool operator==(const TopLevel&) const = default;
};

// An override-redirect window of the program put just above `sibling` (a child of the root), or just below
// it; sibling 0: on top of every child.
struct Placement {
    std::uintptr_t window = 0;
    std::uintptr_t sibling = 0;
    bool below = false;
    bool operator==(const Placement&) const = default;
};

// Where the program's override-redirect windows go, given the children of the root bottom to top: each
// just above the highest managed top-level that must stay under it (every frame but those holding the
// program's managed windows of a higher tier, such as the letter over the snow), so another program's
// override-redirect windows above all frames (menus, tooltips, a lock screen) stay above it; windows
// of the same place follow one another in the order. With no such top-level: just below the lowest frame
// that holds a higher tier, else on top.
std::vector<Placement> overrideRedirectPlacements(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren);
// Whether some mapped override-redirect window of the program has a managed top-level above it that must
// stay under it: a window manager raised a frame with a plain raise, or mapped a new one on top. A frame of
// a higher tier under it is no reason to restack: mutter raises every override-redirect window above its
// managed ones again at once, and no restack could win that.
bool overrideRedirectCovered(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren);

// For each mapped override-redirect window of the program, the frames of its managed windows of a higher
// tier that stand under it (mutter raises every override-redirect window above its managed ones, the letter
// among them): the override-redirect window is cut away over them, so that they show and take their clicks.
struct Overlap {
    std::uintptr_t window = 0;
    std::vector<std::uintptr_t> framesUnder;
    bool operator==(const Overlap&) const = default;
};
std::vector<Overlap> higherFramesUnder(
    const std::vector<StackEntry>& bottomUp, const std::vector<TopLevel>& rootChildren);

// How often the stack puts its override-redirect windows back on top of their own accord: a few times a
// second at most, so that no other program that keeps raising its windows makes a loop of it.
class RestackBudget {
public:
    static constexpr int perSecond = 5;
    // Whether a restack may run at `now` (seconds); counts it when it may.
    bool spend(double now);
    // When the next restack may run; `now` when one may run now.
    double nextAllowed(double now) const;

private:
    std::deque<double> spent_;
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
