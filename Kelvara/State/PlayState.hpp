#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace kelvara::platform {
class Scheduler;
}

namespace kelvara::app {

// Transient play flags that the overlay writes and the panel and the settings window show. Nothing of
// it is kept across runs. A write announces only a real change. Main thread only.
class PlayState final : public QObject {
    Q_OBJECT
public:
    explicit PlayState(platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~PlayState() override;

    static constexpr double playMessageSeconds = 5.0;

    bool ploughDriving() const { return ploughDriving_; }
    bool slingshotOut() const { return slingshotOut_; }
    // What the last play command had to say (why a tree found no room, why no snowmen came); it clears
    // itself 5 s after it was set.
    const std::optional<QString>& playMessage() const { return playMessage_; }
    // Display numbers whose weather pauses under a full-screen application.
    const std::set<std::uint32_t>& fullScreenPaused() const { return fullScreenPaused_; }

    void setPloughDriving(bool value);
    void setSlingshotOut(bool value);
    // Restarts the 5-second clearing whenever a message is set.
    void setPlayMessage(const std::optional<QString>& message);
    void setFullScreenPaused(const std::set<std::uint32_t>& displays);

signals:
    void ploughDrivingChanged();
    void slingshotOutChanged();
    void playMessageChanged();
    void fullScreenPausedChanged();

private:
    platform::Scheduler& scheduler_;
    bool ploughDriving_ = false;
    bool slingshotOut_ = false;
    std::optional<QString> playMessage_;
    std::set<std::uint32_t> fullScreenPaused_;
    std::uint64_t playMessageClearing_ = 0;
};

} // namespace kelvara::app
