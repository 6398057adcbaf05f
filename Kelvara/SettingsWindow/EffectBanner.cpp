/*
 * Paints the banner from the preview or tint up through a shade and the texts to a thin border,
 * and keeps the trailing widget in its corner. The measured texts are cached in textPlaces_, so a
 * preview that repaints often does not lay them out again. A change of subtitle, size or trailing
 * widget drops the cache, and the next paint measures afresh. No layout object is involved: the
 * trailing widget is placed by hand.
 */
#include "Kelvara/SettingsWindow/EffectBanner.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace kelvara::app {

namespace {

constexpr int padding = 16;
constexpr int spacing = 12;
constexpr qreal cornerRadius = 12;

QFont titleFont()
{
    return pixelFont(24, QFont::Bold);
}

QFont subtitleFont()
{
    return pixelFont(12);
}

// QStaticText is drawn with the painter's font, so set the one it was laid out with before
// calling; a different font makes Qt lay it out again.
void drawShadowedText(QPainter& painter, QPointF at, const QStaticText& text, qreal opacity)
{
    painter.setPen(QColor(0, 0, 0, 128));
    painter.drawStaticText(at + QPointF(0, 1), text);
    QColor white(Qt::white);
    white.setAlphaF(static_cast<float>(opacity));
    painter.setPen(white);
    painter.drawStaticText(at, text);
}

// Plain text laid out once at this width (wrapping when it is longer).
QStaticText laidOut(const QString& text, const QFont& font, qreal width)
{
    QStaticText laid(text);
    // The default format guesses, and would read text that looks like HTML as markup.
    laid.setTextFormat(Qt::PlainText);
    laid.setTextWidth(width);
    laid.prepare(QTransform(), font);
    return laid;
}

// The empty preview slot: the effect's tint as an evening sky.
void drawTintSky(QPainter& painter, const QRectF& rect, WeatherEffect effect)
{
    const QColor tint = pageTint(pageForEffect(effect));
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
    // darker() divides the brightness: 260 makes the top 2.6 times darker than the tint, 130 makes
    // the bottom 1.3 times darker.
    sky.setColorAt(0, tint.darker(260));
    sky.setColorAt(1, tint.darker(130));
    painter.fillRect(rect, sky);
}

} // namespace

EffectBanner::EffectBanner(
    WeatherEffect effect, const QString& title, const QString& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , effect_(effect)
    , title_(title)
    , subtitle_(subtitle)
    , trailing_(trailing)
{
    setFixedHeight(bannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (trailing_) {
        trailing_->setParent(this);
        // setParent() hides a widget, so it has to be shown again. As a child it is also deleted
        // with the banner.
        trailing_->show();
    }
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

void EffectBanner::setEffect(WeatherEffect effect)
{
    effect_ = effect;
    update();
}

void EffectBanner::setSubtitle(const QString& subtitle)
{
    if (subtitle == subtitle_)
        return;
    subtitle_ = subtitle;
    setAccessibleDescription(subtitle);
    forgetTextPlaces();
    update();
}

void EffectBanner::setPreviewPainter(PreviewPainter painter)
{
    preview_ = std::move(painter);
    update();
}

bool EffectBanner::previewPaused() const
{
    return window() == nullptr || !window()->isActiveWindow();
}

QSize EffectBanner::sizeHint() const
{
    return { 520, bannerHeight };
}

void EffectBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        emit previewPausedChanged(previewPaused());
}

void EffectBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTrailing();
    forgetTextPlaces();
}

// The trailing widget changed its size (the pill's text): it moves, and the texts get its room.
bool EffectBanner::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        placeTrailing();
        forgetTextPlaces();
        update();
    }
    return QWidget::event(event);
}

void EffectBanner::forgetTextPlaces()
{
    textPlaces_.reset();
}

const EffectBanner::TextPlaces& EffectBanner::textPlaces()
{
    if (textPlaces_)
        return *textPlaces_;
    ++textMeasures_;
    // Title and subtitle rest on the bottom edge; the subtitle wraps upwards.
    const QRectF bounds = rect();
    const int trailingWidth = trailing_ ? trailing_->sizeHint().width() + spacing : 0;
    // At 520 wide with a 100 wide trailing widget the texts get 520 - 32 - 112 - 8 = 368. The
    // floor of 40 keeps a very narrow banner from giving a zero or negative width.
    const qreal textWidth = qMax<qreal>(40, bounds.width() - 2 * padding - trailingWidth - 8);
    QStaticText subtitle = laidOut(subtitle_, subtitleFont(), textWidth);
    // Worked from the bottom up: 190 - 16 less a 15 high subtitle puts it at 159, and a 28 high
    // title then starts at 128. An empty subtitle takes no height, so the title sinks.
    const qreal subtitleTop
        = bounds.bottom() - padding - (subtitle_.isEmpty() ? 0 : subtitle.size().height());
    const QFontMetricsF titleMetrics(titleFont());
    const qreal titleTop = subtitleTop - 3 - titleMetrics.height();
    // The title is elided to textWidth but laid out one pixel wider, so a rounding difference does
    // not wrap a title that just fits.
    textPlaces_ = TextPlaces { laidOut(titleMetrics.elidedText(title_, Qt::ElideRight, textWidth),
                                   titleFont(), textWidth + 1),
        QPointF(padding, titleTop), std::move(subtitle), QPointF(padding, subtitleTop) };
    return *textPlaces_;
}

void EffectBanner::placeTrailing()
{
    if (!trailing_)
        return;
    const QSize size = trailing_->sizeHint();
    trailing_->setGeometry(
        width() - padding - size.width(), height() - padding - size.height(), size.width(), size.height());
}

void EffectBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(shape);

    // The preview draws with this same painter and no save around it, so it has to leave the
    // transform and opacity as it found them.
    if (preview_)
        preview_(painter, bounds);
    else
        drawTintSky(painter, bounds, effect_);

    // Above the middle the gradient holds its first, transparent colour; below it deepens to 60%
    // black.
    QLinearGradient shade(bounds.center(), QPointF(bounds.center().x(), bounds.bottom()));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 153));
    painter.fillRect(bounds, shade);

    const TextPlaces& texts = textPlaces();
    painter.setClipping(false);
    painter.setFont(titleFont());
    drawShadowedText(painter, texts.titleAt, texts.title, 1);
    painter.setFont(subtitleFont());
    drawShadowedText(painter, texts.subtitleAt, texts.subtitle, 0.9);

    painter.setClipPath(shape);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 px line on whole pixels, and the radius shrinks by the
    // same half to follow the clip's curve.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

} // namespace kelvara::app
