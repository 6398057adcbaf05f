#pragma once
// SIGTERM, SIGINT and SIGHUP end the program through its normal quit path: the signal handler only
// writes a byte to a pipe, and the main thread, woken by it, asks the application to quit.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kelvara::app {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    // `quit` runs on the main thread at the first of those signals; later ones run it again.
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then keep their defaults).
    bool isInstalled() const { return installed_; }

private:
    void readSignal();

    std::function<void()> quit_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

} // namespace kelvara::app
