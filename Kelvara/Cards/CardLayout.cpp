/*
 * Computes card geometry from the design, the size and, where known, the rectangle the picture
 * covers. The result of pictureRect is meant to be passed on to the box functions, which place the
 * words at fixed shares of the picture so that they follow its motif. Without a picture the same
 * kinds of shares are taken of the card itself. Margins and minimum heights keep the boxes usable
 * when the picture overflows the card.
 */
#include "Kelvara/Cards/CardLayout.hpp"

#include "Engine/Texts/SnowCardLoop.hpp"

#include <algorithm>

namespace kelvara::app::CardLayout {

namespace {

// A box with its height kept at 0 or more.
QRectF box(double x, double y, double w, double h)
{
    return QRectF(x, y, w, std::max(h, 0.0));
}

} // namespace

double height(SnowCardSize size)
{
    return size == SnowCardSize::story ? 1920 : 1080;
}

QSizeF canvas(SnowCardSize size)
{
    return QSizeF(width, height(size));
}

QRectF pictureRect(SnowCardDesign design, SnowCardSize size, QSizeF picture)
{
    const double W = width;
    const double H = height(size);
    const double w = picture.width();
    const double h = picture.height();
    if (!(w > 0 && h > 0))
        return QRectF(0, 0, W, H);
    if (design == SnowCardDesign::snowGlobe && size == SnowCardSize::square) {
        // The smaller scale wins, so the globe passes neither 82 % of the height nor the card's
        // width. A 1000 × 1000 picture gets 0.8856 and lies at x 97.2, y 194.4 with sides of
        // 885.6.
        const double s = std::min(0.82 * H / h, W / w);
        return QRectF((W - w * s) / 2, H - h * s, w * s, h * s);
    }
    const SnowCardRect fill = SnowCardFit::aspectFill(
        design == SnowCardDesign::kraft ? SnowCardAlign::top : SnowCardAlign::center, w, h, W, H);
    return QRectF(fill.x, fill.y, fill.width, fill.height);
}

std::optional<double> edgeFade(SnowCardDesign design, SnowCardSize size)
{
    if (design == SnowCardDesign::snowGlobe && size == SnowCardSize::square)
        return 0.14;
    return std::nullopt;
}

QRectF textBox(SnowCardDesign design, SnowCardSize size, const std::optional<QRectF>& picture)
{
    const double H = height(size);
    switch (design) {
    case SnowCardDesign::windowSnow:
        return box(130, H / 2, 820, H / 2 - 150);
    case SnowCardDesign::kraft: {
        // Only the picture's height counts here, since kraft's picture starts at the card's top
        // edge.
        const double top = (picture ? 0.27 * picture->height() : 0.27 * H) + 10;
        return box(120, top, 840, H - top - 130);
    }
    case SnowCardDesign::nightSky: {
        double top = 0.44 * H;
        double bottom = std::min(0.68 * H, H - 110);
        if (picture) {
            // A centred picture taller than the card has a negative y, so the top is held at 80 or
            // lower on the card. With height 1920 and y -420, the box runs from 424.8 to 885.6.
            top = std::max(0.44 * picture->height() + picture->y(), 80.0);
            bottom = std::min(0.68 * picture->height() + picture->y(), H - 110);
        }
        return box(110, top, 860, std::max(bottom - top, 200.0));
    }
    case SnowCardDesign::snowGlobe:
        return globeBoxes(size, picture).message;
    }
    return {};
}

GlobeBoxes globeBoxes(SnowCardSize size, const std::optional<QRectF>& globe)
{
    const double H = height(size);
    const bool story = size == SnowCardSize::story;
    GlobeBoxes boxes;
    // At least 220 with a globe, which leaves the message 170 points or more. The globe at y 194.4
    // and 885.6 high gives 380.4, so a message height of 330.4.
    const double top = globe ? std::max(0.21 * globe->height() + globe->y(), 220.0) : 0.21 * H;
    boxes.message = box(100, 40, 880, top - 50);
    // 453.6 is the same 0.42 share taken of the card's width of 1080.
    const double plateWidth = globe ? 0.42 * globe->width() : 453.6;
    const double plateHeight = story ? 110 : 60;
    // With the picture the name sits on the base's red plate, between its two gold bands (the art's
    // base starts lower than the glass's 0.69); without it, where a base would be.
    const QPointF plateCentre = globe
        ? QPointF(globe->x() + 0.5 * globe->width(), globe->y() + globePlateCentre * globe->height())
        : QPointF(540, 0.69 * H);
    boxes.plate = QRectF(
        plateCentre.x() - plateWidth / 2, plateCentre.y() - plateHeight / 2, plateWidth, plateHeight);
    // The cap at H - 150 leaves at least 80 points between the sign-off's top and the margin of 70
    // at the bottom.
    const double y
        = globe ? std::min(0.83 * globe->height() + globe->y(), H - 150) : std::min(0.83 * H, H - 150);
    boxes.signOff = box(100, y, 880, std::max(H - 70 - y, 70.0));
    return boxes;
}

QRectF footerBox(SnowCardSize size)
{
    return QRectF(0, 0, 1024, height(size) - 30);
}

} // namespace kelvara::app::CardLayout
