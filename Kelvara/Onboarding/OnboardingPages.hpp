#pragma once
// The text and controls under the picture, one page at a time: install, hello, yours, wallpaper and
// ready. Pages keep no state: they read and write the walk's model and the settings.

#include "Kelvara/Onboarding/OnboardingModel.hpp"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kelvara::app {

struct OnboardingPageServices {
    // The on/off shortcut as the shortcut facility prints it; empty when none is recorded.
    std::function<QString()> toggleShortcut;
    // Whether today is in Santa's season.
    std::function<bool()> inSeason;
    // A painting's small picture by its id; null when there is none (yet). None: the shared cache of
    // painting thumbnails, whose arrivals redraw the tiles.
    std::function<QImage(const QString& id)> thumbnail;
    // Whether the tray icon sits along the bottom (true) or the top (false) of its screen; none (or
    // none given) when it shows in no tray that says where.
    std::function<std::optional<bool>()> trayAtBottom;
};

// The shared cache's picture of the painting with that id; null while it loads or when it has none.
QImage sharedThumbnail(const QString& id);

// Where the ready page says the tray is: up or down by the clock, or just by it when that is not known.
QString traySentence(std::optional<bool> atBottom);

// The Santa sentence of the hello page.
QString santaSentence(bool inSeason, bool santaAnyTime);
// The sentence under the Move button.
QString leftoverSentence(AppLocation::Leftover leftover);

// The page showing in `model` now.
QWidget* makeOnboardingPage(OnboardingModel& model, const OnboardingPageServices& services, QWidget* parent);

// The install page's Move button: a wide accent capsule that shows a spinner and "Moving…" while the
// move runs.
class MoveCapsule final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MoveCapsule(QWidget* parent = nullptr);

    void setMoving(bool moving);
    bool isMoving() const { return moving_; }
    QSize sizeHint() const override { return { 360, 42 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool moving_ = false;
    int turn_ = 0;
    int timer_ = 0;
    void timerEvent(QTimerEvent* event) override;
};

// A painting on the wallpaper page: its thumbnail (or a plain placeholder), an accent border and a
// check mark while picked. A checkable button; a click reports, the page decides.
class OnboardingPaintingTile final : public QAbstractButton {
    Q_OBJECT
public:
    using Thumbnail = std::function<QImage(const QString& id)>;

    // Asks `thumbnail` for its picture at each paint: a picture that arrives later shows then.
    OnboardingPaintingTile(const PaintedWallpaper& painting, Thumbnail thumbnail, QWidget* parent = nullptr);

    const std::string& paintingId() const { return id_; }
    QSize sizeHint() const override { return { 93, 58 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string id_;
    Thumbnail thumbnail_;
};

} // namespace kelvara::app
