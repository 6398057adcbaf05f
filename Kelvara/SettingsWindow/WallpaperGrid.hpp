#pragma once
// The grid of the catalogue paintings of one effect: a tile per painting that can be offered, with its
// thumbnail, its name, the mark on the chosen one and a badge while it still has to be downloaded (an
// arrow) or is downloading (a spinner). A press records the choice in the settings; setting the desktop
// picture is the Wallpaper page's business.

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Engine/Rules/WeatherEffect.hpp"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <vector>

namespace kelvara::app {

class BusySpinner;
class PaintingThumbnails;
class Settings;
class WallpaperManager;

// One painting's tile: a checkable button whose checked state is the stored choice (a click does not
// toggle it; the setting does).
class PaintingTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double aspect = 1.6;
    static constexpr int nameGap = 4;
    static constexpr int nameHeight = 14;
    static constexpr int badgeSide = 18;
    static constexpr int badgeInset = 5;

    enum class Badge { none, download, downloading };

    PaintingTile(PaintedWallpaper painting, QWidget* parent = nullptr);

    const PaintedWallpaper& painting() const { return painting_; }
    void setPicture(QImage picture);
    bool hasPicture() const { return !picture_.isNull(); }
    void setBadge(Badge badge);
    Badge badge() const { return badge_; }
    BusySpinner& spinner() { return *spinner_; }
    // Where the picture is drawn; the name goes below it.
    QRectF pictureRect() const;
    // The name's pixel size after shrinking to fit (down to 0.8 of the caption size before it is cut).
    int namePixelSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override { }

private:
    void placeSpinner();

    PaintedWallpaper painting_;
    QImage picture_;
    Badge badge_ = Badge::none;
    BusySpinner* spinner_ = nullptr;
};

class WallpaperGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    // The effect's offered paintings over the process's thumbnail cache.
    WallpaperGrid(WeatherEffect effect, int columns, Settings& settings, WallpaperManager& wallpaper,
        QWidget* parent = nullptr);
    // Given paintings over a given cache.
    WallpaperGrid(std::vector<PaintedWallpaper> paintings, WeatherEffect effect, int columns,
        Settings& settings, WallpaperManager& wallpaper, PaintingThumbnails& thumbnails,
        QWidget* parent = nullptr);

    // The catalogue paintings of an effect that can be offered: every one but an optional painting whose
    // picture or thumbnail is not bundled; in catalogue order.
    static std::vector<PaintedWallpaper> offered(WeatherEffect effect, const WallpaperManager& wallpaper);

    const std::vector<PaintingTile*>& tiles() const { return tiles_; }
    PaintingTile* tile(const QString& id) const;

    // The help text and the accessible name of a painting's tile.
    static QString helpText(const PaintedWallpaper& painting, bool toDownload);
    static QString accessibleText(const PaintedWallpaper& painting, bool toDownload);

private:
    void refresh();
    void refreshPictures();

    WeatherEffect effect_;
    Settings& settings_;
    WallpaperManager& wallpaper_;
    PaintingThumbnails& thumbnails_;
    std::vector<PaintingTile*> tiles_;
};

} // namespace kelvara::app
