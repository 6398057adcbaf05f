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
    if (treeMessageClearing_ != 0)
        scheduler_.cancel(treeMessageClearing_);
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

void PlayState::setTreeMessage(const std::optional<QString>& message)
{
    if (treeMessageClearing_ != 0) {
        scheduler_.cancel(treeMessageClearing_);
        treeMessageClearing_ = 0;
    }
    if (message) {
        treeMessageClearing_ = scheduler_.startOneShot(treeMessageSeconds, [this] {
            treeMessageClearing_ = 0;
            setTreeMessage(std::nullopt);
        });
    }
    if (message == treeMessage_)
        return;
    treeMessage_ = message;
    emit treeMessageChanged();
}

void PlayState::setFullScreenPaused(const std::set<std::uint32_t>& displays)
{
    if (displays == fullScreenPaused_)
        return;
    fullScreenPaused_ = displays;
    emit fullScreenPausedChanged();
}

} // namespace kelvara::app
