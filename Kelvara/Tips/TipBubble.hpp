#pragma once
// The tip bubble's window: override-redirect, never focused, with an empty input shape so clicks reach
// whatever lies below. It fades in and out with a compositor; without one it is shaped and appears
// and disappears at once.

#include "Kelvara/Tips/TipBubbleHost.hpp"
#include "Kelvara/Tips/TipBubbleView.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace kelvara::app {

class TipBubble final : public QObject, public TipBubbleHost {
    Q_OBJECT
public:
    explicit TipBubble(QObject* parent = nullptr);
    ~TipBubble() override;

    void show(const TipContent& content, TipGeometry::Pointing pointing, Vec2 point, double seconds) override;
    void hide(bool animated) override;
    bool isShowing() const override { return showing_; }

    // The bubble's window while one is up.
    TipBubbleView* window() const { return view_; }

    // The screens as the placement wants them, the primary first.
    static std::vector<TipGeometry::Screen> screens();
    static Vec2 defaultPoint();

private:
    QPointer<TipBubbleView> view_;
    QTimer hideTimer_;
    bool showing_ = false;
};

} // namespace kelvara::app
