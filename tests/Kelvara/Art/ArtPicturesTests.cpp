// The pictures the build made from our drawings: every name the program loads is there at its
// size, and the fixed points the drawers place them by fall where the drawing promises.
#include "Kelvara/Shell/TrayIcon.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

QString folder()
{
    return QStringLiteral(KELVARA_ART_FOLDER);
}

QImage picture(const char* name)
{
    return QImage(folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Alpha at a fraction of the picture; outside it is clear.
int alphaAt(const QImage& image, double fx, double fy)
{
    const int x = static_cast<int>(std::floor(fx * image.width()));
    const int y = static_cast<int>(std::floor(fy * image.height()));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return qAlpha(image.pixel(x, y));
}

constexpr int opaque = 128;

int firstOpaqueRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= opaque)
                return y;
    return image.height();
}

struct Expected {
    const char* name;
    int width;
    int height;
};

// Every single picture of our sets with its pixel size (twice its size in points).
const Expected expectedPictures[] = {
    { "KelvaraIcon", 192, 192 },
    { "bell-big", 72, 72 },
    { "bell-small-1", 48, 48 },
    { "bell-small-2", 48, 48 },
    { "bells-bow", 168, 80 },
    { "bells-ribbon", 16, 20 },
    { "slingshot-frame", 200, 284 },
    { "slingshot-pouch", 88, 60 },
    { "slingshot-pouch-pulled", 100, 68 },
    { "slingshot-band", 16, 16 },
    { "parachute-open", 295, 392 },
    { "parachute-folded", 210, 128 },
    { "gift-box-open", 147, 140 },
    { "gift-lid", 157, 60 },
    { "gift-lid-tilted", 157, 60 },
    { "gift-bow", 80, 48 },
    { "gift-ribbon-1", 30, 80 },
    { "gift-ribbon-2", 30, 80 },
    { "gift-tag", 168, 72 },
    { "item-letter", 92, 64 },
    { "item-wish", 92, 80 },
    { "item-card", 92, 68 },
    { "wish-scroll", 92, 92 },
    { "wish-star", 128, 128 },
    { "letter-paper", 1008, 1344 },
    { "letter-stamp", 130, 154 },
    { "letter-postmark", 336, 168 },
    { "letter-approved", 269, 144 },
    { "letter-envelope-closed", 640, 600 },
    { "letter-envelope-open", 640, 600 },
    { "letter-seal-left", 83, 160 },
    { "letter-seal-right", 83, 160 },
    { "wish-slip", 880, 432 },
    { "wish-slip-pencil", 880, 432 },
    { "wish-pencil", 92, 92 },
    { "quote-card", 680, 444 },
    { "card-frost", 1080, 1920 },
    { "card-kraft", 1080, 1920 },
    { "card-night", 1080, 1920 },
    { "card-globe", 1920, 1920 },
    { "card-envelope-closed", 600, 400 },
    { "card-envelope-open", 580, 592 },
    { "ball-1", 190, 190 },
    { "ball-2", 190, 190 },
    { "ball-3", 190, 190 },
    { "ball-4", 190, 190 },
    { "face-happy", 88, 68 },
    { "face-surprised", 88, 68 },
    { "face-scared", 88, 68 },
    { "face-dizzy", 88, 68 },
    { "carrot", 88, 32 },
    { "scarf-wrap", 168, 52 },
    { "scarf-tail", 68, 112 },
    { "arm-left", 96, 64 },
    { "arm-right", 104, 64 },
    { "button", 24, 24 },
    { "hat-santa", 160, 136 },
    { "hat-top", 134, 124 },
    { "hat-beanie", 144, 128 },
    { "body", 164, 112 },
    { "wheel", 41, 41 },
    { "blade", 52, 64 },
    { "beacon-off", 16, 19 },
    { "beacon-on", 16, 19 },
    { "arm-up", 30, 34 },
    { "arm-down", 30, 34 },
    { "spray", 60, 44 },
    { "spray-big", 88, 64 },
    { "puff", 75, 60 },
    { "puff-big", 105, 85 },
    { "icon-fox", 144, 144 },
    { "icon-snowman", 144, 144 },
    { "icon-santa", 144, 144 },
    { "icon-tree", 144, 144 },
    { "icon-slingshot", 144, 144 },
    { "icon-plough", 144, 144 },
    { "icon-bells", 144, 144 },
    { "icon-reindeer", 144, 144 },
    { "icon-gift", 144, 144 },
    { "stage-reindeer", 104, 92 },
    { "stage-santa", 88, 132 },
    { "stage-bells", 112, 124 },
    { "stage-snowman", 128, 192 },
    { "stage-tree", 200, 264 },
    { "fox-pose-trot", 134, 112 },
    { "fox-body", 110, 62 },
    { "fox-head", 84, 86 },
    { "fox-tail-1", 30, 32 },
    { "fox-tail-2", 34, 38 },
    { "fox-tail-3", 44, 38 },
    { "fox-leg-front-upper", 20, 44 },
    { "fox-leg-front-lower", 18, 48 },
    { "fox-leg-back-upper", 30, 46 },
    { "fox-leg-back-lower", 18, 52 },
    { "fox-pose-sit", 114, 214 },
    { "fox-pose-startled", 211, 175 },
    { "fox-pose-sleep", 130, 101 },
    { "fox-pose-pet", 114, 215 },
    { "fox-pose-pounce", 216, 212 },
    { "fox-pose-happy", 205, 177 },
    { "fox-pose-run", 230, 172 },
    { "fox-pose-sniff", 223, 161 },
    { "fox-pose-crouch", 232, 144 },
    { "fox-pose-star", 227, 172 },
    { "pet-hand", 60, 66 },
};

TEST(ArtPictures, EveryNameIsThereAtItsSizeAndNoPictureIsUnnamed)
{
    std::set<std::string> named;
    for (const Expected& expected : expectedPictures) {
        named.insert(expected.name);
        const QImage image = picture(expected.name);
        ASSERT_FALSE(image.isNull()) << expected.name;
        EXPECT_EQ(image.size(), QSize(expected.width, expected.height)) << expected.name;
        EXPECT_TRUE(
            QImage(folder() + QLatin1Char('/') + QLatin1String(expected.name) + QStringLiteral(".png"))
                .hasAlphaChannel())
            << expected.name;
    }
    for (const QString& file : QDir(folder()).entryList({ QStringLiteral("*.png") }, QDir::Files)) {
        const std::string name = QFileInfo(file).completeBaseName().toStdString();
        EXPECT_TRUE(named.count(name) == 1) << name << " is not a picture the program loads";
    }
}

struct TracedBell {
    const char* name;
    double midX, midY, radius, loopTop;
};

class BellShape : public ::testing::TestWithParam<TracedBell> { };

TEST_P(BellShape, TheTracedCircleIsTheOpaqueBodyAndTheLoopTopsThePicture)
{
    const TracedBell bell = GetParam();
    const QImage image = picture(bell.name);
    ASSERT_FALSE(image.isNull());
    const double aspect = static_cast<double>(image.width()) / image.height();
    const double ry = bell.radius * aspect; // the radius is a fraction of the width
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY), opaque);
    EXPECT_GE(alphaAt(image, bell.midX - 0.9 * bell.radius, bell.midY), opaque) << "left";
    EXPECT_GE(alphaAt(image, bell.midX + 0.9 * bell.radius, bell.midY), opaque) << "right";
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY - 0.9 * ry), opaque) << "up";
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY + 0.9 * ry), opaque) << "down";
    EXPECT_LT(alphaAt(image, bell.midX - 1.1 * bell.radius, bell.midY), opaque) << "beyond the left";
    EXPECT_LT(alphaAt(image, bell.midX + 1.1 * bell.radius, bell.midY), opaque) << "beyond the right";
    const double top = static_cast<double>(firstOpaqueRow(image)) / image.height();
    EXPECT_NEAR(top, bell.loopTop, 0.01 + 0.5 / image.height());
}

INSTANTIATE_TEST_SUITE_P(Bells, BellShape,
    ::testing::Values(TracedBell { "bell-small-1", 0.498, 0.576, 0.468, 0.026 },
        TracedBell { "bell-big", 0.499, 0.563, 0.48, 0.017 },
        TracedBell { "bell-small-2", 0.5, 0.571, 0.462, 0.026 }));

TEST(SlingshotFrame, StandsOnItsFootPixelWithItsTipsWhereTheBandsTie)
{
    const QImage frame = picture("slingshot-frame");
    ASSERT_FALSE(frame.isNull());
    const int footX = static_cast<int>(0.465 * frame.width());
    const int footY = static_cast<int>(0.993 * frame.height());
    EXPECT_GE(qAlpha(frame.pixel(footX, footY)), opaque);
    ASSERT_LT(footY + 1, frame.height());
    EXPECT_EQ(qAlpha(frame.pixel(footX, footY + 1)), 0) << "the pixel below the foot";
    EXPECT_NEAR(static_cast<double>(firstOpaqueRow(frame)) / frame.height(), 0.006, 0.005);
    EXPECT_GE(alphaAt(frame, 0.133, 0.094), opaque);
    EXPECT_GE(alphaAt(frame, 0.863, 0.094), opaque);
}

struct FixedPoint {
    const char* picture;
    double fx, fy;
};

class FixedPointIsOpaque : public ::testing::TestWithParam<FixedPoint> { };

TEST_P(FixedPointIsOpaque, OnTheRealPicture)
{
    const FixedPoint point = GetParam();
    const QImage image = picture(point.picture);
    ASSERT_FALSE(image.isNull()) << point.picture;
    EXPECT_GE(alphaAt(image, point.fx, point.fy), opaque)
        << point.picture << " at " << point.fx << ", " << point.fy;
}

INSTANTIATE_TEST_SUITE_P(Slingshot, FixedPointIsOpaque,
    ::testing::Values(FixedPoint { "slingshot-pouch", 0.116, 0.2 },
        FixedPoint { "slingshot-pouch", 0.867, 0.195 }, FixedPoint { "slingshot-pouch", 0.5, 0.36 },
        FixedPoint { "slingshot-pouch-pulled", 0.1, 0.367 },
        FixedPoint { "slingshot-pouch-pulled", 0.894, 0.367 },
        FixedPoint { "slingshot-pouch-pulled", 0.5, 0.5 }, FixedPoint { "slingshot-band", 0.5, 0.5 }));

INSTANTIATE_TEST_SUITE_P(Gifts, FixedPointIsOpaque,
    ::testing::Values(FixedPoint { "parachute-open", 0.488, 0.985 },
        FixedPoint { "parachute-folded", 0.5, 0.8 }, FixedPoint { "gift-box-open", 0.5, 0.99 },
        FixedPoint { "gift-box-open", 0.5, 0.145 }, FixedPoint { "gift-lid", 0.5, 0.78 },
        FixedPoint { "gift-lid-tilted", 0.5, 0.78 }, FixedPoint { "gift-tag", 0.02, 0.5 },
        FixedPoint { "gift-tag", 0.31, 0.5 }, FixedPoint { "gift-tag", 0.93, 0.5 }));

TEST(SlingshotBand, IsTheSameAlongItsLength)
{
    for (const char* name : { "slingshot-band", "bells-ribbon" }) {
        const QImage band = picture(name);
        ASSERT_FALSE(band.isNull()) << name;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 1; x < band.width(); ++x)
                ASSERT_EQ(band.pixel(x, y), band.pixel(0, y)) << name << " at " << x << "," << y;
        EXPECT_EQ(qAlpha(band.pixel(0, 0)), 0) << name << ": soft edges";
        EXPECT_EQ(qAlpha(band.pixel(0, band.height() / 2)), 255) << name;
    }
}

TEST(ParachuteOpen, CarriesABoxAsWideAsTheClosedGift)
{
    // The hanging box spans 70 of the 147.3 points around the anchor at 0.488.
    const QImage parachute = picture("parachute-open");
    ASSERT_FALSE(parachute.isNull());
    const double boxRow = 0.95;
    EXPECT_GE(alphaAt(parachute, 0.488 - 33.0 / 147.3, boxRow), opaque);
    EXPECT_GE(alphaAt(parachute, 0.488 + 33.0 / 147.3, boxRow), opaque);
    EXPECT_LT(alphaAt(parachute, 0.488 - 38.0 / 147.3, boxRow), opaque);
    EXPECT_LT(alphaAt(parachute, 0.488 + 38.0 / 147.3, boxRow), opaque);
}

// The icon composed over a panel colour; the share of its own pixels that stand out from it by at
// least `ratio`.
double standsOut(const QImage& icon, QRgb panel, double ratio)
{
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    {
        QPainter painter(&shown);
        painter.drawImage(0, 0, icon);
    }
    int drawn = 0;
    int visible = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            if (qAlpha(icon.pixel(x, y)) < 32)
                continue;
            ++drawn;
            visible += kelvara::app::contrastRatio(QColor(shown.pixel(x, y)), QColor(panel)) >= ratio ? 1 : 0;
        }
    return drawn == 0 ? 0.0 : static_cast<double>(visible) / drawn;
}

TEST(TrayPicture, AwakeAndAsleepAreDistinctAndShowOnDarkAndLightPanels)
{
    const QImage icon = picture("KelvaraIcon");
    ASSERT_FALSE(icon.isNull());
    using kelvara::app::paintTrayIconSized;
    using kelvara::app::TrayIconState;
    for (const int side : { 16, 22, 24, 32 }) {
        const QImage awake = paintTrayIconSized(TrayIconState::awake, side, icon, Qt::black)
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage asleep = paintTrayIconSized(TrayIconState::asleep, side, icon, Qt::black)
                                  .convertToFormat(QImage::Format_ARGB32);
        for (const QRgb panel : { qRgb(0x1E, 0x1E, 0x1E), qRgb(0x3C, 0x3F, 0x41), qRgb(0xF0, 0xF0, 0xF0) }) {
            EXPECT_GE(standsOut(awake, panel, 3.0), 0.3) << side << " awake on " << std::hex << panel;
            // Asleep is faded on purpose, yet never lost in the panel.
            EXPECT_GE(standsOut(asleep, panel, 1.5), 0.4) << side << " asleep on " << std::hex << panel;
        }
        double difference = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = awake.pixel(x, y);
                const QRgb b = asleep.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        EXPECT_GE(difference / (side * side), 40.0) << side;
    }
}

// A description beside the pictures: name → key → number.
QJsonObject description(const char* name)
{
    QFile file(folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

double number(const QJsonObject& object, const char* picture, const char* key)
{
    return object.value(QLatin1String(picture)).toObject().value(QLatin1String(key)).toDouble(-1);
}

struct SnowmanPicture {
    const char* name;
    double contentWidth; // points
    double pivotX, pivotY; // fractions of the content box
};

class SnowmanArt : public ::testing::TestWithParam<SnowmanPicture> { };

TEST_P(SnowmanArt, ContentBoxSizeAndPivotMatchTheDrawing)
{
    const SnowmanPicture expected = GetParam();
    const QJsonObject art = description("snowman-art");
    ASSERT_FALSE(art.isEmpty()) << "snowman-art.json";
    const QImage image = picture(expected.name);
    ASSERT_FALSE(image.isNull()) << expected.name;
    EXPECT_EQ(number(art, expected.name, "width"), image.width());
    EXPECT_EQ(number(art, expected.name, "height"), image.height());
    const double contentWidth = number(art, expected.name, "contentWidth");
    const double contentHeight = number(art, expected.name, "contentHeight");
    EXPECT_NEAR(contentWidth, 2 * expected.contentWidth, 0.5) << expected.name;
    ASSERT_GT(contentHeight, 0) << expected.name;

    // The content box is centred; the pivot lies on the drawing.
    const double left = (image.width() - contentWidth) / 2;
    const double top = (image.height() - contentHeight) / 2;
    const int px = static_cast<int>(left + expected.pivotX * contentWidth);
    const int py = static_cast<int>(top + expected.pivotY * contentHeight);
    EXPECT_GE(qAlpha(image.pixel(std::min(px, image.width() - 1), std::min(py, image.height() - 1))), opaque)
        << expected.name << " pivot";
}

INSTANTIATE_TEST_SUITE_P(Pictures, SnowmanArt,
    ::testing::Values(SnowmanPicture { "ball-1", 91, 0.5, 0.5 }, SnowmanPicture { "ball-2", 91, 0.5, 0.5 },
        SnowmanPicture { "ball-3", 91, 0.5, 0.5 }, SnowmanPicture { "ball-4", 91, 0.5, 0.5 },
        SnowmanPicture { "face-happy", 40, 0.3, 0.3 }, SnowmanPicture { "face-surprised", 40, 0.3, 0.3 },
        SnowmanPicture { "face-scared", 40, 0.3, 0.3 }, SnowmanPicture { "face-dizzy", 40, 0.3, 0.3 },
        SnowmanPicture { "carrot", 40, 0.95, 0.5 }, SnowmanPicture { "scarf-wrap", 80, 0.5, 0.45 },
        SnowmanPicture { "scarf-tail", 30, 0.5, 0.04 }, SnowmanPicture { "arm-left", 44, 0.9, 0.93 },
        SnowmanPicture { "arm-right", 48, 0.08, 0.93 }, SnowmanPicture { "button", 8, 0.5, 0.5 },
        SnowmanPicture { "hat-santa", 76, 0.5, 0.92 }, SnowmanPicture { "hat-santa", 76, 0.5, 0.8 },
        SnowmanPicture { "hat-top", 63, 0.5, 0.92 }, SnowmanPicture { "hat-top", 63, 0.5, 0.8 },
        SnowmanPicture { "hat-beanie", 68, 0.5, 0.92 }, SnowmanPicture { "hat-beanie", 68, 0.5, 0.8 }));

TEST(SnowmanBalls, AreDiscsFillingTheirContentBox)
{
    const QJsonObject art = description("snowman-art");
    for (const char* name : { "ball-1", "ball-2", "ball-3", "ball-4" }) {
        const QImage ball = picture(name);
        ASSERT_FALSE(ball.isNull()) << name;
        const double content = number(art, name, "contentWidth");
        const double c = ball.width() / 2.0;
        const double reach = 0.45 * content;
        for (const QPointF at :
            { QPointF(c - reach, c), QPointF(c + reach, c), QPointF(c, c - reach), QPointF(c, c + reach) })
            EXPECT_GE(qAlpha(ball.pixel(at.toPoint())), opaque) << name;
        const double corner = c - content / 2 + 2;
        EXPECT_EQ(qAlpha(ball.pixel(QPointF(corner, corner).toPoint())), 0) << name;
        EXPECT_EQ(qAlpha(ball.pixel(QPointF(ball.width() - corner, ball.height() - corner).toPoint())), 0)
            << name;
    }
}

struct PloughPicture {
    const char* name;
    double width, height; // design units
};

class PloughArt : public ::testing::TestWithParam<PloughPicture> { };

TEST_P(PloughArt, DescriptionSizeIsTheDrawingsAndThePictureItsScale)
{
    const PloughPicture expected = GetParam();
    const QJsonObject art = description("plough-art");
    ASSERT_FALSE(art.isEmpty()) << "plough-art.json";
    EXPECT_DOUBLE_EQ(number(art, expected.name, "width"), expected.width);
    EXPECT_DOUBLE_EQ(number(art, expected.name, "height"), expected.height);
    const QImage image = picture(expected.name);
    ASSERT_FALSE(image.isNull()) << expected.name;
    const double scale = QLatin1String(expected.name).startsWith(QLatin1String("puff")) ? 0.25 : 0.2;
    EXPECT_EQ(image.width(), qRound(expected.width * scale)) << expected.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PloughArt,
    ::testing::Values(PloughPicture { "body", 820, 560 }, PloughPicture { "wheel", 204, 204 },
        PloughPicture { "blade", 260, 320 }, PloughPicture { "beacon-off", 80, 96 },
        PloughPicture { "beacon-on", 80, 96 }, PloughPicture { "arm-up", 150, 170 },
        PloughPicture { "arm-down", 150, 170 }, PloughPicture { "puff", 300, 240 },
        PloughPicture { "puff-big", 420, 340 }, PloughPicture { "spray", 300, 220 },
        PloughPicture { "spray-big", 440, 320 }));

TEST(PloughBody, IsDrawnRoundTheLayoutTheDrawerPlacesItBy)
{
    const QJsonObject art = description("plough-art");
    const QImage body = picture("body");
    ASSERT_FALSE(body.isNull());
    // Points of the layout in design units, and where they are marked in the drawing.
    const struct {
        const char* mark;
        double x, y;
    } points[]
        = { { "exhaust", 575, 55 }, { "beacon", 378, 22 }, { "arm", 380, 200 }, { "headlamp", 30, 300 } };
    for (const auto& point : points) {
        EXPECT_DOUBLE_EQ(number(art, "body", (std::string(point.mark) + "X").c_str()), point.x) << point.mark;
        EXPECT_DOUBLE_EQ(number(art, "body", (std::string(point.mark) + "Y").c_str()), point.y) << point.mark;
        EXPECT_GE(alphaAt(body, (point.x + 2) / 820, (point.y + 3) / 560), opaque) << point.mark;
    }
    // Open arches: the wheels drawn behind show through above their centres.
    for (const double wheelX : { 222.0, 663.0 }) {
        EXPECT_EQ(alphaAt(body, wheelX / 820, 480.0 / 560), 0) << wheelX;
        EXPECT_EQ(alphaAt(body, wheelX / 820, 395.0 / 560), 0) << wheelX;
        EXPECT_GE(alphaAt(body, wheelX / 820, 330.0 / 560), opaque) << wheelX;
    }
}

TEST(PloughParts, FixedPointsLieOnTheDrawing)
{
    const struct {
        const char* name;
        double fx, fy;
    } points[] = { { "beacon-off", 0.5, 0.92 }, { "beacon-on", 0.5, 0.92 }, { "arm-up", 0.85, 0.9 },
        { "arm-down", 0.85, 0.9 }, { "blade", 0.03, 0.99 }, { "wheel", 0.5, 0.5 }, { "wheel", 0.05, 0.5 },
        { "wheel", 0.95, 0.5 }, { "wheel", 0.5, 0.05 }, { "wheel", 0.5, 0.95 } };
    for (const auto& point : points)
        EXPECT_GE(alphaAt(picture(point.name), point.fx, point.fy), opaque) << point.name << " " << point.fx;
    EXPECT_EQ(alphaAt(picture("wheel"), 0.02, 0.02), 0) << "a round wheel";
}

} // namespace
