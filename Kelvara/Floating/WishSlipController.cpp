/*
 * Builds a fresh panel, model and view for each slip and takes them down through `close`. A send
 * comes back from the model through `onSent` to `finishSend`, while outside presses enter at
 * `dismissUnlessSending`. The panel is the parent of the model and the view, so deleting it ends
 * both.
 */
#include "Kelvara/Floating/WishSlipController.hpp"

#include "Kelvara/Floating/LetterPictures.hpp"
#include "Kelvara/Floating/OutsideClicks.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Kelvara/Floating/WishSlipView.hpp"
#include "Platform/MotionPreference.hpp"

#include <QVBoxLayout>

#include <cmath>

namespace kelvara::app {

WishSlipController::WishSlipController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
    platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , clicks_(clicks)
    , motion_(motion)
{
}

// The handlers are emptied first, so destroying the controller calls neither of them. The monitors
// were built on the panel and go before it.
WishSlipController::~WishSlipController()
{
    onSend_ = nullptr;
    onDismiss_ = nullptr;
    monitors_.reset();
    delete panel_.data();
}

WishSlipView* WishSlipController::view() const
{
    return panel_ ? panel_->findChild<WishSlipView*>() : nullptr;
}

void WishSlipController::show(
    const std::optional<kelvara::Rect>& visibleFrame, SendHandler onSend, std::function<void()> onDismiss)
{
    // Runs before the handlers are replaced, so the old slip's dismissal reaches its own caller.
    close(false, std::nullopt, {});
    registerLetterFonts();
    onSend_ = std::move(onSend);
    onDismiss_ = std::move(onDismiss);
    const kelvara::Rect bounds = visibleFrame.value_or(kelvara::Rect {});
    // A 1920 × 1080 frame at the origin gives x = 960 - 260 = 700 and y = 540 - 165 = 375.
    const QPoint corner(static_cast<int>(std::lround(bounds.x + bounds.width / 2 - panelWidth / 2)),
        static_cast<int>(std::lround(bounds.y + bounds.height / 2 - panelHeight / 2)));

    auto* panel = new WishPanelWindow();
    panel->setObjectName(QStringLiteral("wishPanel"));
    auto* model = new WishModel(motion_ != nullptr && motion_->reduceMotion(), scheduler_, clock_, panel);
    model->onSent = [self = QPointer(this)](std::optional<std::string> words) {
        if (self)
            self->finishSend(std::move(words));
    };
    model_ = model;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new WishSlipView(*model);
    view->setBackdrop(!panel->translucent());
    layout->addWidget(view);
    panel->present(QRect(corner, QSize(static_cast<int>(panelWidth), static_cast<int>(panelHeight))));
    panel_ = panel;
    // Presses outside and Escape (unless an input method is composing) dismiss the slip.
    monitors_ = std::make_unique<OutsideClicks>(clicks_, *panel, [self = QPointer(this)] {
        if (self)
            self->dismissUnlessSending();
    });
}

void WishSlipController::dismissUnlessSending()
{
    if (model_ && model_->sending())
        return;
    close(false, std::nullopt, {});
}

void WishSlipController::finishSend(std::optional<std::string> words)
{
    if (!panel_)
        return;
    // The frame must be read before `close` lets go of the panel. With y down, a top of 375 gives
    // 375 + 165 - 32 = 508.
    const QRect frame = panel_->frameGeometry();
    const Vec2 point { frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0 - starLift };
    close(true, std::move(words), point);
}

void WishSlipController::close(bool sent, std::optional<std::string> words, Vec2 point)
{
    monitors_.reset();
    if (!panel_)
        return;
    WishPanelWindow* panel = panel_.data();
    // Cleared before any handler runs, so a handler that calls `show` finds no open slip.
    panel_.clear();
    model_.clear();
    panel->hide();
    // The press or key that closed the slip may still be on its way to it.
    panel->deleteLater();
    // Taking the handlers out of the fields first keeps them from running twice, and leaves alone
    // the new ones set if a handler opens another slip.
    const SendHandler send = std::exchange(onSend_, nullptr);
    const std::function<void()> dismiss = std::exchange(onDismiss_, nullptr);
    if (sent) {
        if (send)
            send(std::move(words), point);
        return;
    }
    if (dismiss)
        dismiss();
}

} // namespace kelvara::app
