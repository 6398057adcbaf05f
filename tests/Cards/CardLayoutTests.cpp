/*
 * Checks where the parts of a snow card land, on a card 1080 wide and 1080 (square) or 1920
 * (story) high. pictureRect fits a picture to a design and size, and textBox and globeBoxes take
 * such a rectangle to place their text, or do without one. The tables use made-up picture sizes.
 * The plate and moon tests read the built resources through CardPictures and go back from card
 * positions to picture pixels, so redrawn art can fail them with the layout unchanged.
 */
#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kelvara::app {
namespace {

using Design = SnowCardDesign;
using Size = SnowCardSize;

// Allows 1e-6 because products such as 0.82 * 1080 are not exact in floating point. The label
// tells which table row failed, since the reported line is in this helper.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

// A covering picture is scaled until it fills the card and is then centred, except that kraft
// keeps y at 0. The window picture on a story card scales by 1920 / 1080 to 3413.33 wide, so x is
// (1080 - 3413.33) / 2 = -1166.67. The square globe is 0.82 * 1080 = 885.6 high, so y is 1080 -
// 885.6 = 194.4. At that height the 2000 x 1000 globe would be 1771.2 wide, more than the card, so
// it becomes 1080 x 540.
TEST(CardLayout, PicturesCoverTheCardExceptTheSquareGlobe)
{
    const struct {
        const char* what;
        Design design;
        Size size;
        // A size of 0 x 0 means no picture; it has no proportions to scale by, so the whole card
        // is expected.
        QSizeF picture;
        QRectF expected;
    } cases[] = {
        // Kraft sticks to the top; a taller picture reaches below the card.
        { "kraft square", Design::kraft, Size::square, { 1080, 1920 }, { 0, 0, 1080, 1920 } },
        { "night square", Design::nightSky, Size::square, { 1080, 1920 }, { 0, -420, 1080, 1920 } },
        { "window story", Design::windowSnow, Size::story, { 1920, 1080 },
            { -1166.6666666667, 0, 3413.3333333333, 1920 } },
        // The square globe stands on the bottom edge, 82 % of the card high.
        { "globe square", Design::snowGlobe, Size::square, { 1920, 1920 }, { 97.2, 194.4, 885.6, 885.6 } },
        // A wide globe is held by the card's width instead.
        { "wide globe", Design::snowGlobe, Size::square, { 2000, 1000 }, { 0, 540, 1080, 540 } },
        { "globe story", Design::snowGlobe, Size::story, { 1920, 1920 }, { -420, 0, 1920, 1920 } },
        { "no picture", Design::kraft, Size::story, { 0, 0 }, { 0, 0, 1080, 1920 } },
    };
    for (const auto& c : cases)
        expectRect(CardLayout::pictureRect(c.design, c.size, c.picture), c.expected, c.what);
}

// The kraft rows fit a top of 0.27 * picture height + 10 and a bottom at H - 130: 1920 gives
// 528.4, and 950 - 528.4 = 421.6. The night rows span 0.44 to 0.68 of the picture's height, or of
// the card's without one. With the picture at -1000 that is -155.2, raised to 80, down to 305.6,
// so 225.6 high. With it at 600 the top is 1040 but the bottom stops at 970, so the minimum of 200
// applies.
TEST(CardLayout, TextBoxesFollowTheirPictures)
{
    const struct {
        const char* what;
        Design design;
        Size size;
        std::optional<QRectF> picture;
        QRectF expected;
    } cases[] = {
        { "window square", Design::windowSnow, Size::square, {}, { 130, 540, 820, 390 } },
        { "window story", Design::windowSnow, Size::story, {}, { 130, 960, 820, 810 } },
        { "kraft without picture", Design::kraft, Size::square, {}, { 120, 301.6, 840, 648.4 } },
        { "kraft, taller picture", Design::kraft, Size::square, QRectF(0, 0, 1080, 1920),
            { 120, 528.4, 840, 421.6 } },
        // Much taller than the card: the height would be negative and is 0.
        { "kraft, very tall picture", Design::kraft, Size::square, QRectF(0, 0, 1080, 4000),
            { 120, 1090, 840, 0 } },
        { "night without picture", Design::nightSky, Size::story, {}, { 110, 844.8, 860, 460.8 } },
        // Never above 80, at least 200 high even when that passes H - 110.
        { "night, high picture", Design::nightSky, Size::square, QRectF(0, -1000, 1080, 1920),
            { 110, 80, 860, 225.6 } },
        { "night, low picture", Design::nightSky, Size::square, QRectF(0, 600, 1080, 1000),
            { 110, 1040, 860, 200 } },
    };
    for (const auto& c : cases)
        expectRect(CardLayout::textBox(c.design, c.size, c.picture), c.expected, c.what);
}

// The message ends 10 above the point 0.21 down the globe, and the plate is centred 0.81 down it.
// Without a globe the plate's width comes from the card, 0.42 * 1080 = 453.6, and the sign-off
// runs from 0.83 * 1920 = 1593.6 to 1850.
TEST(CardLayout, GlobeBoxesSitOnTheGlobeOrOnTheirFallbacks)
{
    const QRectF globe(97.2, 194.4, 885.6, 885.6);
    const CardLayout::GlobeBoxes square = CardLayout::globeBoxes(Size::square, globe);
    expectRect(square.message, { 100, 40, 880, 0.21 * 885.6 + 194.4 - 50 }, "square message");
    expectRect(
        square.plate, { 540 - 0.21 * 885.6, 194.4 + 0.81 * 885.6 - 30, 0.42 * 885.6, 60 }, "square plate");
    const CardLayout::GlobeBoxes bare = CardLayout::globeBoxes(Size::story, std::nullopt);
    expectRect(bare.message, { 100, 40, 880, 0.21 * 1920 - 50 }, "story message without globe");
    expectRect(bare.plate, { 540 - 226.8, 0.69 * 1920 - 55, 453.6, 110 }, "story plate without globe");
    expectRect(bare.signOff, { 100, 1593.6, 880, 256.4 }, "story sign-off without globe");
    // A globe reaching low keeps the sign-off 150 above the bottom, at least 70 high.
    const CardLayout::GlobeBoxes low = CardLayout::globeBoxes(Size::story, QRectF(0, 400, 1080, 1920));
    expectRect(low.signOff, { 100, 1770, 880, 80 }, "story sign-off under a low globe");
}

// The friend's name stands on the drawn base's red plate, not on the glass: the plate's middle row is
// red across the name's box in both sizes.
TEST(CardLayout, TheGlobeNamePlateSitsOnTheDrawnBase)
{
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    const QImage art = pictures.picture(QStringLiteral("card-globe"));
    ASSERT_FALSE(art.isNull());
    for (const Size size : SnowCardSizes::allCases) {
        const QRectF globe = CardLayout::pictureRect(Design::snowGlobe, size, QSizeF(art.size()));
        const QRectF plate = CardLayout::globeBoxes(size, globe).plate;
        for (const double across : { 0.1, 0.5, 0.9 }) {
            const QPointF at(plate.left() + across * plate.width(), plate.center().y());
            // Takes the card point back into the picture: its share of the globe's width and
            // height, times the picture's size in pixels.
            const QPoint pixel(static_cast<int>((at.x() - globe.x()) / globe.width() * art.width()),
                static_cast<int>((at.y() - globe.y()) / globe.height() * art.height()));
            const QColor colour = art.pixelColor(pixel);
            EXPECT_TRUE(colour.red() > 150 && colour.green() < 100 && colour.blue() < 110)
                << SnowCardSizes::toString(size) << " at " << across << ": " << colour.name().toStdString();
        }
    }
}

// The square night card shows the middle of its tall picture; the moon must lie whole inside that.
TEST(CardLayout, TheSquareNightCardKeepsTheWholeMoon)
{
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    const QImage art = pictures.picture(QStringLiteral("card-night"));
    ASSERT_FALSE(art.isNull());
    const QRectF shown = CardLayout::pictureRect(Design::nightSky, Size::square, QSizeF(art.size()));
    // Card units per picture row. For a 1080 x 1920 picture the scale is 1 and y is -420, so
    // firstRow is 420 and lastRow 1500.
    const double scale = shown.height() / art.height();
    const int firstRow = static_cast<int>(std::ceil(-shown.y() / scale));
    const int lastRow = static_cast<int>((CardLayout::height(Size::square) - shown.y()) / scale);
    const auto moonlit = [&](int y) {
        int count = 0;
        for (int x = 0; x < art.width(); ++x) {
            const QColor c = art.pixelColor(x, y);
            count += c.red() > 220 && c.green() > 200 && c.blue() > 130 && c.blue() < 200 ? 1 : 0;
        }
        return count;
    };
    int inside = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        inside = std::max(inside, moonlit(y));
    EXPECT_GT(inside, 150) << "the moon's widest row is on the card";
    // A wide row inside would also be found if the moon were cut in half, so the rows at both
    // edges must be almost free of its colour.
    for (const int y : { firstRow - 1, firstRow, lastRow })
        EXPECT_LT(moonlit(y), 20) << "row " << y << " cuts through the moon";
}

// Goes through each design and size, so a newly added one is expected not to fade until this
// condition names it.
TEST(CardLayout, OnlyTheSquareGlobeFades)
{
    for (Design design : SnowCardDesigns::allCases) {
        for (Size size : SnowCardSizes::allCases) {
            const bool fades = design == Design::snowGlobe && size == Size::square;
            EXPECT_EQ(CardLayout::edgeFade(design, size).has_value(), fades);
        }
    }
    EXPECT_EQ(CardLayout::edgeFade(Design::snowGlobe, Size::square), 0.14);
}

} // namespace
} // namespace kelvara::app
