#pragma once
// The window of the quote card and the tree panel: frameless, override-redirect, mouse only (it never
// takes the focus from the window the user works in), in the panel tier above the snow overlay, on every
// workspace by being outside the window manager's care. Translucent with a compositor; without one its
// content is shaped by the subclass's mask and shown at once.

#include "Kelvara/Floating/FloatingPlacement.hpp"

#include <QWidget>

namespace kelvara::app {

class TreePanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit TreePanelWindow(QWidget* parent = nullptr);
    ~TreePanelWindow() override;

    // Puts the window at its y-up origin and size and shows it on top of the panel tier, without focus.
    // Without a compositor the corners are cut round by a mask.
    void present(Vec2 origin, PanelSize size, const DesktopFlip& flip, double cornerRadius);
    bool translucent() const { return translucent_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool translucent_ = false;
};

} // namespace kelvara::app
