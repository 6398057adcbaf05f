#pragma once
// The live picture of one weather: its background, then its sketch at the clock's time, following the
// settings on the next frame. LivePreview is the part any widget can carry (the settings banners, the
// stage, the tray panel, the onboarding); EffectPreview is the same as a widget of its own. Both are
// hidden from accessibility: they are decoration.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/Previews/PreviewClock.hpp"
#include "Kelvara/Previews/SketchSettings.hpp"
#include "Kelvara/Previews/SpriteCache.hpp"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace kelvara::app {

class PreviewBackgrounds;
class Settings;

// The background scaled to cover a size once per (picture, size), so a frame is a plain blit.
class CoverCache {
public:
    // The picture scaled to cover `size` device pixels, centred and cropped.
    const QImage& covering(const QImage& picture, const QSize& size);

private:
    qint64 key_ = 0;
    QSize size_;
    QImage scaled_;
};

// One frame on a painter: the background picture covering `rect` (or the evening gradient when there
// is none yet), then the effect's sketch at time t, its small shapes copied from `sprites`.
void paintPreviewFrame(QPainter& painter, const QRectF& rect, WeatherEffect effect,
    const SketchSettings& settings, double t, const QImage& background, CoverCache& cover,
    SpriteCache* sprites = nullptr);

// The background an effect's preview stands on: the painting chosen for it, from the store.
QImage previewBackground(PreviewBackgrounds& store, WeatherEffect effect, const Settings& settings);

class LivePreview final : public QObject {
    Q_OBJECT
public:
    // Repaints `host` as the clock ticks and when backgrounds arrive; a child of it.
    LivePreview(QWidget& host, Settings& settings, bool showsWindow = false, bool showsPlay = false,
        PreviewBackgrounds* store = nullptr);

    void paint(QPainter& painter, const QRectF& rect, WeatherEffect effect);
    PreviewClock& clock() { return *clock_; }

private:
    Settings& settings_;
    PreviewBackgrounds& store_;
    PreviewClock* clock_;
    CoverCache cover_;
    SpriteCache sprites_;
    bool showsWindow_;
    bool showsPlay_;
};

class EffectPreview final : public QWidget {
    Q_OBJECT
public:
    EffectPreview(WeatherEffect effect, Settings& settings, bool showsWindow = false, bool showsPlay = false,
        QWidget* parent = nullptr, PreviewBackgrounds* store = nullptr);

    WeatherEffect effect() const { return effect_; }
    void setEffect(WeatherEffect effect);
    void setPaused(bool paused) { live_->clock().setPaused(paused); }
    PreviewClock& clock() { return live_->clock(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeatherEffect effect_;
    LivePreview* live_;
};

} // namespace kelvara::app
