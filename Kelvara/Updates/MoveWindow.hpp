#pragma once
// The window that offers to move a copy running from Downloads into ~/Applications: it asks, shows
// "Moving…" while the copy runs on a worker thread, and on failure explains how to move by hand.

#include "Kelvara/Commands/MoveOutcome.hpp"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kelvara::platform {
class MotionPreference;
}

namespace kelvara::app {

class MoveArrowSwing;

class MoveWindow final : public QWidget {
    Q_OBJECT
public:
    // `motion`: the desktop's wish for less motion, which keeps the picture's arrow still; none: it swings.
    MoveWindow(MoveCommand move, std::function<void()> notNow, std::function<void()> quit,
        const platform::MotionPreference* motion = nullptr, QWidget* parent = nullptr);

    enum class Mode { asking, working, manual };
    Mode mode() const { return mode_; }
    QString title() const;
    const MoveArrowSwing& swing() const { return *swing_; }
    QPushButton* moveButton() const { return move_; }
    // Starts the move, as the button does.
    void startMove();

    // Opens ~/Applications in the file manager, creating it first.
    static void openApplicationsFolder(const QString& applications);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showFailure(const QString& message);

    MoveCommand onMove_;
    std::function<void()> onNotNow_;
    std::function<void()> onQuit_;
    Mode mode_ = Mode::asking;
    QLabel* title_;
    QWidget* asking_;
    QWidget* manual_;
    QLabel* failure_;
    QPushButton* move_;
    MoveArrowSwing* swing_;
};

} // namespace kelvara::app
