#pragma once
// The Wallpaper page: which effect's pictures to look at (the running effect until the user picks
// another; the weather itself does not change), the painting grid or the drawn picture's line, "Santa in
// December" for the snow paintings, and the buttons that set a picture and put the user's own back
// through the wallpaper manager, whose progress and messages the page shows. Without a manager (a
// desktop whose pictures cannot be set) the page says so.

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Engine/Rules/WeatherEffect.hpp"

#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kelvara::app {

class BusySpinner;
class EffectBanner;
class FormPage;
class FormSection;
class Settings;
class SettingsView;
class WallpaperGrid;
class WallpaperManager;

class WallpaperPage final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* decemberPainting = "w1-rooftop";

    // Fills the form below its banner; the page lives as long as the form.
    static void build(FormPage& form, SettingsView& view, EffectBanner& banner);

    WallpaperPage(FormPage& form, Settings& settings, WallpaperManager& wallpaper, EffectBanner& banner);

    WeatherEffect shownEffect() const;
    bool hasPaintings() const;
    std::optional<PaintedWallpaper> chosenPainting() const;
    std::optional<PaintedWallpaper> pendingDownload() const;
    // Whether the catalogue's December variant is bundled, so "Santa in December" can be offered.
    bool offersDecember() const;

    void setWallpaper();
    void restore();

private:
    void showEffect(WeatherEffect effect);
    void rebuildPicture();
    void refresh();

    Settings& settings_;
    WallpaperManager& wallpaper_;
    EffectBanner& banner_;
    std::optional<WeatherEffect> effect_;
    QComboBox* picker_ = nullptr;
    FormSection* picture_ = nullptr;
    FormSection* actions_ = nullptr;
    QPushButton* set_ = nullptr;
    QPushButton* restore_ = nullptr;
    BusySpinner* spinner_ = nullptr;
};

// The line of a drawn picture: "A picture drawn to match aurora, made at your screen's exact size."
QString drawnWallpaperText(WeatherEffect effect);
// The action section's footer: the manager's note word for word, else the download's size, else what
// setting does here.
QString wallpaperFooterText(
    const std::optional<QString>& note, const std::optional<PaintedWallpaper>& pending);

} // namespace kelvara::app
