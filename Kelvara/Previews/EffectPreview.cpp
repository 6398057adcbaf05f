/*
 * Draws animated previews of the weather effects: a background picture or a plain evening
 * gradient, with the effect's sketch over it at the clock's present time. A widget passes its
 * effect to its live preview at each paint, which reads the settings and the background afresh and
 * keeps the scaled background and the sprites between frames. Arriving backgrounds and changed
 * wallpapers only ask the host widget to repaint, so the new picture is fetched by the next paint.
 */
#include "Kelvara/Previews/EffectPreview.hpp"

#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PainterCanvas.hpp"
#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QAccessibleWidget>

#include <array>
#include <cmath>

namespace kelvara::app {

namespace {

// A preview is decoration: screen readers pass over it (the page's own title says what it shows).
class HiddenPreview final : public QAccessibleWidget {
public:
    explicit HiddenPreview(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        hidden.focusable = false;
        return hidden;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// Qt asks each installed factory by class name; null for other classes leaves them to the
// remaining factories. The widget check makes the cast valid.
QAccessibleInterface* hiddenPreviews(const QString& key, QObject* object)
{
    if (key == QLatin1String(EffectPreview::staticMetaObject.className()) && object && object->isWidgetType())
        return new HiddenPreview(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// Scales the picture to cover `size` with its aspect kept and cuts the overhang off equally on
// both sides: 400 x 400 for 200 x 100 scales by 0.5 to 200 x 200 and loses 50 rows above and
// below. Only the last result is kept, so the returned reference shows another image after a call
// with a different picture or size. The picture must not be null, as its sides are divisors.
const QImage& CoverCache::covering(const QImage& picture, const QSize& size)
{
    if (picture.cacheKey() == key_ && size == size_)
        return scaled_;
    key_ = picture.cacheKey();
    size_ = size;
    const double scale = std::max(static_cast<double>(size.width()) / picture.width(),
        static_cast<double>(size.height()) / picture.height());
    // Rounded up, so that a fraction lost in the scaling cannot leave the picture a pixel short of
    // the area.
    const QSize covered(static_cast<int>(std::ceil(picture.width() * scale)),
        static_cast<int>(std::ceil(picture.height() * scale)));
    const QImage whole = picture.scaled(covered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_ = whole.copy((covered.width() - size.width()) / 2, (covered.height() - size.height()) / 2,
        size.width(), size.height());
    return scaled_;
}

void paintPreviewFrame(QPainter& painter, const QRectF& rect, WeatherEffect effect,
    const SketchSettings& settings, double t, const QImage& background, CoverCache& cover,
    SpriteCache* sprites)
{
    painter.save();
    // The sketch draws from (0, 0) to (w, h), wherever the rectangle lies.
    painter.translate(rect.topLeft());
    PainterCanvas canvas(painter, sprites);
    const double w = rect.width();
    const double h = rect.height();
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The background is scaled in device pixels and drawn into the logical rectangle, so it stays
    // sharp: 320 x 180 at ratio 2 asks for 640 x 360.
    const QSize pixels(static_cast<int>(std::lround(w * ratio)), static_cast<int>(std::lround(h * ratio)));
    if (!background.isNull() && !pixels.isEmpty()) {
        canvas.drawImage(cover.covering(background, pixels), QRectF(0, 0, w, h));
    } else {
        const std::array evening { GradientStop { 0, rgb(0.1, 0.15, 0.3) },
            GradientStop { 1, rgb(0.3, 0.42, 0.6) } };
        canvas.fillLinear(QRectF(0, 0, w, h), QPointF(0, 0), QPointF(0, h), evening, 1);
    }
    drawSketch(canvas, effect, w, h, t, settings);
    painter.restore();
}

QImage previewBackground(PreviewBackgrounds& store, WeatherEffect effect, const Settings& settings)
{
    return store.image(effect, settings.wallpaper(effect));
}

LivePreview::LivePreview(
    QWidget& host, Settings& settings, bool showsWindow, bool showsPlay, PreviewBackgrounds* store)
    : QObject(&host)
    , settings_(settings)
    , store_(store ? *store : PreviewBackgrounds::shared())
    , clock_(new PreviewClock(host))
    , showsWindow_(showsWindow)
    , showsPlay_(showsPlay)
{
    QWidget* target = &host;
    const auto redraw = [target] { target->update(); };
    connect(&store_, &PreviewBackgrounds::arrived, this, redraw);
    // Each of the five signals repaints, whichever effect is on show, because the effect is not
    // known here; it comes with each paint.
    for (auto changed : { &Settings::snowWallpaperChanged, &Settings::fireworksWallpaperChanged,
             &Settings::rainWallpaperChanged, &Settings::sakuraWallpaperChanged,
             &Settings::leavesWallpaperChanged })
        connect(&settings_, changed, this, redraw);
}

void LivePreview::paint(QPainter& painter, const QRectF& rect, WeatherEffect effect)
{
    const QImage background = previewBackground(store_, effect, settings_);
    paintPreviewFrame(painter, rect, effect, sketchSettings(settings_, showsWindow_, showsPlay_),
        clock_->now(), background, cover_, &sprites_);
}

EffectPreview::EffectPreview(WeatherEffect effect, Settings& settings, bool showsWindow, bool showsPlay,
    QWidget* parent, PreviewBackgrounds* store)
    : QWidget(parent)
    , effect_(effect)
    , live_(new LivePreview(*this, settings, showsWindow, showsPlay, store))
{
    // Qt does not clear the widget before painting, so each paint must cover all of it; the
    // background or the gradient does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The static's initialiser runs once, at the first preview made, so one factory serves them
    // all.
    static const bool hidden = [] {
        QAccessible::installFactory(hiddenPreviews);
        return true;
    }();
    (void)hidden;
    setFocusPolicy(Qt::NoFocus);
}

void EffectPreview::setEffect(WeatherEffect effect)
{
    // Nothing else needs resetting: the cover cache compares picture and size itself and rescales
    // when the new effect brings another background.
    effect_ = effect;
    update();
}

void EffectPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    live_->paint(painter, rect(), effect_);
}

} // namespace kelvara::app
