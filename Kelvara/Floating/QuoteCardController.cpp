/*
 * Opens a note card in a window of its own and ties three ways of ending it to the same close(): a
 * click on the card, a press outside it and a timer. Showing a card first closes the previous one,
 * and close() empties the state before it runs the hook, so the hook finds no card open. The
 * callbacks hold guarded pointers and do nothing once the controller is gone.
 */
#include "Kelvara/Floating/QuoteCardController.hpp"

#include "Kelvara/Floating/OutsideClicks.hpp"
#include "Kelvara/Floating/QuoteCardView.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Platform/MotionPreference.hpp"

#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara::app {

QuoteCardController::QuoteCardController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
    platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , clicks_(clicks)
    , motion_(motion)
{
}

QuoteCardController::~QuoteCardController()
{
    // No hook runs for a card that goes with its controller.
    onClose_ = nullptr;
    close();
}

void QuoteCardController::show(const std::string& text, Vec2 point, const PanelScreen& screen,
    const void* owner, double seconds, std::function<void()> onClose)
{
    // Must come before the new hook is stored, or close() would run that hook at once.
    close();
    owner_ = owner;
    onClose_ = std::move(onClose);

    const QString shown = QString::fromStdString(text);
    const PanelSize size = QuoteCardView::sizeFor(shown);
    auto panel = std::make_unique<TreePanelWindow>();
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QuoteCardView(shown, [self = QPointer(this)] {
        if (self)
            self->close();
    });
    layout->addWidget(view);
    // The fade needs a translucent window and is left out when reduced motion is asked for;
    // without a motion preference the card fades.
    const bool fades = panel->translucent() && !(motion_ != nullptr && motion_->reduceMotion());
    panel->setWindowOpacity(fades ? 0.0 : 1.0);

    // A taller card keeps its bottom above the point and grows upward.
    const Vec2 origin = FloatingPlacement::quoteCardOrigin(point, screen.visibleFrame, size);
    panel->present(origin, size, screen.flip, QuoteCardView::cornerRadius);
    if (fades) {
        // The animation is a child of the panel, so it goes with a card closed in the middle of
        // its fade.
        auto* fade = new QPropertyAnimation(panel.get(), "windowOpacity", panel.get());
        fade->setDuration(static_cast<int>(fadeSeconds * 1000));
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    panel_ = std::move(panel);
    monitors_ = std::make_unique<OutsideClicks>(clicks_, *panel_, [self = QPointer(this)] {
        if (self)
            self->close();
    });
    timer_ = scheduler_.startOneShot(std::max(0.0, seconds), [self = QPointer(this)] {
        if (!self)
            return;
        // The timer has already fired, so its id is cleared first and close() does not cancel it.
        self->timer_ = 0;
        self->close();
    });
}

void QuoteCardController::close()
{
    monitors_.reset();
    if (timer_ != 0)
        scheduler_.cancel(std::exchange(timer_, 0));
    if (panel_) {
        // A click on the card closes it from inside the card's own event.
        TreePanelWindow* panel = panel_.release();
        panel->hide();
        panel->deleteLater();
    }
    owner_ = nullptr;
    // The hook is taken out before it runs: a second close() from inside it finds nothing left to
    // do.
    const std::function<void()> hook = std::exchange(onClose_, nullptr);
    if (hook)
        hook();
}

} // namespace kelvara::app
