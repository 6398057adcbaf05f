#pragma once
// The pictures across the top of the welcome window, each over live snow that stands still while the
// window is not the active one: the welcome scene with its characters, the install picture, the tray
// picture that points at our icon, and the chosen painting. Also the key caps of a shortcut.

#include "Kelvara/Kit/MovePicture.hpp"

#include <QImage>
#include <QPalette>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QPainter;

namespace kelvara::platform {
class MotionPreference;
}

namespace kelvara::app {

class LivePreview;
class OnboardingModel;
class Settings;

inline constexpr int onboardingWidth = 600;
inline constexpr int onboardingStageHeight = 240;

// A stage: the live snow, then layers that change only with the size, painted once and kept, then
// the layers that move.
class OnboardingStage : public QWidget {
    Q_OBJECT
public:
    OnboardingStage(Settings& settings, QWidget* parent);

    LivePreview& preview() { return *preview_; }
    QSize sizeHint() const override { return { onboardingWidth, onboardingStageHeight }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Drawn once per size into a kept picture.
    virtual void paintStill(QPainter& painter) = 0;
    // Drawn every frame over the kept picture.
    virtual void paintMoving(QPainter&) { }
    // Makes the kept picture again on the next frame.
    void forgetStill() { still_ = QImage(); }
    // Where the live snow falls and lies; the kept picture covers the rest. The whole stage by default.
    virtual QRectF snowArea() const { return QRectF(rect()); }

private:
    LivePreview* preview_;
    QImage still_;
};

// The picture scaled to fill `rect`, centred and cropped (the caller clips); a null one fills it with
// the quaternary colour of `palette`.
void paintCovering(QPainter& painter, const QImage& picture, const QRectF& rect, const QPalette& palette);

// The snow drift along the stage's bottom, 38 px tall.
void paintStageDrift(QPainter& painter, const QRectF& stage);

class WelcomeStage final : public OnboardingStage {
    Q_OBJECT
public:
    // `showsSanta`: the reindeer and Santa fly by. `quiet`: one snowman alone, else two snowmen, the
    // tree and the fox.
    WelcomeStage(Settings& settings, bool showsSanta, bool quiet, QWidget* parent = nullptr);

    // Where each character stands, for a stage of this widget's size; missing pictures are left out.
    struct Figure {
        QString picture; // "stage-"/"icon-" name, or a single picture when `single`
        bool single = false;
        QRectF frame;
    };
    std::vector<Figure> figures() const;

protected:
    void paintStill(QPainter& painter) override;

private:
    bool showsSanta_;
    bool quiet_;
};

class InstallStage final : public OnboardingStage {
    Q_OBJECT
public:
    // `motion`: the desktop's wish for less motion, which keeps the arrow still; none: it swings.
    InstallStage(Settings& settings, const platform::MotionPreference* motion, QWidget* parent = nullptr);
    const MoveArrowSwing& swing() const { return swing_; }

protected:
    void paintStill(QPainter& painter) override;
    void paintMoving(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MoveArrowSwing swing_;
    MovePictureFrames frames_;
};

// A panel with the tray on its right, a ring pulsing round our icon and "Kelvara lives here" pointing at
// it: a top panel with the callout under it, or, where the tray is at the bottom, a bottom panel with
// the callout over it. With reduced motion the ring stays still.
class MenuBarPicture final : public OnboardingStage {
    Q_OBJECT
public:
    MenuBarPicture(Settings& settings, const platform::MotionPreference* motion, bool atBottom = false,
        QWidget* parent = nullptr);
    ~MenuBarPicture() override;

    bool pulsing() const { return pulse_.state() == QAbstractAnimation::Running; }
    // Where the icon sits in the panel.
    QRectF iconFrame() const;
    bool atBottom() const { return atBottom_; }

protected:
    void paintStill(QPainter& painter) override;
    void paintMoving(QPainter& painter) override;
    // Above a bottom panel: the snow lies on the panel's top edge and never falls over it.
    QRectF snowArea() const override;

private:
    // The panel's top edge on the stage.
    double stripTop() const;
    // The clock's text: with the day in a top bar, the time alone in a bottom panel.
    QString clockText() const;

    const platform::MotionPreference* motion_;
    bool atBottom_ = false;
    QVariantAnimation pulse_;
};

// The painting the wallpaper page offers: the pick, else the first on offer, with its name.
class WallpaperStage final : public QWidget {
    Q_OBJECT
public:
    // The painting's small picture by its id; null when there is none. None: the shared cache.
    using Thumbnail = std::function<QImage(const QString& id)>;

    WallpaperStage(OnboardingModel& model, Thumbnail thumbnail, QWidget* parent = nullptr);

    QSize sizeHint() const override { return { onboardingWidth, onboardingStageHeight }; }
    // The name shown; empty without a painting.
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& model_;
    Thumbnail thumbnail_;
};

// A shortcut's text in one rounded key cap.
class KeyCaps final : public QWidget {
    Q_OBJECT
public:
    explicit KeyCaps(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace kelvara::app
