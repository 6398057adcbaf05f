/*
 * Attaches an event filter to a widget that calls the given action at each Show event the widget
 * receives.
 */
#include "Kelvara/Kit/WhenShown.hpp"

#include <QEvent>
#include <QWidget>

namespace kelvara::app {

namespace {

class ShowWatcher final : public QObject {
public:
    ShowWatcher(QWidget& widget, std::function<void()> action)
        : QObject(&widget)
        , action_(std::move(action))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show)
            action_();
        // False passes the event on, so the widget still handles its own showing.
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void whenShown(QWidget& widget, std::function<void()> action)
{
    // Owned by the widget, its parent.
    new ShowWatcher(widget, std::move(action));
}

} // namespace kelvara::app
