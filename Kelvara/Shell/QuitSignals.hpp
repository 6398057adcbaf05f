#pragma once
// SIGTERM, SIGINT and SIGHUP end the program through its normal quit path: the signal handler only
// writes a byte to a pipe, and the main thread, woken by it, asks the application to quit.
//
// A main thread stuck in a call that never returns would never read that byte, so a watch thread hears the
// signal too: when the program has not ended `grace` after it, the watch runs the last-resort save on its
// own thread and ends the process.

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace kelvara::app {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultGrace { 4000 };
    // How long the watch's own save may take before the process is ended without it.
    static constexpr std::chrono::seconds defaultSaveDeadline { 10 };

    // `quit` runs on the main thread at the first of those signals; later ones run it again.
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then keep their defaults).
    bool isInstalled() const { return installed_; }

    // Arms the watch: `save` runs on the watch thread, without the main thread, when a quit signal has not
    // ended the program within `grace`; the process then ends with status 1. It must touch only what it owns.
    // Should `save` itself hang (on a lock the stuck main thread holds), SIGALRM ends the process after
    // `saveDeadline`.
    void setLastResort(std::function<void()> save, std::chrono::milliseconds grace = defaultGrace,
        std::chrono::seconds saveDeadline = defaultSaveDeadline);

private:
    void readSignal();

    std::function<void()> quit_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::jthread watch_;
    bool installed_ = false;
};

} // namespace kelvara::app
