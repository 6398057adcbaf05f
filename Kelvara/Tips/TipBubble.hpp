#pragma once
// The tip bubble's window: override-redirect, never focused, with an empty input shape so clicks reach
// whatever lies below. It never stands over an open window of the program nor points into one: it waits
// (counting as shown) until the way is clear, and steps away for a window that opens under it. It fades in
// and out with a compositor; without one it is shaped and appears and disappears at once.

#include "Kelvara/Tips/TipBubbleHost.hpp"
#include "Kelvara/Tips/TipBubbleView.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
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
    // The seconds the bubble has left: all of them while it waits or stands aside, counting down while it
    // stands; 0 with none shown.
    double secondsLeft() const;

    // The bubble's window while one is up.
    TipBubbleView* window() const { return view_; }

    // The screens as the placement wants them, the primary first.
    static std::vector<TipGeometry::Screen> screens();
    static Vec2 defaultPoint();

    // How often a waiting or standing bubble looks at the program's open windows again.
    static constexpr int windowsCheckMs = 500;

private:
    struct Request {
        TipContent content;
        TipGeometry::Pointing pointing = TipGeometry::Pointing::none;
        Vec2 point;
        double seconds = 0;
    };
    // Shows the request unless an open window of the program is in its way; false: it waits.
    bool tryShow();
    // A window of the program opened under the bubble: it goes, and waits with the time it had left.
    void checkWindows();

    QPointer<TipBubbleView> view_;
    QTimer hideTimer_;
    QTimer windowsTimer_;
    std::optional<Request> request_; // the bubble that is up or waiting
    bool showing_ = false;
};

} // namespace kelvara::app
