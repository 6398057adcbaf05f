/*
 * Setters store a changed value and then signal it; the play message also has a one-shot timer
 * that clears it through the same setter. A playMessageClearing_ of 0 means that no clearing is
 * pending.
 */
#include "Kelvara/State/PlayState.hpp"

#include "Platform/Scheduler.hpp"

namespace kelvara::app {

PlayState::PlayState(platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

PlayState::~PlayState()
{
    // The pending callback captures this, so it must not outlive the object.
    if (playMessageClearing_ != 0)
        scheduler_.cancel(playMessageClearing_);
}

void PlayState::setPloughDriving(bool value)
{
    if (value == ploughDriving_)
        return;
    ploughDriving_ = value;
    emit ploughDrivingChanged();
}

void PlayState::setSlingshotOut(bool value)
{
    if (value == slingshotOut_)
        return;
    slingshotOut_ = value;
    emit slingshotOutChanged();
}

void PlayState::setPlayMessage(const std::optional<QString>& message)
{
    // Comes before the equality test below, so setting the same text again restarts the 5 seconds
    // without a signal.
    if (playMessageClearing_ != 0) {
        scheduler_.cancel(playMessageClearing_);
        playMessageClearing_ = 0;
    }
    if (message) {
        playMessageClearing_ = scheduler_.startOneShot(playMessageSeconds, [this] {
            // The shot has already fired; zeroing its number first keeps the nested call from
            // cancelling it.
            playMessageClearing_ = 0;
            setPlayMessage(std::nullopt);
        });
    }
    if (message == playMessage_)
        return;
    playMessage_ = message;
    emit playMessageChanged();
}

void PlayState::setFullScreenPaused(const std::set<std::uint32_t>& displays)
{
    if (displays == fullScreenPaused_)
        return;
    fullScreenPaused_ = displays;
    emit fullScreenPausedChanged();
}

} // namespace kelvara::app
