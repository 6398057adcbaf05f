/*
 * Keeps an animated stage in step with the settings. A changed setting, season source or size
 * leads to refresh(), which works out the facts, asks for the layers they call for and gives each
 * part a slot with a presence, 0 for gone and 1 for standing. Springs move the presence and ask
 * for a repaint, and paintEvent() turns it into opacity, offset or scale. A slot stays in the map
 * after its character is no longer wanted, so the character can animate out and later return. The
 * shade, drift and caption are kept as pictures between frames.
 */
#include "Kelvara/Previews/SnowPlayStage.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/Spring.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/PainterCanvas.hpp"
#include "Kelvara/Previews/SnowDrift.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/MotionPreference.hpp"

#include <QDateTime>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr double cornerRadius = 12;

// The stages' spring: response 0.5 s, damping 0.75.
constexpr double springResponse = 0.5;
constexpr double springDamping = 0.75;

// A plain function, because QEasingCurve::setCustomType() takes a function pointer and cannot
// carry captured values; response and damping therefore come from the constants above.
qreal stageSpring(qreal progress)
{
    return springProgress(progress, springResponse, springDamping);
}

bool seasonToday()
{
    return ChristmasSeason::isSeason(static_cast<double>(QDateTime::currentSecsSinceEpoch()), Calendar {});
}

// A picture that cannot be had gives the default QSizeF, which is invalid (-1 by -1) rather than 0
// by 0.
QSizeF artSize(const QString& name, bool stagePicture)
{
    const QImage picture = stagePicture ? CharacterArt::stage(name) : CharacterArt::image(name);
    return picture.isNull() ? QSizeF() : QSizeF(picture.size());
}

QImage layerPicture(const QString& name, bool stagePicture)
{
    return stagePicture ? CharacterArt::stage(name) : CharacterArt::image(name);
}

} // namespace

SnowPlayStage::SnowPlayStage(
    Settings& settings, QWidget* parent, PreviewBackgrounds* store, const platform::MotionPreference* motion)
    : QWidget(parent)
    , settings_(settings)
    , motion_(motion)
    , preview_(new LivePreview(*this, settings, false, false, store))
    , season_(seasonToday)
{
    setFixedHeight(static_cast<int>(stageHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt no longer clears the background, so paintEvent() has to cover every pixel, the corners
    // outside the rounded edge included.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The sleigh bobs 5 px up and down without end, and stands still with the snow.
    bob_.setStartValue(0.0);
    // The easing runs over the whole loop, not over each half: 800 ms in, the eased progress is
    // about 0.15, which is 0.29 of the way to this key, so the sleigh is lifted about 1.5 of its 5
    // px.
    bob_.setKeyValueAt(0.5, 1.0);
    bob_.setEndValue(0.0);
    bob_.setDuration(3200);
    bob_.setEasingCurve(QEasingCurve::InOutSine);
    bob_.setLoopCount(-1);
    connect(&bob_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&preview_->clock(), &PreviewClock::runningChanged, this, [this](bool running) {
        if (running && !reducesMotion()) {
            bob_.start();
        } else {
            bob_.stop();
            // Stopping leaves the last value in place, so the time is wound back to put the sleigh
            // at its resting height.
            bob_.setCurrentTime(0);
            update();
        }
    });

    // The braced list deduces one type, so each signal added here must have the same signature as
    // the others.
    for (auto changed :
        { &Settings::santaVisitsChanged, &Settings::santaAnyTimeChanged, &Settings::foxStaysChanged,
            &Settings::visitorMinutesChanged, &Settings::snowmenBuiltChanged, &Settings::bellsShowChanged })
        connect(&settings_, changed, this, [this] { refresh(true); });
    // No animation: the characters the settings already call for stand from the first frame.
    refresh(false);
}

SnowPlayStage::~SnowPlayStage()
{
    // Closing a shown stage deactivates its window after our members are gone; the clock must not
    // reach the bob then.
    preview_->clock().disconnect(this);
}

// Without a motion preference the stage moves in full.
bool SnowPlayStage::reducesMotion() const
{
    return motion_ && motion_->reduceMotion();
}

// An empty source is accepted; refresh() then takes it as out of season.
void SnowPlayStage::setSeasonSource(SeasonSource source)
{
    season_ = std::move(source);
    refresh(true);
}

QSize SnowPlayStage::sizeHint() const
{
    return { 620, static_cast<int>(stageHeight) };
}

QSize SnowPlayStage::minimumSizeHint() const
{
    return { 320, static_cast<int>(stageHeight) };
}

// The map is ordered by StagePart, so the order of that enum's values decides what stands in front
// of what, here and in paintEvent().
std::vector<StageLayer> SnowPlayStage::layers() const
{
    std::vector<StageLayer> standing;
    for (const auto& [part, slot] : slots_)
        if (slot.wanted)
            standing.push_back(slot.layer);
    return standing;
}

void SnowPlayStage::settle()
{
    for (auto& [part, slot] : slots_) {
        if (slot.spring)
            slot.spring->stop();
        // Stopping a spring does not send its end value, so the presence is put there by hand.
        slot.presence = slot.wanted ? 1 : 0;
    }
    update();
}

void SnowPlayStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // New frames take effect at once, and a spring still running ends at its target, so characters
    // do not trail behind a window being resized.
    refresh(false);
}

void SnowPlayStage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The chrome has the palette's window colour painted into its corners.
    if (event->type() == QEvent::PaletteChange)
        still_.chrome = QImage();
}

void SnowPlayStage::refresh(bool animate)
{
    // The caption in this picture holds the summary of the facts. A null picture has size 0 by 0,
    // which makes paintEvent() build a new one.
    still_.chrome = QImage();
    facts_ = stageFacts(settings_, season_ ? season_() : false);
    setAccessibleName(stageAccessibleName(facts_));
    const std::vector<StageLayer> wanted = stageLayers(facts_, QSizeF(width(), height()), artSize);

    // Clear every mark first, then mark again what the new facts call for. A slot left unmarked
    // keeps its last layer, so a leaving character still has a frame and a picture to animate out
    // with.
    for (auto& [part, slot] : slots_)
        slot.wanted = false;
    for (const StageLayer& layer : wanted) {
        // The first time a part is wanted this creates its slot with presence 0, so it enters from
        // gone.
        Slot& slot = slots_[layer.part];
        const bool arriving = slot.presence <= 0 && !slot.spring;
        slot.layer = layer;
        slot.wanted = true;
        if (arriving && !animate)
            slot.presence = 1;
    }
    for (auto& [part, slot] : slots_) {
        const double target = slot.wanted ? 1.0 : 0.0;
        const bool moving = slot.spring && slot.spring->state() == QAbstractAnimation::Running;
        // Parts without an entrance jump to their target even when the change is animated.
        if (!animate || slot.layer.entrance == Entrance::none) {
            if (slot.spring)
                slot.spring->stop();
            slot.presence = target;
            continue;
        }
        // A spring can pass through its target on the way to an overshoot, so being at the target
        // counts as rest only when nothing is running.
        if (std::abs(slot.presence - target) < 1e-9 && !moving)
            continue;
        // Made once for each slot, owned by the widget and used again for both directions. The
        // handler looks the slot up by its part, and slots are never erased, so it finds the one
        // it was made for.
        if (!slot.spring) {
            slot.spring = new QVariantAnimation(this);
            const StagePart key = part;
            connect(slot.spring, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& value) {
                slots_[key].presence = value.toDouble();
                update();
            });
        }
        // start() does nothing on a running animation, so it is stopped first. The curve and
        // duration are chosen on each start, so a changed motion preference counts from the next
        // change on.
        slot.spring->stop();
        if (reducesMotion()) {
            slot.spring->setEasingCurve(QEasingCurve::InOutQuad);
            slot.spring->setDuration(200);
        } else {
            QEasingCurve spring;
            spring.setCustomType(stageSpring);
            slot.spring->setEasingCurve(spring);
            slot.spring->setDuration(static_cast<int>(springSeconds(springResponse, springDamping) * 1000));
        }
        // Starts from where the character is now, so turning back midway does not jump: a tree at
        // 0.6 that is switched off runs from 0.6 to 0.
        slot.spring->setStartValue(slot.presence);
        slot.spring->setEndValue(target);
        slot.spring->start();
    }
    update();
}

// Paints from back to front: weather, shade, layers, then the chrome, which has to be last so that
// its corners cover whatever reaches outside the rounded edge.
void SnowPlayStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    preview_->paint(painter, bounds, WeatherEffect::snow);

    // The shade depends on the height alone: black at alpha 64 on top, clear in the middle, alpha
    // 38 at the bottom.
    if (still_.shade.height() != height()) {
        still_.shade = QImage(1, std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
        still_.shade.fill(Qt::transparent);
        QPainter column(&still_.shade);
        QLinearGradient shade(0, 0, 0, still_.shade.height());
        shade.setColorAt(0, QColor(0, 0, 0, 64));
        shade.setColorAt(0.5, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 38));
        column.fillRect(still_.shade.rect(), shade);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(bounds, still_.shade);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A character on its way out is painted until its presence falls to 0.001, and one whose
    // spring swings below 0 is skipped.
    for (auto& [part, slot] : slots_)
        if (slot.presence > 0.001 || slot.wanted)
            paintLayer(painter, slot);

    // Made again only after a resize, a new palette or a change of the facts.
    if (still_.chrome.size() != size())
        still_.chrome = chrome();
    painter.drawImage(QPointF(), still_.chrome);
}

QImage SnowPlayStage::chrome() const
{
    // At least one pixel each way, since QPainter cannot paint on a null image.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    paintCaption(painter);
    // The window's own colour outside the rounded corners stands in for clipping every frame.
    QPainterPath outside;
    outside.addRect(bounds);
    QPainterPath inside;
    inside.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(outside.subtracted(inside), palette().window());
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so the 1 px pen covers exactly the outermost row of pixels; the radius
    // shrinks by the same half to stay concentric.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    return image;
}

void SnowPlayStage::paintLayer(QPainter& painter, const Slot& slot)
{
    const StageLayer& layer = slot.layer;
    // The frame may lie between pixels, so the picture takes the whole pixels around it and keeps
    // the fraction inside: a frame top of 200.4 gives a picture at 200 with the drift starting 0.4
    // px down. Presence and opacity play no part for this layer.
    if (layer.part == StagePart::drift) {
        // The drift never moves: painted once for its frame.
        const QRect area = layer.frame.toAlignedRect();
        if (layer.frame != still_.driftFrame || still_.drift.isNull()) {
            still_.drift = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            still_.drift.fill(Qt::transparent);
            QPainter picture(&still_.drift);
            picture.translate(-area.topLeft());
            PainterCanvas canvas(picture);
            drawSnowDrift(canvas, layer.frame);
            still_.driftFrame = layer.frame;
        }
        painter.drawImage(area.topLeft(), still_.drift);
        return;
    }
    const double p = slot.presence;
    painter.save();
    // Only the opacity is clamped. The offsets and the scale below use the presence as it is,
    // which lets the overshoot show as movement.
    painter.setOpacity(layer.opacity * std::clamp(p, 0.0, 1.0));
    // Reduced motion: the fade alone.
    switch (reducesMotion() ? Entrance::none : layer.entrance) {
    case Entrance::fromTrailing:
        // At p = 0 the frame's left edge sits on the stage's right edge. With a width of 620 and a
        // left of 500 the shift goes from 120 px to 0, and p = 1.02 carries it 2.4 px past its
        // place.
        painter.translate((1 - p) * (width() - layer.frame.left()), 0);
        break;
    case Entrance::fromTop:
        // At p = 0 the frame's bottom rests on the stage's top edge, just out of view.
        painter.translate(0, -(1 - p) * layer.frame.bottom());
        break;
    case Entrance::grow: {
        // With growFrom 0.6 and p = 0.5 the scale is 0.8. It is applied about the middle of the
        // frame's bottom edge, so the character grows upwards from where it stands.
        const double scale = layer.growFrom + (1 - layer.growFrom) * p;
        const QPointF foot(layer.frame.center().x(), layer.frame.bottom());
        painter.translate(foot);
        painter.scale(scale, scale);
        painter.translate(-foot);
        break;
    }
    case Entrance::none:
        break;
    }
    if (layer.bobs)
        painter.translate(0, -5 * bob_.currentValue().toDouble());
    // One layer holds two pictures, so sleigh and reindeer slide, fade and bob as one; Santa is
    // painted second and lies on top where they overlap.
    if (layer.part == StagePart::santaGroup) {
        const SantaGroupFrames frames = santaGroupFrames(layer.frame, artSize);
        CharacterArt::paintStanding(
            painter, CharacterArt::stage(QStringLiteral("reindeer")), frames.reindeer);
        CharacterArt::paintStanding(painter, CharacterArt::stage(QStringLiteral("santa")), frames.santa);
    } else {
        CharacterArt::paintStanding(painter, layerPicture(layer.picture, layer.stagePicture), layer.frame);
    }
    painter.restore();
}

void SnowPlayStage::paintCaption(QPainter& painter) const
{
    constexpr double padding = 16;
    const QFont title = pixelFont(24, QFont::Bold);
    const QFont callout = textFont(TextStyle::callout);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF calloutMetrics(callout);
    // A 620 px stage leaves 588 px for text; the floor of 40 keeps the width positive on a very
    // narrow one.
    const double width = std::max(40.0, this->width() - 2 * padding);
    const QRectF titleRect(padding, padding, width, titleMetrics.height());
    const QRectF summaryRect(padding, titleRect.bottom() + 3, width, calloutMetrics.height());
    const QString summary = calloutMetrics.elidedText(stageSummary(facts_), Qt::ElideRight, width);
    // Draws the text twice, a dark copy 1 px lower and then the white one, so it stays readable
    // over bright snow.
    const auto shadowed = [&](const QFont& font, const QRectF& rect, const QString& text, double opacity) {
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0, 153));
        painter.drawText(rect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setPen(QColor(255, 255, 255, static_cast<int>(255 * opacity)));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    shadowed(title, titleRect, QStringLiteral("Snow Play"), 1);
    shadowed(callout, summaryRect, summary, 0.92);
}

} // namespace kelvara::app
