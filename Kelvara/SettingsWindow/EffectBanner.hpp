#pragma once
// The 190 px banner at the top of a settings page: the effect's picture, darkened towards the bottom,
// the page's title and one-line description in white at the bottom left and a page-chosen widget (a
// pill, a switch or nothing) at the bottom right. The pages put the live preview in its slot; without
// one it shows the effect's tint as a quiet sky. Texts are drawn as given, never as markup.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QStaticText>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelvara::app {

class EffectBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerHeight = 190;

    // Draws the preview into the banner's rectangle; the banner clips it to its rounded shape.
    using PreviewPainter = std::function<void(QPainter&, const QRectF&)>;

    // Takes `trailing` (may be null).
    EffectBanner(WeatherEffect effect, const QString& title, const QString& subtitle, QWidget* trailing,
        QWidget* parent = nullptr);

    WeatherEffect effect() const { return effect_; }
    void setEffect(WeatherEffect effect);
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    QWidget* trailing() const { return trailing_; }
    // The live preview's slot; none draws the tint.
    void setPreviewPainter(PreviewPainter painter);
    // The preview rests while the banner's window is not the active one.
    bool previewPaused() const;

    QSize sizeHint() const override;
    // How often the texts were measured: on a new size or text, never per frame of the preview.
    int textMeasures() const { return textMeasures_; }

signals:
    void previewPausedChanged(bool paused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the title and the wrapped subtitle go for the current size and texts.
    struct TextPlaces {
        QStaticText title; // elided to the width
        QPointF titleAt;
        QStaticText subtitle; // wrapped to the width
        QPointF subtitleAt;
    };
    void placeTrailing();
    const TextPlaces& textPlaces();
    void forgetTextPlaces();

    WeatherEffect effect_;
    QString title_;
    QString subtitle_;
    QWidget* trailing_;
    PreviewPainter preview_;
    std::optional<TextPlaces> textPlaces_;
    int textMeasures_ = 0;
};

} // namespace kelvara::app
