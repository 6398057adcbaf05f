#pragma once
// The window of the wish slip and of Santa's letter: a frameless utility window the window manager
// keeps above the others, on every workspace and out of the taskbar and pager. Unlike the quote card it
// can take the keyboard (the wish is typed), yet showing it never takes the focus from the user's window.
// Translucent with a compositor. Escape reaches its controller through the outside-click filter, which
// leaves it to an input method that is composing.

#include "Platform/WindowStack.hpp"

#include <QWidget>

#include <cstdint>

namespace kelvara::app {

class WishPanelWindow final : public QWidget {
    Q_OBJECT
public:
    explicit WishPanelWindow(QWidget* parent = nullptr);
    ~WishPanelWindow() override;

    // Puts the window at its place (global, y down) and shows it in the panel tier.
    void present(const QRect& geometry);
    // Lets other windows (a save dialog) come above it, or puts it back in its raised tier.
    void setKeptAbove(bool above);
    // The tier it keeps while above: the panel tier, or the card tier under the snow for the snow card.
    // Set before the window is presented.
    void setRaisedTier(platform::StackTier tier) { raisedTier_ = tier; }
    platform::StackTier tier() const { return above_ ? raisedTier_ : platform::StackTier::normal; }
    bool translucent() const { return translucent_; }
    bool keptAbove() const { return above_; }
    static constexpr double cornerRadius = 14; // of the window's shape without a compositor

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool translucent_ = false;
    bool above_ = true;
    platform::StackTier raisedTier_ = platform::StackTier::panel;
};

// Whether the native window is one of this program's top-level windows.
bool isOwnWindow(std::uintptr_t window);

} // namespace kelvara::app
