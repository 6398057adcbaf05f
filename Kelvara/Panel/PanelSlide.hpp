#pragma once
// The panel's page change: pictures of the old and the new page, the old leaving to one side while the
// new comes in from the other on a spring (a short cross-fade when motion is reduced); then the slide
// removes itself and the live page shows.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace kelvara::app {

class PageSlide final : public QWidget {
    Q_OBJECT
public:
    enum class Direction { forward, back }; // forward: the new page comes in from the right

    // Covers `area` of `host` until it has played.
    PageSlide(
        QWidget& host, const QRect& area, QPixmap from, QPixmap to, Direction direction, bool crossFade);

    bool crossFade() const { return crossFade_; }
    static constexpr int springMilliseconds = 391; // the page spring's settle time
    static constexpr int fadeMilliseconds = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap from_;
    QPixmap to_;
    Direction direction_;
    bool crossFade_;
    double progress_ = 0;
    QVariantAnimation* animation_;
};

} // namespace kelvara::app
