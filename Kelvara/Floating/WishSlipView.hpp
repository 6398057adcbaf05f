#pragma once
// The wish slip, 520 × 330: a paper slip headed "Make a wish" with a handwritten field, a pencil that
// follows the words, and the buttons "Send to Santa" and "Wish quietly" below it. The slip unfolds
// sideways when it opens, shakes when the words had to be corrected, and after a send folds, fades and
// gives way to a glowing star. Frames run while something moves (the opening, the send, a shake).

#include "Kelvara/Floating/WishModel.hpp"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPushButton;

namespace kelvara::app {

// The slip's progress values at a moment.
struct WishMotion {
    double appear = 1; // the unfolding at the opening
    double fold = 0; // after the send
    double fly = 0; // the slip fading and the star showing
    double starScale = 1;
    double starOpacity = 0;
    double widthScale = 1; // of the slip, about its centre
    double heightScale = 1;
};
// `opened`: seconds since the slip opened; `sent`: seconds since the send, negative while not sent.
WishMotion wishMotion(double opened, double sent, bool reduceMotion);
// The shake's sideways offset for the animated shake count.
double shakeOffset(double shakes);

class WishSlipView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double paperWidth = 440;
    static constexpr double settleSeconds = 0.65;

    explicit WishSlipView(WishModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* quietButton() const { return quiet_; }
    // The field's width: 330 with a pencil, 270 without.
    double fieldWidth() const;
    // Where the pencil's left edge stands, from the field's left edge, just after the words (or after
    // "I wish…" on an empty slip); none without a pencil.
    std::optional<double> pencilOffset() const;
    // Draws the next frame now (the frame timer calls it).
    void frame();
    // Paints a night backdrop under the content (for a window that cannot be see-through).
    void setBackdrop(bool backdrop)
    {
        backdrop_ = backdrop;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF paperBox() const;
    QRectF fieldBox() const;
    WishMotion motion() const;
    void placeChildren();
    void textEdited(const QString& text);

    WishModel& model_;
    QLineEdit* field_ = nullptr;
    QWidget* row_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* quiet_ = nullptr;
    QGraphicsOpacityEffect* rowFade_ = nullptr;
    QTimer frames_;
    bool backdrop_ = false;
    QVariantAnimation shake_;
    double shakeNow_ = 0;
};

} // namespace kelvara::app
