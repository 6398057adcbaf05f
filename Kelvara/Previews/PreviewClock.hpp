#pragma once
// The preview's time base: a frame time that advances at most 30 times a second and stands still while
// the preview is paused, its window is not the active one or it is hidden. Each tick asks the host
// widget to repaint; a repaint while standing still draws the same moment again.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kelvara::app {

class PreviewClock final : public QObject {
    Q_OBJECT
public:
    static constexpr int frameInterval = 33; // ms: at most 30 frames a second

    // Seconds; the default is the wall clock since 1 January 2001, reduced modulo 100000 so that
    // two previews show the same moment.
    using Source = std::function<double()>;
    static double wallClock();

    // Repaints `host` (and follows its window's activation and visibility); a child of it.
    explicit PreviewClock(QWidget& host, Source source = wallClock);

    double now() const { return frameTime_; }
    // The caller's own reason to stand still (the panel is closed, the weather is off).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Whether frames are being made: not paused, host shown, its window active.
    bool running() const { return timer_.isActive(); }
    void setSource(Source source);

signals:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void follow();
    void tick();

    QPointer<QWidget> host_;
    QPointer<QWidget> window_;
    Source source_;
    QTimer timer_;
    double frameTime_ = 0;
    bool paused_ = false;
};

} // namespace kelvara::app
