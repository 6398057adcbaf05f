// The paper pictures as the build installs them: the letter sheet keeps its writing area and the
// stamp's corner plain, the envelopes and the seal meet at the seal point, the wish slip's lines
// sit where the field is, and the snow cards keep their frost, text and globe where the cards need.
#include "tests/Kelvara/Art/ArtPictureFiles.hpp"

#include <QColor>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using kelvara::art_tests::builtPicture;
using kelvara::art_tests::opaque;
using kelvara::art_tests::pixelAt;

// The largest difference of any channel from `colour` over a rectangle given in points.
int largestDeparture(const QImage& image, double pixelsPerPoint, QRectF points, QColor colour)
{
    const QRect area(static_cast<int>(points.left() * pixelsPerPoint),
        static_cast<int>(points.top() * pixelsPerPoint), static_cast<int>(points.width() * pixelsPerPoint),
        static_cast<int>(points.height() * pixelsPerPoint));
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            largest = std::max({ largest, 255 - qAlpha(p), std::abs(qRed(p) - colour.red()),
                std::abs(qGreen(p) - colour.green()), std::abs(qBlue(p) - colour.blue()) });
        }
    return largest;
}

TEST(LetterPaper, WritingAreaAndTheStampCornerArePlainPaper)
{
    const QImage paper = builtPicture("letter-paper");
    ASSERT_EQ(paper.size(), QSize(1008, 1344));
    const QColor cream(0xF7, 0xF0, 0xDE);
    // The text area (inset 100 top, 52 left, 46 right) and the corner the stamp and postmark take.
    EXPECT_LE(largestDeparture(paper, 2.4, QRectF(52, 100, 420 - 52 - 46, 380), cream), 24);
    EXPECT_LE(largestDeparture(paper, 2.4, QRectF(240, 30, 150, 100), cream), 24);
}

TEST(LetterPostmark, RingSitsWhereItsWordsAre)
{
    // The words are centred 37 points left of the picture's centre, inside the ring.
    const QImage postmark = builtPicture("letter-postmark");
    ASSERT_FALSE(postmark.isNull());
    const double wordsX = (70.0 - 37) / 140;
    EXPECT_LT(qAlpha(pixelAt(postmark, wordsX, 0.5)), opaque) << "room for the words";
    EXPECT_GE(qAlpha(pixelAt(postmark, wordsX, 0.5 + 30.0 / 70)), 80) << "the ring below them";
    EXPECT_GE(qAlpha(pixelAt(postmark, wordsX, 0.5 - 30.0 / 70)), 80) << "the ring above them";
}

TEST(LetterEnvelopes, ShareTheirSizeAndTheSealPointAndTheSealHalvesMeetThere)
{
    const QImage closed = builtPicture("letter-envelope-closed");
    const QImage opened = builtPicture("letter-envelope-open");
    ASSERT_FALSE(closed.isNull());
    EXPECT_EQ(closed.size(), opened.size());
    EXPECT_EQ(closed.width(), 640);
    for (const QImage* envelope : { &closed, &opened }) {
        EXPECT_GE(qAlpha(pixelAt(*envelope, 0.51, 0.56)), opaque);
        EXPECT_GE(qAlpha(pixelAt(*envelope, 0.5, 0.99)), opaque) << "bottom-aligned";
    }
    // Each half is opaque right up to the edge it shares with the other, and clear at its far corners.
    const QImage left = builtPicture("letter-seal-left");
    const QImage right = builtPicture("letter-seal-right");
    ASSERT_FALSE(left.isNull());
    EXPECT_EQ(left.size(), right.size());
    EXPECT_GE(qAlpha(pixelAt(left, 0.97, 0.5)), opaque);
    EXPECT_GE(qAlpha(pixelAt(right, 0.03, 0.5)), opaque);
    EXPECT_EQ(qAlpha(pixelAt(left, 0.02, 0.02)), 0);
    EXPECT_EQ(qAlpha(pixelAt(right, 0.98, 0.98)), 0);
}

// Blue-grey ink of a writing line on cream paper.
bool isLine(QRgb p)
{
    return qBlue(p) > qRed(p);
}

TEST(WishSlip, WritingLinesAre330PointsWideAndCentredOnBothPapers)
{
    for (const char* name : { "wish-slip", "wish-slip-pencil" }) {
        const QImage slip = builtPicture(name);
        ASSERT_EQ(slip.width(), 880) << name;
        // The first writing line, 116 points down: from 55 to 385 of the 440.
        const double y = 116.0 * 2 / slip.height();
        EXPECT_TRUE(isLine(pixelAt(slip, 57.0 / 440, y))) << name;
        EXPECT_TRUE(isLine(pixelAt(slip, 220.0 / 440, y))) << name;
        EXPECT_TRUE(isLine(pixelAt(slip, 383.0 / 440, y))) << name;
        EXPECT_FALSE(isLine(pixelAt(slip, 50.0 / 440, y))) << name;
        EXPECT_FALSE(isLine(pixelAt(slip, 390.0 / 440, y))) << name;
    }
    EXPECT_EQ(builtPicture("wish-slip").size(), builtPicture("wish-slip-pencil").size());
}

TEST(QuoteCard, HasRoundCornersAndAHeaderBandAboveItsCreamBody)
{
    const QImage card = builtPicture("quote-card");
    ASSERT_EQ(card.size(), QSize(680, 444));
    EXPECT_EQ(qAlpha(pixelAt(card, 0.001, 0.001)), 0);
    EXPECT_EQ(qAlpha(pixelAt(card, 0.999, 0.999)), 0);
    const QRgb header = pixelAt(card, 0.5, 10.0 / 222);
    const QRgb body = pixelAt(card, 0.5, 0.6);
    EXPECT_GT(qRed(header) - qGreen(header), 80) << "a red band";
    EXPECT_LT(std::abs(qRed(body) - 0xF7) + std::abs(qGreen(body) - 0xF0), 24) << "cream below";
}

TEST(SnowCards, FrostLiesOnlyInTheEdgeBand)
{
    const QImage frost = builtPicture("card-frost");
    ASSERT_EQ(frost.size(), QSize(1080, 1920));
    const int band = 112;
    for (int y = band; y < frost.height() - band; y += 3)
        for (int x = band; x < frost.width() - band; x += 3)
            ASSERT_EQ(qAlpha(frost.pixel(x, y)), 0) << x << "," << y;
    // Strongest at the border on every side, and in the top and bottom 620 pixels alike.
    for (const QPoint at : { QPoint(4, 300), QPoint(1075, 300), QPoint(540, 4), QPoint(540, 1915),
             QPoint(4, 1700), QPoint(1075, 1700) })
        EXPECT_GE(qAlpha(frost.pixel(at)), 150) << at.x() << "," << at.y();
}

TEST(SnowCards, BackgroundsAreWholeAndTheGlobeLeavesRoomAround)
{
    for (const char* name : { "card-kraft", "card-night" }) {
        const QImage card = builtPicture(name);
        ASSERT_EQ(card.size(), QSize(1080, 1920)) << name;
        for (const QPointF at :
            { QPointF(0, 0), QPointF(0.999, 0), QPointF(0.5, 0.5), QPointF(0, 0.999), QPointF(0.999, 0.999) })
            EXPECT_EQ(qAlpha(pixelAt(card, at.x(), at.y())), 255) << name;
    }
    const QImage globe = builtPicture("card-globe");
    ASSERT_EQ(globe.size(), QSize(1920, 1920));
    QRect drawn;
    for (int y = 0; y < globe.height(); y += 2)
        for (int x = 0; x < globe.width(); x += 2)
            if (qAlpha(globe.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 2, 2);
    EXPECT_LE(drawn.width(), 0.82 * globe.width());
    EXPECT_LE(drawn.height(), 0.82 * globe.height());
    EXPECT_NEAR(drawn.center().x(), globe.width() / 2.0, 0.03 * globe.width()) << "centred";
}

} // namespace
