#pragma once
// The letter panel's content, 520 × 700: runs the letter clock (about 60 frames a second until the model
// is finished) and paints the stage; the row "Save as image", "Copy", "Close" shows from the moment the
// sheet is unfolded. A click on the sheet skips to the finished letter; its context menu offers "Copy".

#include "Kelvara/Floating/LetterModel.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPushButton;

namespace kelvara::app {

class SantaLetterView final : public QWidget {
    Q_OBJECT
public:
    // Takes the model as its child.
    explicit SantaLetterView(LetterModel* model, QWidget* parent = nullptr);

    LetterModel& model() { return *model_; }
    // The letter time and opacity now.
    LetterClock::Moment moment() const;
    bool animating() const { return frames_.isActive(); }
    QWidget* buttonRow() const { return row_; }
    // Follows the clock now (the frame timer calls it).
    void frame();
    // Paints a night backdrop under the content (for a window that cannot be see-through).
    void setBackdrop(bool backdrop)
    {
        backdrop_ = backdrop;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPushButton* addButton(const QString& title, const char* name);

    LetterModel* model_;
    QWidget* row_ = nullptr;
    QGraphicsOpacityEffect* rowFade_ = nullptr;
    QTimer frames_;
    bool backdrop_ = false;
};

} // namespace kelvara::app
