#include "Kelvara/Floating/OutsideClicks.hpp"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWindow>

namespace kelvara::app {

OutsideClicks::OutsideClicks(platform::ClickMonitor* monitor, QWidget& panel, std::function<void()> close)
    : monitor_(monitor)
    , panel_(&panel)
    , close_(std::move(close))
{
    QCoreApplication::instance()->installEventFilter(this);
    if (monitor_ != nullptr)
        monitor_->start([self = QPointer(this)](platform::GlobalClick click) {
            if (!self || !self->panel_)
                return;
            // Raw presses leave our windows out; one on the panel's box is the panel's all the same.
            const QRect box = self->panel_->frameGeometry();
            if (box.contains(static_cast<int>(click.x), static_cast<int>(click.y)))
                return;
            self->closeLater();
        });
}

OutsideClicks::~OutsideClicks()
{
    if (monitor_ != nullptr)
        monitor_->stop();
}

bool OutsideClicks::onPanel(QObject* object) const
{
    if (!panel_)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == panel_.data();
    if (auto* window = qobject_cast<QWindow*>(object))
        return panel_->windowHandle() == window;
    return false;
}

void OutsideClicks::closeLater()
{
    if (!close_ || (held_ && held_()))
        return;
    // The panel goes after the event that closed it has been delivered, never inside its handler.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this)] {
            if (!self || !self->close_)
                return;
            const std::function<void()> close = std::exchange(self->close_, nullptr);
            close();
        },
        Qt::QueuedConnection);
}

bool OutsideClicks::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // Widgets pass a press on to their parents and their window: one that is not the panel's closes it.
        if (watched->isWidgetType() || qobject_cast<QWindow*>(watched) != nullptr) {
            if (!onPanel(watched))
                closeLater();
        }
        return false;
    case QEvent::InputMethod:
        if (onPanel(watched))
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    case QEvent::KeyPress:
        if (onPanel(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !composing_) {
            closeLater();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kelvara::app
