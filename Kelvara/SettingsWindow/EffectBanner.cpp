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

void drawShadowedText(QPainter& painter, const QRectF& rect, int flags, const QString& text, qreal opacity)
{
    painter.setPen(QColor(0, 0, 0, 128));
    painter.drawText(rect.translated(0, 1), flags, text);
    QColor white(Qt::white);
    white.setAlphaF(static_cast<float>(opacity));
    painter.setPen(white);
    painter.drawText(rect, flags, text);
}

// The empty preview slot: the effect's tint as an evening sky.
void drawTintSky(QPainter& painter, const QRectF& rect, WeatherEffect effect)
{
    const QColor tint = pageTint(pageForEffect(effect));
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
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
    subtitle_ = subtitle;
    setAccessibleDescription(subtitle);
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

    if (preview_)
        preview_(painter, bounds);
    else
        drawTintSky(painter, bounds, effect_);

    QLinearGradient shade(bounds.center(), QPointF(bounds.center().x(), bounds.bottom()));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 153));
    painter.fillRect(bounds, shade);

    // Title and subtitle rest on the bottom edge; the subtitle wraps upwards.
    const int trailingWidth = trailing_ ? trailing_->sizeHint().width() + spacing : 0;
    const qreal textWidth = qMax<qreal>(40, bounds.width() - 2 * padding - trailingWidth - 8);
    const QFont subtitleFont = pixelFont(12);
    const QRectF subtitleSize = QFontMetricsF(subtitleFont)
                                    .boundingRect(QRectF(0, 0, textWidth, bounds.height()),
                                        Qt::TextWordWrap | Qt::AlignLeft, subtitle_);
    const qreal subtitleTop = bounds.bottom() - padding - subtitleSize.height();
    const QFontMetricsF titleMetrics(titleFont());
    const qreal titleTop = subtitleTop - 3 - titleMetrics.height();

    painter.setClipping(false);
    painter.setFont(titleFont());
    drawShadowedText(painter, QRectF(padding, titleTop, textWidth, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(title_, Qt::ElideRight, textWidth), 1);
    painter.setFont(subtitleFont);
    drawShadowedText(painter, QRectF(padding, subtitleTop, textWidth, subtitleSize.height()),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subtitle_, 0.9);

    painter.setClipPath(shape);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

} // namespace kelvara::app
