/*
 * Paints the pictures above the onboarding text, and the key caps that show a shortcut.
 * OnboardingStage stacks three layers in each paint: live snow, a still layer cached as an image,
 * and a moving layer on top; the welcome, install and tray scenes supply the still and moving
 * parts. Animations therefore repaint cheaply, but anything drawn in paintStill stays as it was
 * until the cache is dropped or the screen's pixel ratio changes. WallpaperStage stands outside
 * this scheme and paints the model's shown painting afresh each time.
 */
#include "Kelvara/Onboarding/OnboardingPictures.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/MovePicture.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/PainterCanvas.hpp"
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/Previews/SnowDrift.hpp"
#include "Platform/MotionPreference.hpp"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvara::app {

namespace {

// Height of the snow band along the bottom edge. The standing figures of the welcome scene are
// placed so that their feet fall within it.
constexpr double driftHeight = 38;

// A vertical shade over the whole stage through the given black opacities, top to bottom.
void paintShade(QPainter& painter, const QRectF& stage, std::initializer_list<double> opacities)
{
    QLinearGradient shade(stage.topLeft(), stage.bottomLeft());
    const double last = static_cast<double>(opacities.size() - 1);
    int i = 0;
    for (const double opacity : opacities)
        shade.setColorAt(i++ / last, QColor(0, 0, 0, static_cast<int>(std::lround(opacity * 255))));
    painter.fillRect(stage, shade);
}

// A frame `height` tall whose width follows the picture; empty for a missing picture.
QRectF pictureFrame(const QImage& picture, QPointF topLeft, double height)
{
    if (picture.isNull() || picture.height() == 0)
        return {};
    return { topLeft, QSizeF(height * picture.width() / picture.height(), height) };
}

// Text with a soft dark shadow under it.
void shadowedText(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QColor& shadow,
    double radius, QPointF offset)
{
    // A few faint copies around the offset stand in for a blur.
    QColor faint = shadow;
    faint.setAlphaF(shadow.alphaF() / 3);
    painter.setPen(faint);
    // With radius 4 and offset (0, 1) the copies land at (-2, 1), (2, 1) and (0, 3), each with a
    // third of the shadow's opacity.
    for (const QPointF spread : { QPointF(-radius / 2, 0), QPointF(radius / 2, 0), QPointF(0, radius / 2) })
        painter.drawText(rect.translated(offset + spread), flags, text);
    painter.setPen(shadow);
    painter.drawText(rect.translated(offset), flags, text);
    painter.setPen(Qt::white);
    painter.drawText(rect, flags, text);
}

} // namespace

OnboardingStage::OnboardingStage(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , preview_(new LivePreview(*this, settings))
{
    setFixedSize(onboardingWidth, onboardingStageHeight);
    // Qt does not clear the background of an opaque widget, so the layers together have to cover
    // it completely. Where snowArea() leaves a part out, the still layer must fill that part with
    // a solid colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The still layer has the widget's size, so a resize makes it stale.
void OnboardingStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    forgetStill();
}

// Snow goes first, clipped to the area the scene allows, then the cached layer, then the moving
// one. The still layer is transparent where nothing is drawn, which lets the snow show through.
void OnboardingStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF snow = snowArea();
    painter.save();
    painter.setClipRect(snow);
    preview_->paint(painter, snow, WeatherEffect::snow);
    painter.restore();
    const qreal ratio = devicePixelRatioF();
    // Rendered on the first paint and again when the pixel ratio changes, for example after a move
    // to another screen. A 100 by 50 widget at ratio 1.5 gets an image of 150 by 75 pixels.
    if (still_.isNull() || still_.devicePixelRatio() != ratio) {
        still_ = QImage(
            (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so paintStill works in widget coordinates. The fill is
        // needed because a new QImage starts with undefined pixels.
        still_.setDevicePixelRatio(ratio);
        still_.fill(Qt::transparent);
        QPainter layers(&still_);
        layers.setRenderHint(QPainter::Antialiasing);
        layers.setRenderHint(QPainter::SmoothPixmapTransform);
        paintStill(layers);
    }
    painter.drawImage(QPointF(), still_);
    paintMoving(painter);
}

// Scales the picture to cover the rectangle and centres it, so one direction may stick out. A 1600
// by 900 picture in a 93 by 58 tile becomes about 103 by 58, some 5 px over on each side. It does
// not clip; callers clip or paint to the widget's edges. A missing picture gives a plain fill.
void paintCovering(QPainter& painter, const QImage& picture, const QRectF& rect, const QPalette& palette)
{
    if (picture.isNull()) {
        painter.fillRect(rect, quaternaryText(palette));
        return;
    }
    QRectF target(QPointF(), QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding));
    target.moveCenter(rect.center());
    painter.drawImage(target, picture);
}

// Lays the drift along the bottom edge over the full width. Whatever is painted before this call
// can be covered by it, whatever comes after stands in front.
void paintStageDrift(QPainter& painter, const QRectF& stage)
{
    PainterCanvas canvas(painter);
    drawSnowDrift(canvas, QRectF(stage.left(), stage.bottom() - driftHeight, stage.width(), driftHeight));
}

// ---- The welcome scene

WelcomeStage::WelcomeStage(Settings& settings, bool showsSanta, bool quiet, QWidget* parent)
    : OnboardingStage(settings, parent)
    , showsSanta_(showsSanta)
    , quiet_(quiet)
{
}

// Works out which figures appear and where, without painting. The order of the result is the
// painting order within a pass, so Santa comes after the reindeer and covers it where they
// overlap.
std::vector<WelcomeStage::Figure> WelcomeStage::figures() const
{
    const double w = width();
    const double h = height();
    std::vector<Figure> figures;
    // Adds a figure only if its picture exists, but returns the frame in both cases so that the
    // next figure can be placed beside it. `single` chooses between the two picture sources and is
    // stored for paintStill to choose the same one.
    const auto place = [&figures](const QString& name, bool single, QPointF topLeft, double height) {
        const QImage picture = single ? CharacterArt::image(name) : CharacterArt::stage(name);
        const QRectF frame = pictureFrame(picture, topLeft, height);
        if (!frame.isEmpty())
            figures.push_back({ name, single, frame });
        return frame;
    };
    if (showsSanta_) {
        // The team in one row on a shared baseline, Santa overlapping the reindeer by 6 px, centred on
        // (0.78 w, 0.3 h).
        const QRectF reindeer = pictureFrame(CharacterArt::stage(QStringLiteral("reindeer")), {}, 44);
        const QRectF santa = pictureFrame(CharacterArt::stage(QStringLiteral("santa")), {}, 62);
        // The overlap applies only when both pictures exist; otherwise the remaining one is
        // centred alone. With widths of 60 and 80 the row is 60 - 6 + 80 = 134 wide, and Santa
        // starts 54 px from its left.
        const double gap = reindeer.isEmpty() || santa.isEmpty() ? 0 : -6;
        const double rowWidth = reindeer.width() + gap + santa.width();
        const double rowHeight = std::max(reindeer.height(), santa.height());
        const QPointF rowTopLeft(0.78 * w - rowWidth / 2, 0.3 * h - rowHeight / 2);
        const double baseline = rowTopLeft.y() + rowHeight;
        // Tops are counted up from the shared baseline, so the 44 px reindeer and the 62 px Santa
        // end at the same height.
        place(QStringLiteral("reindeer"), false, QPointF(rowTopLeft.x(), baseline - reindeer.height()), 44);
        place(QStringLiteral("santa"), false,
            QPointF(rowTopLeft.x() + reindeer.width() + gap, baseline - santa.height()), 62);
    }
    // The quiet scene has one snowman and stops here, without the second snowman, tree and fox.
    // Santa's team was placed before this and can still appear.
    if (quiet_) {
        place(QStringLiteral("snowman"), false, QPointF(0.12 * w, h - 102), 84);
        return figures;
    }
    // Two snowmen standing on one line, 6 px apart.
    const QRectF big = place(QStringLiteral("snowman"), false, QPointF(34, h - 112), 96);
    // The first snowman's feet are at h - 16, so the second, 74 px tall, starts at h - 90 to stand
    // on the same line.
    const double bottom = h - 112 + 96;
    place(QStringLiteral("snowman"), false, QPointF(34 + big.width() + (big.isEmpty() ? 0 : 6), bottom - 74),
        74);
    place(QStringLiteral("tree"), false, QPointF(0.44 * w, h - 150), 132);
    place(QStringLiteral("fox-pose-sit"), true, QPointF(0.7 * w, h - 90), 70);
    return figures;
}

// Two passes over the same figures, with the drift between them. The two tests have to stay
// opposites, or a figure would be painted twice or not at all.
void WelcomeStage::paintStill(QPainter& painter)
{
    const QRectF stage = rect();
    paintShade(painter, stage, { 0.2, 0, 0.1 });
    const std::vector<Figure> placed = figures();
    // Santa's team flies above the drift; the others stand on it.
    for (const Figure& figure : placed)
        if (!figure.single
            && (figure.picture == QLatin1String("reindeer") || figure.picture == QLatin1String("santa")))
            CharacterArt::paintStanding(painter, CharacterArt::stage(figure.picture), figure.frame);
    paintStageDrift(painter, stage);
    for (const Figure& figure : placed) {
        if (figure.single)
            CharacterArt::paintStanding(painter, CharacterArt::image(figure.picture), figure.frame);
        else if (figure.picture != QLatin1String("reindeer") && figure.picture != QLatin1String("santa"))
            CharacterArt::paintStanding(painter, CharacterArt::stage(figure.picture), figure.frame);
    }
}

// ---- The install picture

InstallStage::InstallStage(Settings& settings, const platform::MotionPreference* motion, QWidget* parent)
    : OnboardingStage(settings, parent)
    , swing_(motion)
    , frames_(92, MovePictureGround::dark, Qt::white)
{
    connect(&swing_, &MoveArrowSwing::changed, this, [this] { update(); });
}

void InstallStage::paintStill(QPainter& painter)
{
    const QRectF stage = rect();
    paintShade(painter, stage, { 0.3, 0.05, 0.15 });
    paintStageDrift(painter, stage);
}

// Above the drift, clear of it.
void InstallStage::paintMoving(QPainter& painter)
{
    const QPixmap& picture = frames_.at(swing_.nudge());
    QRectF frame(QPointF(), picture.deviceIndependentSize());
    frame.moveCenter(QRectF(rect()).center() - QPointF(0, 10));
    painter.drawPixmap(frame.topLeft(), picture);
}

// The swing runs only between show and hide, so a hidden scene asks for no repaints on its
// account.
void InstallStage::showEvent(QShowEvent* event)
{
    OnboardingStage::showEvent(event);
    swing_.start();
}

void InstallStage::hideEvent(QHideEvent* event)
{
    swing_.stop();
    OnboardingStage::hideEvent(event);
}

// ---- The tray picture

namespace {

// Measures of the painted panel. iconFrame() and paintStill() both build the right end of the
// strip from them, so they must go on using the same ones.
constexpr double stripHeight = 30;
constexpr double stripInset = 18;
constexpr double stripSpacing = 16;
constexpr double clusterWidth = 26;
constexpr double iconSize = 18;
constexpr double glyphSize = 15;

// One item of the panel: a glyph or a text.
struct StripItem {
    QString text;
    QString symbol;
    bool semibold = false;
};

// Gives the width used to step from one item to the next. The fonts must be the ones drawItem
// paints with, or texts and gaps would drift apart.
double itemWidth(const StripItem& item, const QFont& regular, const QFont& bold)
{
    if (!item.symbol.isEmpty())
        return glyphSize;
    return QFontMetricsF(item.semibold ? bold : regular).horizontalAdvance(item.text);
}

} // namespace

// Sets up the pulse and ties it to the preview's clock, so ring and snow run and rest together.
// Reduced motion is asked each time the clock starts; a null motion_ means that the ring may move.
MenuBarPicture::MenuBarPicture(
    Settings& settings, const platform::MotionPreference* motion, bool atBottom, QWidget* parent)
    : OnboardingStage(settings, parent)
    , motion_(motion)
    , atBottom_(atBottom)
{
    setAccessibleName(tr("The tray, with Kelvara's little snow face by the clock"));
    // The ring grows and fades over 1.4 s, then starts again; it rests while the window is inactive.
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(1400);
    pulse_.setEasingCurve(QEasingCurve::OutCubic);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&preview().clock(), &PreviewClock::runningChanged, this, [this](bool running) {
        if (running && !(motion_ && motion_->reduceMotion())) {
            pulse_.start();
            return;
        }
        // Stopping leaves an animation where it was, so it is wound back to show the ring in its
        // resting size and not halfway through a pulse.
        pulse_.stop();
        pulse_.setCurrentTime(0);
        update();
    });
}

// pulse_ is destroyed before the base class, while Qt would cut the connection only in the QObject
// destructor, later still. Without this line the clock's signal could reach a lambda that uses the
// dead animation.
MenuBarPicture::~MenuBarPicture()
{
    // The window may turn inactive after the ring is gone; the clock must not reach it then.
    preview().clock().disconnect(this);
}

// Counts back from the right edge past clock, battery and wifi. With a width of 480 and a clock
// text of 30, right is 480 - 18 - 30 - 16 - 15 - 16 - 15 - 16 = 354, so the cluster's centre is at
// 341 and the icon starts at 332. The ring and the callout take their place from this too.
QRectF MenuBarPicture::iconFrame() const
{
    // The tray's right end: the cluster, wifi, battery, then the clock.
    const QFont regular = pixelFont(13);
    const double clock = QFontMetricsF(regular).horizontalAdvance(clockText());
    const double right
        = width() - stripInset - clock - stripSpacing - glyphSize - stripSpacing - glyphSize - stripSpacing;
    const QPointF centre(right - clusterWidth / 2, stripTop() + stripHeight / 2);
    return { centre - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize) };
}

// The strip touches the bottom or the top edge of the stage; the other positions in this scene
// follow from this value.
double MenuBarPicture::stripTop() const
{
    return atBottom_ ? height() - stripHeight : 0;
}

QString MenuBarPicture::clockText() const
{
    return atBottom_ ? tr("9:41") : tr("Wed 9:41");
}

// Under a bottom panel the snow has to stop at the panel's top edge; with a top bar it fills the
// whole stage.
QRectF MenuBarPicture::snowArea() const
{
    return atBottom_ ? QRectF(0, 0, width(), stripTop()) : QRectF(rect());
}

// Paints the strip, its left and right items, the icon and the callout. None of it moves, so the
// cached layer can hold it; the ring is left to paintMoving.
void MenuBarPicture::paintStill(QPainter& painter)
{
    const double stripY = stripTop();
    const QRectF strip(0, stripY, width(), stripHeight);
    // A top bar lies over the snowy desktop, see-through; a bottom panel stands solid on the picture's
    // bottom edge, the snow lying on it.
    painter.fillRect(strip, atBottom_ ? QColor(43, 47, 56) : QColor(0, 0, 0, 89));
    const QFont regular = pixelFont(13);
    const QFont bold = pixelFont(13, QFont::DemiBold);
    // Draws one item at x, centred in the strip's height. It does not move x on, so callers add
    // itemWidth() themselves. The extra pixel of width keeps rounding from cutting the last
    // letter.
    const auto drawItem = [&](const StripItem& item, double x) {
        if (!item.symbol.isEmpty()) {
            const QRectF glyph(x, stripY + (stripHeight - glyphSize) / 2, glyphSize, glyphSize);
            painter.drawImage(glyph,
                SymbolIcon::image(
                    item.symbol, int(glyphSize), Qt::white, painter.device()->devicePixelRatioF()));
            return;
        }
        painter.setFont(item.semibold ? bold : regular);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, stripY, itemWidth(item, regular, bold) + 1, stripHeight),
            Qt::AlignLeft | Qt::AlignVCenter, item.text);
    };
    double x = stripInset;
    if (atBottom_) {
        // A panel's left: the applications menu, then the open program's button in the task list.
        drawItem(StripItem { {}, QStringLiteral("apple.logo") }, x);
        x += glyphSize + stripSpacing;
        const StripItem task { tr("Files"), {} };
        // The button is the text plus 10 px on either side, and 4 px short of the strip above and
        // below: 22 px tall in a 30 px strip. The text then starts at x + 10.
        const QRectF button(x, stripY + 4, itemWidth(task, regular, bold) + 2 * 10, stripHeight - 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 38));
        painter.drawRoundedRect(button, 4, 4);
        drawItem(task, x + 10);
    } else {
        // A top bar's left: the applications menu, the focused program and its menus.
        for (const StripItem& item :
            { StripItem { {}, QStringLiteral("apple.logo") }, StripItem { tr("Files"), {}, true },
                StripItem { tr("File"), {} }, StripItem { tr("Edit"), {} } }) {
            drawItem(item, x);
            x += itemWidth(item, regular, bold) + stripSpacing;
        }
    }
    // The right: the icon cluster, wifi, battery and the clock.
    const QRectF icon = iconFrame();
    // Reverses the sum in iconFrame(). In the example there, the centre 341 gives 341 + 13 + 16 =
    // 370 for wifi, 401 for the battery and 432 for the clock, which ends at 462, 18 px from the
    // edge.
    double right = icon.center().x() + clusterWidth / 2 + stripSpacing;
    for (const StripItem& item : { StripItem { {}, QStringLiteral("wifi") },
             StripItem { {}, QStringLiteral("battery.75percent") }, StripItem { clockText(), {} } }) {
        drawItem(item, right);
        right += itemWidth(item, regular, bold) + stripSpacing;
    }
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(
        icon, KelvaraIcon::pixmap(int(iconSize), painter.device()->devicePixelRatioF()), QRectF());

    // The callout beside the strip, pointing at the icon: under a top panel, over a bottom one.
    const QFont arrowFont = pixelFont(18, QFont::Bold);
    const QFont calloutFont = pixelFont(15, QFont::DemiBold);
    const QString callout = tr("Kelvara lives here");
    const double calloutWidth = QFontMetricsF(calloutFont).horizontalAdvance(callout) + 2;
    const double calloutHeight = QFontMetricsF(calloutFont).height();
    const double arrowHeight = QFontMetricsF(arrowFont).height();
    // The arrow keeps 10 px from the strip on either side. At the top the icon's centre is at 15,
    // so the arrow starts at 15 - 13 + 38 = 40, below the strip's 30. At the bottom it ends at h -
    // 40, above the strip's top at h - 30.
    const double arrowTop = atBottom_ ? icon.center().y() + clusterWidth / 2 - 38 - arrowHeight
                                      : icon.center().y() - clusterWidth / 2 + 38;
    const QColor shadow(0, 0, 0, 153);
    const QString arrowSymbol = atBottom_ ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up");
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QImage arrow = SymbolIcon::image(arrowSymbol, 18, Qt::white, ratio);
    const QImage arrowShadow = SymbolIcon::image(arrowSymbol, 18, shadow, ratio);
    const QRectF arrowGlyph(icon.center().x() - 9, arrowTop + (arrowHeight - 18) / 2, 18, 18);
    // The same symbol in the shadow colour, 1 px lower, has to be drawn before the white one.
    painter.drawImage(arrowGlyph.translated(0, 1), arrowShadow);
    painter.drawImage(arrowGlyph, arrow);
    // Kept whole and inside the stage, however long the words.
    double left = icon.center().x() - calloutWidth / 2;
    // The icon sits near the right edge, where a centred text could run out. With a width of 480
    // and a callout of 140, left is at most 480 - 8 - 140 = 332.
    left = std::min(left, width() - 8 - calloutWidth);
    const double textTop = atBottom_ ? arrowTop - 2 - calloutHeight : arrowTop + arrowHeight + 2;
    const QRectF textRect(left, textTop, calloutWidth, calloutHeight);
    painter.setFont(calloutFont);
    shadowedText(painter, textRect, Qt::AlignCenter, callout, shadow, 4, QPointF(0, 1));
}

// Draws the ring around the icon for the present pulse value. At 0 it has radius 16, a 2 px line
// and opacity 0.9; at 1 the scale is 1.25, which gives radius 20.25, a 2.5 px line and opacity
// 0.15.
void MenuBarPicture::paintMoving(QPainter& painter)
{
    const double pulse = pulse_.currentValue().toDouble();
    const double scale = 1 + 0.25 * pulse;
    const double opacity = 0.9 + (0.15 - 0.9) * pulse;
    const QPointF centre = iconFrame().center();
    const double radius = 17 * scale - 1;
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(QPen(Qt::white, 2 * scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// ---- The wallpaper picture

WallpaperStage::WallpaperStage(OnboardingModel& model, Thumbnail thumbnail, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , thumbnail_(std::move(thumbnail))
{
    setFixedSize(onboardingWidth, onboardingStageHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&model_, &OnboardingModel::pickedWallpaperChanged, this, [this] { update(); });
    // Repaints for any thumbnail that arrives, without comparing ids; the paint then asks for the
    // shown painting's picture again.
    connect(&PaintingThumbnails::shared(), &PaintingThumbnails::arrived, this, [this] { update(); });
}

// Empty when the model has no painting to show.
QString WallpaperStage::shownName() const
{
    const PaintedWallpaper* painting = model_.shownPainting();
    return painting ? modelText(painting->name) : QString();
}

void WallpaperStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage = rect();
    // This widget is marked opaque as well, so it paints a full background first, in case the
    // picture or its plain replacement is partly see-through.
    painter.fillRect(stage, palette().window());
    const PaintedWallpaper* painting = model_.shownPainting();
    QImage picture;
    if (painting)
        picture
            = thumbnail_ ? thumbnail_(QString::fromStdString(painting->id)) : paintingThumbnail(*painting);
    paintCovering(painter, picture, stage, palette());
    // The gradient starts at the middle. Above that Qt continues the first colour, which is fully
    // transparent, so only the lower half darkens, to 115 of 255 at the bottom, behind the name.
    QLinearGradient shade(stage.center().x(), stage.center().y(), stage.center().x(), stage.bottom());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 115));
    painter.fillRect(stage, shade);
    // Without a painting there is no name to write, and the plain fill with its shade remains.
    if (!painting)
        return;
    painter.setFont(pixelFont(12, QFont::DemiBold));
    const QRectF text = stage.adjusted(14, 14, -14, -14);
    shadowedText(painter, text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shownName(),
        QColor(0, 0, 0, 84), 3, QPointF());
}

// ---- Key caps

KeyCaps::KeyCaps(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    // The caps are painted by hand, so assistive tools learn the shortcut only from this name. The
    // fixed size policy keeps a layout from stretching the cap beyond its hint.
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with the same font that paintEvent uses, and the two must stay equal. Padding is 9 px
// at each side and 4 px above and below. The extra pixel makes up for rounding down: a width of
// 58.4 becomes 58 and then 59.
QSize KeyCaps::sizeHint() const
{
    const QFontMetricsF metrics(pixelFont(13, QFont::Medium));
    return QSizeF(metrics.horizontalAdvance(text_) + 18, metrics.height() + 8).toSize() + QSize(1, 0);
}

void KeyCaps::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill and edge are the text colour at low opacity, so the cap follows light and dark palettes
    // without colours of its own.
    const QColor ink = palette().color(QPalette::WindowText);
    QColor fill = ink;
    fill.setAlphaF(0.08);
    QColor edge = ink;
    edge.setAlphaF(0.15);
    // Half a pixel of inset puts the 1 px outline inside the widget and on whole pixels.
    const QRectF cap = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(cap, 6, 6);
    painter.setPen(ink);
    painter.setFont(pixelFont(13, QFont::Medium));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace kelvara::app
