#pragma once
// The live layers over the editor's card preview: snow falling over a picture card, and the moving
// layer of a moving card at the preview's scale. Both are pure functions of a clock, so a test can draw
// any moment; their views tick at most 30 times a second, only while shown, and allocate nothing per
// frame once the flake buffer has grown.

#include "Kelvara/Cards/MotionScene.hpp"

#include <QPainter>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kelvara::app {

// Seconds since 1 January 2001 (UTC): the time the previews and the intro are drawn at.
using CardClock = std::function<double()>;
double cardClockNow();

// One of the 55 flakes falling over a picture card at time t in a view of that size.
struct FallingFlake {
    double x = 0;
    double y = 0;
    double radius = 0;
    double opacity = 0;
};
inline constexpr int fallingFlakeCount = 55;
// n from 1 to 55. Each flake wraps from 4 points above the top to 4 below the bottom and sways 5 points.
FallingFlake fallingFlake(int n, double t, QSizeF size);
void paintFallingSnow(QPainter& painter, QSizeF size, double t);

// A paused moving preview always shows this moment: the snow globe's glint at its brightest.
inline constexpr double pausedMotionTime = 1.9;
// The moving layer at time t (pausedMotionTime when paused), scaled from card points.
void paintMotionPreview(QPainter& painter, const SnowCardMotionScene& scene, double scale,
    std::vector<SnowCardFlake>& flakes, double t);

// A transparent layer over the card preview that redraws itself from the clock while it is shown; the
// card's rounded corners clip it.
class CardLayerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int intervalMs = 33; // at most 30 frames a second

    explicit CardLayerView(CardClock clock, QWidget* parent = nullptr);
    // Whether its timer runs (shown and not still).
    bool ticking() const { return timer_.isActive(); }
    double now() const { return clock_(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual bool still() const { return false; }
    virtual void paintLayer(QPainter& painter) = 0;
    // Starts or stops the timer as shown and still say.
    void follow();

private:
    CardClock clock_;
    QTimer timer_;
};

// 55 soft white flakes drifting down over a picture card.
class FallingSnowView final : public CardLayerView {
    Q_OBJECT
public:
    explicit FallingSnowView(CardClock clock, QWidget* parent = nullptr);

protected:
    void paintLayer(QPainter& painter) override;
};

// The moving layer of a moving card; paused it stands still at pausedMotionTime.
class SnowCardMotionPreview final : public CardLayerView {
    Q_OBJECT
public:
    SnowCardMotionPreview(CardClock clock, bool paused, QWidget* parent = nullptr);
    void setScene(SnowCardMotionScene scene, double scale);
    const SnowCardMotionScene& scene() const { return scene_; }
    std::size_t flakeCapacity() const { return flakes_.capacity(); }

protected:
    bool still() const override { return paused_; }
    void paintLayer(QPainter& painter) override;

private:
    bool paused_;
    SnowCardMotionScene scene_;
    double scale_ = 1;
    std::vector<SnowCardFlake> flakes_;
};

} // namespace kelvara::app
