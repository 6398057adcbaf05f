#pragma once
// The program's icon, an arrow and the Applications folder in one picture: the move window and the
// welcome's install page show it.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QVariantAnimation>

namespace kelvara::platform {
class MotionPreference;
}

namespace kelvara::app {

enum class MovePictureGround { light, dark };

// `size` is the icon's side; the picture is 2.9 times as wide. On a dark ground the arrow is white and
// the picture casts a soft black shadow; on a light one the arrow takes `arrow`. `nudge`, from −1 to 1,
// shifts the arrow by that many twentieths of `size`.
QPixmap movePicture(int size, MovePictureGround ground, const QColor& arrow = Qt::white, double nudge = -1);

// The arrow's swing: from −1 to 1 and back, 0.9 s each way, eased, for as long as it runs. It rests at
// −1 when stopped and never starts while the desktop asks for less motion.
class MoveArrowSwing final : public QObject {
    Q_OBJECT
public:
    static constexpr int halfSwingMs = 900;

    explicit MoveArrowSwing(const platform::MotionPreference* motion, QObject* parent = nullptr);

    void start();
    void stop();
    bool running() const { return swing_.state() == QAbstractAnimation::Running; }
    double nudge() const;

signals:
    void changed();

private:
    const platform::MotionPreference* motion_;
    QVariantAnimation swing_;
};

// The picture at a swinging arrow's positions, each made once: the swing repaints at frame rate.
class MovePictureFrames {
public:
    MovePictureFrames(int size, MovePictureGround ground, QColor arrow);
    const QPixmap& at(double nudge);

private:
    int size_;
    MovePictureGround ground_;
    QColor arrow_;
    QHash<int, QPixmap> frames_;
};

} // namespace kelvara::app
