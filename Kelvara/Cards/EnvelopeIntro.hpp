#pragma once
// The short animation that opens the snow-card panel: an envelope rises into view, its flap opens, the
// card slides out of it growing while the envelope sinks away, then everything fades and the editor
// shows. A pure function of the seconds since the panel opened, so any moment can be drawn.

#include "Kelvara/Cards/CardPreviews.hpp"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace kelvara::app {

class CardPictures;
class SnowCardModel;

// Everything the intro shows at one moment, in points of its 548 x 748 frame.
struct EnvelopeIntroFrame {
    double flap = 0; // 0 closed, 1 open: the closed and open pictures cross-fade
    double rise = 0; // the card's way out, 0 to 1
    double ease = 0; // rise, eased out
    double envelopeDrop = 0; // below the envelope's rest position
    double envelopeOpacity = 0;
    bool cardShown = false;
    double cardWidth = 0; // 120 to 200
    double cardOffset = 0; // from the frame's centre, +40 to -20
    double cardOpacity = 0;
    double opacity = 1; // of the whole intro
};

inline constexpr double envelopeIntroEnd = 1.95; // nothing shows from here on
EnvelopeIntroFrame envelopeIntroAt(double t);

// The pictures the intro draws; a missing one leaves its layer out.
struct EnvelopeArt {
    QImage closed; // "card-envelope-closed", fitted to 300 points wide
    QImage open; // "card-envelope-open", fitted to 290 points wide, 30 points higher
    QImage card; // the card's face, drawn at the frame's card width
};

// Draws the frame centred in the area.
void paintEnvelopeIntro(
    QPainter& painter, const QRectF& area, const EnvelopeIntroFrame& frame, const EnvelopeArt& art);

// The intro over the card's model, ticking at up to 60 frames a second while shown. A click ends it.
class EnvelopeIntroView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int intervalMs = 16;

    EnvelopeIntroView(
        SnowCardModel& model, CardPictures& pictures, CardClock clock, QWidget* parent = nullptr);
    // Seconds since the card opened.
    double elapsed() const;
    bool ticking() const { return timer_.isActive(); }
    const EnvelopeArt& art() const { return art_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SnowCardModel& model_;
    CardClock clock_;
    double opened_;
    EnvelopeArt art_;
    QTimer timer_;
};

} // namespace kelvara::app
