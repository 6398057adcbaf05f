/*
 * Shows paintings as a grid of tiles whose marks follow the stored state. A click only writes the
 * choice to Settings; the change signal then leads to refresh(), which reads the choice and the
 * download state again and sets every tile's check, badge and texts. Pictures take a separate
 * path: refreshPictures asks the thumbnail cache for the tiles that still lack one, and again when
 * the cache reports an arrival. The grid keeps references to the settings, the manager and the
 * cache, so all three must outlive it.
 */
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"

#include "Kelvara/Kit/BusySpinner.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal selectedBorder = 2.5;
constexpr int captionPixels = 10;
constexpr int smallestNamePixels = 8; // 0.8 of the caption size
constexpr int arrowPixels = 9;
constexpr int spinnerPadding = 4;

QPainterPath roundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The part of the picture that fills the frame at the frame's aspect, centred.
QRectF filling(const QSizeF& picture, const QSizeF& frame)
{
    // The larger ratio wins, so the frame is covered and the surplus is cut off. A 400×200 picture
    // in a 160×100 frame gives max(0.4, 0.5) = 0.5, so 320×200 of it is shown, starting at x = 40.
    // The picture must not be empty, as its sides are divisors.
    const qreal scale = std::max(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    return QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

// Slightly see-through, so a trace of the picture shows behind the badge.
QColor material(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::Window);
    colour.setAlphaF(0.9F);
    return colour;
}

} // namespace

PaintingTile::PaintingTile(PaintedWallpaper painting, QWidget* parent)
    : QAbstractButton(parent)
    , painting_(std::move(painting))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setText(QString::fromStdString(painting_.name));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    spinner_ = new BusySpinner(BusySpinner::Size::mini, this);
    spinner_->setAccessibleName(QStringLiteral("Downloading"));
    // A child made before its parent is shown would appear with it; the explicit hide keeps the
    // spinner away until setBadge asks for it.
    spinner_->hide();
}

void PaintingTile::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

// The spinner is a child widget while its disc is painted by the tile, so both the child's
// visibility and a repaint are needed here.
void PaintingTile::setBadge(Badge badge)
{
    if (badge_ == badge)
        return;
    badge_ = badge;
    spinner_->setVisible(badge == Badge::downloading);
    placeSpinner();
    update();
}

QRectF PaintingTile::pictureRect() const
{
    const qreal side = width();
    return QRectF(0, 0, side, side / aspect);
}

// Must agree with pictureRect and the name line in paintEvent: a width of 160 gives 100 for the
// picture, 4 for the gap and 14 for the name, 118 in all.
int PaintingTile::heightForWidth(int width) const
{
    return static_cast<int>(std::lround(width / aspect)) + nameGap + nameHeight;
}

QSize PaintingTile::sizeHint() const
{
    return QSize(160, heightForWidth(160));
}

QSize PaintingTile::minimumSizeHint() const
{
    return QSize(40, heightForWidth(40));
}

// Tries 10 and then 9 pixels against the tile's width and falls back to 8 without measuring. A
// name too wide even at 8 is cut with an ellipsis in paintEvent.
int PaintingTile::namePixelSize() const
{
    for (int pixels = captionPixels; pixels > smallestNamePixels; --pixels)
        if (QFontMetrics(pixelFont(pixels)).horizontalAdvance(text()) <= width())
            return pixels;
    return smallestNamePixels;
}

void PaintingTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The spinner sits at the picture's lower right corner, which moves with the width.
    placeSpinner();
}

// Uses the same sums as the disc in paintEvent, and the two must change together. With a picture
// of 160×100 and a spinner 12 wide, the disc's side is 20, its corner (135, 75), and the spinner
// goes to (139, 79).
void PaintingTile::placeSpinner()
{
    const QRectF frame = pictureRect();
    const int side = spinner_->width() + 2 * spinnerPadding;
    const QPointF corner = frame.bottomRight() - QPointF(badgeInset + side, badgeInset + side);
    spinner_->move(static_cast<int>(std::lround(corner.x())) + spinnerPadding,
        static_cast<int>(std::lround(corner.y())) + spinnerPadding);
}

void PaintingTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPalette& colours = palette();
    const QRectF frame = pictureRect();
    const QPainterPath outline = roundedPath(frame, cornerRadius);

    // The rounded clip is for the picture alone. Without the restore it would also cut off the
    // name, which lies below the frame.
    painter.save();
    painter.setClipPath(outline);
    // The flat fill stands in until a thumbnail arrives, and this test also keeps an empty size
    // away from filling().
    if (picture_.isNull())
        painter.fillPath(outline, quaternaryText(colours));
    else
        painter.drawImage(frame, picture_, filling(picture_.size(), frame.size()));
    painter.restore();

    // The border lies inside the picture's edge.
    const qreal border = isChecked() ? selectedBorder : 1.0;
    QColor borderColour = colours.color(QPalette::Highlight);
    if (!isChecked()) {
        borderColour = colours.color(QPalette::WindowText);
        borderColour.setAlphaF(0.12F);
    }
    painter.setPen(QPen(borderColour, border));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the pen's width. For the chosen
    // tile that is 1.25, and the corner radius shrinks with it from 6 to 4.75 to stay parallel to
    // the picture's edge.
    const qreal inset = border / 2;
    painter.drawPath(roundedPath(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset));

    if (badge_ != Badge::none) {
        // While downloading, the disc grows with the spinner, which paints itself on top; for the
        // arrow it has the fixed side of 18.
        const int side = badge_ == Badge::downloading ? spinner_->width() + 2 * spinnerPadding : badgeSide;
        const QRectF circle(
            frame.right() - badgeInset - side, frame.bottom() - badgeInset - side, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(material(colours));
        painter.drawEllipse(circle);
        if (badge_ == Badge::download) {
            // The arrow is requested for the screen's pixel ratio and drawn into a 9×9 rectangle
            // in logical pixels, so its size on the tile is the same on every screen.
            const QImage arrow = SymbolIcon::image(
                QStringLiteral("arrow.down"), arrowPixels, secondaryText(colours), devicePixelRatioF());
            const QRectF place(circle.center() - QPointF(arrowPixels / 2.0, arrowPixels / 2.0),
                QSizeF(arrowPixels, arrowPixels));
            painter.drawImage(place, arrow);
        }
    }

    QFont font = pixelFont(namePixelSize());
    painter.setFont(font);
    painter.setPen(isChecked() ? colours.color(QPalette::WindowText) : secondaryText(colours));
    const QRectF line(0, frame.bottom() + nameGap, width(), nameHeight);
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// Which paintings qualify is decided by PaintedWallpapers::available. This only lends it the
// manager's test for bundled files, converting each name to a QString.
std::vector<PaintedWallpaper> WallpaperGrid::offered(WeatherEffect effect, const WallpaperManager& wallpaper)
{
    const FileExists bundled
        = [&wallpaper](const std::string& name) { return wallpaper.isBundled(QString::fromStdString(name)); };
    return PaintedWallpapers::available(rawValue(effect), bundled);
}

WallpaperGrid::WallpaperGrid(
    WeatherEffect effect, int columns, Settings& settings, WallpaperManager& wallpaper, QWidget* parent)
    : WallpaperGrid(offered(effect, wallpaper), effect, columns, settings, wallpaper,
        PaintingThumbnails::shared(), parent)
{
}

WallpaperGrid::WallpaperGrid(std::vector<PaintedWallpaper> paintings, WeatherEffect effect, int columns,
    Settings& settings, WallpaperManager& wallpaper, PaintingThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent)
    , effect_(effect)
    , settings_(settings)
    , wallpaper_(wallpaper)
    , thumbnails_(thumbnails)
{
    setObjectName(QStringLiteral("wallpaperGrid"));
    // The column count divides the index below, so zero or less is raised to one.
    columns = std::max(columns, 1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(spacing);
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);

    for (const PaintedWallpaper& painting : paintings) {
        auto* tile = new PaintingTile(painting, this);
        tile->setObjectName(QStringLiteral("painting-") + QString::fromStdString(painting.id));
        // The index is taken before the tile is added, so it counts the tiles already placed. With
        // 3 columns the fifth tile has index 4 and goes to row 1, column 1.
        const int index = static_cast<int>(tiles_.size());
        grid->addWidget(tile, index / columns, index % columns);
        tiles_.push_back(tile);
        // The id is copied into the handler because the list of paintings ends with the
        // constructor. The click does not check the tile; that follows from refresh().
        connect(tile, &QAbstractButton::clicked, this,
            [this, id = QString::fromStdString(painting.id)] { settings_.setWallpaper(id, effect_); });
    }

    // An effect may have no key for its picture, and then there is no change of choice to listen
    // to.
    if (const std::optional<SettingKey> choice = SettingsKeys::pictureKey(effect))
        connect(&settings, Settings::changedSignal(*choice), this, &WallpaperGrid::refresh);
    connect(&wallpaper, &WallpaperManager::downloadingChanged, this, &WallpaperGrid::refresh);
    connect(&wallpaper, &WallpaperManager::downloadsChanged, this, &WallpaperGrid::refresh);
    connect(&thumbnails, &PaintingThumbnails::arrived, this, &WallpaperGrid::refreshPictures);
    // The signals report later changes only, so the first state is read here, once all tiles
    // exist.
    refresh();
}

// Gives nullptr for an id that is not in this grid, so callers must test the result.
PaintingTile* WallpaperGrid::tile(const QString& id) const
{
    const auto found = std::find_if(tiles_.begin(), tiles_.end(),
        [&](PaintingTile* each) { return QString::fromStdString(each->painting().id) == id; });
    return found == tiles_.end() ? nullptr : *found;
}

QString WallpaperGrid::helpText(const PaintedWallpaper& painting, bool toDownload)
{
    const QString name = QString::fromStdString(painting.name);
    return toDownload ? name + QStringLiteral(": downloads once when you set it") : name;
}

QString WallpaperGrid::accessibleText(const PaintedWallpaper& painting, bool toDownload)
{
    const QString name = QString::fromStdString(painting.name);
    return toDownload ? name + QStringLiteral(", downloads when set") : name;
}

void WallpaperGrid::refresh()
{
    const std::optional<QString> chosen = settings_.wallpaper(effect_);
    const std::optional<QString>& downloading = wallpaper_.downloading();
    for (PaintingTile* tile : tiles_) {
        const PaintedWallpaper& painting = tile->painting();
        const QString id = QString::fromStdString(painting.id);
        const bool toDownload = wallpaper_.needsDownload(painting);
        // With no stored choice no tile is checked. Since a click leaves the check alone, this is
        // where the mark moves from the old tile to the new one.
        tile->setChecked(chosen && *chosen == id);
        // Tested first, because a painting that is being fetched may still count as needing its
        // download; the spinner then wins over the arrow.
        if (downloading && *downloading == id)
            tile->setBadge(PaintingTile::Badge::downloading);
        else
            tile->setBadge(toDownload ? PaintingTile::Badge::download : PaintingTile::Badge::none);
        tile->setToolTip(helpText(painting, toDownload).toHtmlEscaped());
        tile->setAccessibleName(accessibleText(painting, toDownload));
    }
    refreshPictures();
}

// A tile that has its picture is skipped, so a picture once set stays. A null thumbnail changes
// nothing, and the tile is asked for again in the next round.
void WallpaperGrid::refreshPictures()
{
    // A tile without its picture asks again each time: the file may have come since.
    for (PaintingTile* tile : tiles_)
        if (!tile->hasPicture())
            tile->setPicture(thumbnails_.thumbnail(tile->painting()));
}

} // namespace kelvara::app
