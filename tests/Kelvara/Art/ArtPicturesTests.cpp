// The pictures the build made from our drawings: every name the program loads is there at its
// size, and the fixed points the drawers place them by fall where the drawing promises.
#include "Engine/Christmas/TreeLayout.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Kelvara/Shell/TrayIcon.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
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

// QStringLiteral takes a string literal, so the build must define KELVARA_ART_FOLDER as one,
// quotes included.
QString folder()
{
    return QStringLiteral(KELVARA_ART_FOLDER);
}

// A file that cannot be read gives a null image, and converting that leaves it null, so tests
// assert on isNull before they read pixels. ARGB32 gives every picture the same layout, with
// colours not multiplied by alpha.
QImage picture(const char* name)
{
    return QImage(folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Alpha at a fraction of the picture; outside it is clear.
int alphaAt(const QImage& image, double fx, double fy)
{
    // Rounding down keeps places left of or above the picture outside it. For bell-small-1, 48
    // pixels wide, the probe at 0.498 - 1.1 × 0.468 = -0.017 becomes -0.8 pixels and so column -1;
    // a plain cast would give column 0.
    const int x = static_cast<int>(std::floor(fx * image.width()));
    const int y = static_cast<int>(std::floor(fy * image.height()));
    // A fraction of exactly 1 gives the width or height itself, one past the last pixel, and so
    // counts as clear.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return qAlpha(image.pixel(x, y));
}

// About half of the full alpha of 255, so a soft edge pixel counts as drawn once it is at least
// half covered.
constexpr int opaque = 128;

int firstOpaqueRow(const QImage& image)
{
    // A picture with no opaque pixel gives its height, one past the last row. As a fraction that
    // is 1, which fails the checks that expect the drawing to begin near the top.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= opaque)
                return y;
    return image.height();
}

// There is one row per png in the art folder: a picture added, renamed or resized there needs its
// row changed as well.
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
    // Santa's scene: sleigh units of 2.9 points at 5.8 pixels each
    { "sleigh", 464, 232 },
    { "sleigh-gifts", 174, 162 },
    { "santa", 232, 267 },
    { "santa-arm-reins", 441, 290 },
    { "santa-arm-wave-1", 116, 139 },
    { "santa-arm-wave-2", 128, 139 },
    { "santa-arm-wave-3", 139, 128 },
    { "lantern-on", 81, 139 },
    { "reindeer-1", 255, 232 },
    { "reindeer-2", 255, 232 },
    { "reindeer-3", 255, 232 },
    { "reindeer-4", 255, 232 },
    { "gift", 140, 152 },
    { "gift-opening", 157, 197 },
    { "gift-open", 197, 152 },
    // trees at twice their tallest; toppers at the star's scale; ornaments 40 points tall
    { "tree-bonsai", 215, 270 },
    { "tree-small", 327, 450 },
    { "tree-medium", 492, 670 },
    { "tree-large", 750, 1040 },
    { "topper-star", 168, 168 },
    { "topper-snowflake", 168, 168 },
    { "topper-bow", 144, 140 },
    { "topper-bell", 120, 136 },
    { "topper-heart", 136, 128 },
    { "topper-spire", 88, 220 },
    { "ornament-bauble-red", 68, 80 },
    { "ornament-bauble-gold", 68, 80 },
    { "ornament-bauble-silver", 68, 80 },
    { "ornament-bulb-on", 44, 80 },
    { "ornament-tinsel", 80, 80 },
    { "ornament-candy-cane", 48, 80 },
    { "ornament-bell", 64, 80 },
    { "ornament-gingerbread", 64, 80 },
    { "ornament-bow", 92, 80 },
    { "ornament-star", 80, 80 },
    // the leaves and petals live only in their atlas
    { "foliage", 1024, 320 },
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
    // The names gathered in the first loop serve the second, which goes the other way round. The
    // first catches a picture that is absent or of the wrong size, the second a png in the folder
    // that has no row in the table.
    std::set<std::string> named;
    for (const Expected& expected : expectedPictures) {
        named.insert(expected.name);
        const QImage image = picture(expected.name);
        ASSERT_FALSE(image.isNull()) << expected.name;
        EXPECT_EQ(image.size(), QSize(expected.width, expected.height)) << expected.name;
        // The file is loaded again because picture() has converted it to ARGB32, a format with an
        // alpha channel whatever the file held.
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

// midX is a fraction of the width, midY and loopTop are fractions of the height, and radius is a
// fraction of the width.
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
    // alphaAt takes y as a fraction of the height, hence the factor width / height. For the square
    // bells listed below it is 1.
    const double ry = bell.radius * aspect; // the radius is a fraction of the width
    // The body is probed at its middle and at 0.9 of the radius on four sides, then beyond it at
    // 1.1 to the left and right. The loop rises above the circle, so no clear pixel is asked for
    // there.
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY), opaque);
    EXPECT_GE(alphaAt(image, bell.midX - 0.9 * bell.radius, bell.midY), opaque) << "left";
    EXPECT_GE(alphaAt(image, bell.midX + 0.9 * bell.radius, bell.midY), opaque) << "right";
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY - 0.9 * ry), opaque) << "up";
    EXPECT_GE(alphaAt(image, bell.midX, bell.midY + 0.9 * ry), opaque) << "down";
    EXPECT_LT(alphaAt(image, bell.midX - 1.1 * bell.radius, bell.midY), opaque) << "beyond the left";
    EXPECT_LT(alphaAt(image, bell.midX + 1.1 * bell.radius, bell.midY), opaque) << "beyond the right";
    const double top = static_cast<double>(firstOpaqueRow(image)) / image.height();
    // The tolerance is a hundredth of the height plus half a pixel. For a 48 pixel bell with
    // loopTop 0.026 that is 0.020, which lets rows 1 and 2 pass and turns down rows 0 and 3.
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
    // In the frame's 284 rows the foot is at 0.993 × 284 = 282.01, so row 282. Row 283 must exist
    // and be wholly clear in this column, which fixes the lower edge of the foot to the pixel.
    const int footY = static_cast<int>(0.993 * frame.height());
    EXPECT_GE(qAlpha(frame.pixel(footX, footY)), opaque);
    ASSERT_LT(footY + 1, frame.height());
    EXPECT_EQ(qAlpha(frame.pixel(footX, footY + 1)), 0) << "the pixel below the foot";
    // 0.006 ± 0.005 of 284 rows lets the top begin in rows 1 to 3.
    EXPECT_NEAR(static_cast<double>(firstOpaqueRow(frame)) / frame.height(), 0.006, 0.005);
    EXPECT_GE(alphaAt(frame, 0.133, 0.094), opaque);
    EXPECT_GE(alphaAt(frame, 0.863, 0.094), opaque);
}

struct FixedPoint {
    const char* picture;
    double fx, fy;
};

// One fixture serves two lists of points, the slingshot's and the gifts'. The first argument of
// each INSTANTIATE_TEST_SUITE_P keeps their test names apart.
class FixedPointIsOpaque : public ::testing::TestWithParam<FixedPoint> { };

TEST_P(FixedPointIsOpaque, OnTheRealPicture)
{
    const FixedPoint point = GetParam();
    const QImage image = picture(point.picture);
    ASSERT_FALSE(image.isNull()) << point.picture;
    EXPECT_GE(alphaAt(image, point.fx, point.fy), opaque)
        << point.picture << " at " << point.fx << ", " << point.fy;
}

// Both pouches are probed near the left end, near the right end and around the middle.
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
    for (const char* name : { "slingshot-band", "bells-ribbon", "ornament-tinsel" }) {
        const QImage band = picture(name);
        ASSERT_FALSE(band.isNull()) << name;
        // Each pixel is compared with column 0 of its own row. With all columns alike, the picture
        // can be stretched or repeated sideways without a seam.
        for (int y = 0; y < band.height(); ++y)
            for (int x = 1; x < band.width(); ++x)
                ASSERT_EQ(band.pixel(x, y), band.pixel(0, y)) << name << " at " << x << "," << y;
        // Column 0 now stands for the whole picture: clear in its top row, solid in its middle
        // row.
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
    // Half the box is 35 points, so 33 points to either side is inside it and 38 points is
    // outside. On the left these are 0.488 - 0.224 = 0.264 and 0.488 - 0.258 = 0.230 of the width.
    EXPECT_GE(alphaAt(parachute, 0.488 - 33.0 / 147.3, boxRow), opaque);
    EXPECT_GE(alphaAt(parachute, 0.488 + 33.0 / 147.3, boxRow), opaque);
    EXPECT_LT(alphaAt(parachute, 0.488 - 38.0 / 147.3, boxRow), opaque);
    EXPECT_LT(alphaAt(parachute, 0.488 + 38.0 / 147.3, boxRow), opaque);
}

// The icon composed over a panel colour; the share of its own pixels that stand out from it by at
// least `ratio`.
double standsOut(const QImage& icon, QRgb panel, double ratio)
{
    // The panel colours used below come from qRgb and are opaque, so the pixels read later are the
    // icon blended with its panel, as it would be seen.
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&shown);
        painter.drawImage(0, 0, icon);
    }
    int drawn = 0;
    int visible = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            // Nearly clear pixels, below 32 of 255, enter neither count, so faint edges do not
            // pull the share down.
            if (qAlpha(icon.pixel(x, y)) < 32)
                continue;
            ++drawn;
            visible += kelvara::app::contrastRatio(QColor(shown.pixel(x, y)), QColor(panel)) >= ratio ? 1 : 0;
        }
    // An icon with nothing drawn gives 0 and so fails the shares asked for, where a division would
    // have no meaning.
    return drawn == 0 ? 0.0 : static_cast<double>(visible) / drawn;
}

TEST(TrayPicture, AwakeAndAsleepAreDistinctAndShowOnDarkAndLightPanels)
{
    const QImage icon = picture("KelvaraIcon");
    ASSERT_FALSE(icon.isNull());
    using kelvara::app::paintTrayIconSized;
    using kelvara::app::TrayIconState;
    // Each size is painted from the large picture on its own, since detail that shows at 32 pixels
    // may be lost at 16.
    for (const int side : { 16, 22, 24, 32 }) {
        const QImage awake = paintTrayIconSized(TrayIconState::awake, side, icon, Qt::black)
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage asleep = paintTrayIconSized(TrayIconState::asleep, side, icon, Qt::black)
                                  .convertToFormat(QImage::Format_ARGB32);
        for (const QRgb panel : { qRgb(0x1E, 0x1E, 0x1E), qRgb(0x3C, 0x3F, 0x41), qRgb(0xF0, 0xF0, 0xF0) }) {
            // Awake needs 30 % of its drawn pixels at a contrast of 3 or more. Asleep needs a
            // contrast of just 1.5, but on 40 % of them.
            EXPECT_GE(standsOut(awake, panel, 3.0), 0.3) << side << " awake on " << std::hex << panel;
            // Asleep is faded on purpose, yet never lost in the panel.
            EXPECT_GE(standsOut(asleep, panel, 1.5), 0.4) << side << " asleep on " << std::hex << panel;
        }
        // The differences of the four channels are added up, so one pixel gives at most 4 × 255 =
        // 1020. The mean over all pixels, clear ones included, must reach 40; at 16 pixels a side
        // that is a sum of 10240.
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
    // A file that cannot be opened and text that is not valid JSON both end in an empty object, so
    // the isEmpty checks in the tests catch either.
    QFile file(folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

double number(const QJsonObject& object, const char* picture, const char* key)
{
    // An absent picture or key falls through as an empty value and ends as -1, which the checks on
    // sizes and harness marks turn down.
    return object.value(QLatin1String(picture)).toObject().value(QLatin1String(key)).toDouble(-1);
}

// The last opaque row of a picture, or -1 when it is empty.
int lastOpaqueRow(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= opaque)
                return y;
    return -1;
}

// The box of a picture's opaque pixels.
QRect opaqueBox(const QImage& image)
{
    // Uniting with a null rectangle gives the other operand, so the first opaque pixel sets the
    // box. With no such pixel it stays null, with width and height 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= opaque)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Santa's pictures are placed in sleigh units: the description gives every size, and the tool reads
// the harness, pivot, hand and hanging marks out of the drawings.
constexpr double sleighPixels = 5.8;

TEST(SantaArt, DescribesEveryPictureTheDrawerNeedsAtItsPixelScale)
{
    const QJsonObject art = description("santa-art");
    ASSERT_FALSE(art.isEmpty()) << "santa-art.json";
    const char* names[] = { "sleigh", "sleigh-gifts", "lantern-on", "santa", "santa-arm-reins",
        "santa-arm-wave-1", "santa-arm-wave-2", "santa-arm-wave-3", "reindeer-1", "reindeer-2", "reindeer-3",
        "reindeer-4", "gift", "gift-opening", "gift-open" };
    // The count is compared too, so an entry for a picture outside this list fails as well.
    EXPECT_EQ(art.size(), static_cast<qsizetype>(std::size(names)));
    for (const char* name : names) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name;
        // A gift described as 24.14 units wide must be round(24.14 × 5.8) = round(140.01) = 140
        // pixels.
        EXPECT_EQ(image.width(), qRound(number(art, name, "width") * sleighPixels)) << name;
        EXPECT_EQ(image.height(), qRound(number(art, name, "height") * sleighPixels)) << name;
    }
    // The closed gift is the one the plain-gift scale is taken from: 70 points by 76.
    EXPECT_NEAR(number(art, "gift", "width"), 24.14, 0.001);
    EXPECT_NEAR(number(art, "gift", "height"), 26.21, 0.001);
}

TEST(SantaArt, ReindeerHangOnTheirHarnessAndTheTeamKeepsItsSize)
{
    const QJsonObject art = description("santa-art");
    // Team extent in sleigh units: the lead's nose to the sleigh's back, Santa's hat to the runners.
    double left = 1e9;
    // y grows downwards. Santa stands at y = -19 by the point 0.72 down his picture, so his hat
    // reaches 0.72 of his height above that: with 267 pixels, about 46 units, the top starts near
    // -52.
    double top = -19 - 0.72 * number(art, "santa", "height");
    for (const char* name : { "reindeer-1", "reindeer-2", "reindeer-3", "reindeer-4" }) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name;
        const double w = number(art, name, "width");
        const double h = number(art, name, "height");
        const double hx = number(art, name, "harnessX");
        const double hy = number(art, name, "harnessY");
        // An absent mark reads as -1 and stops the test here, before it can shift the extent
        // worked out below.
        ASSERT_GT(hx, 0) << name;
        ASSERT_GT(hy, 0) << name;
        EXPECT_GE(alphaAt(image, hx / w, hy / h), opaque) << name << ": the harness lies on the collar";
        // The lead stands at (-134, -29) by its harness.
        left = std::min(left, -134 - hx);
        top = std::min(top, -29 - hy);
    }
    // The sleigh is placed at the origin by (0.5, 0.97): half of its 80 units lie to the right,
    // and 3 % of its 40 units, 1.2, lie below.
    const double right = number(art, "sleigh", "width") / 2;
    const double bottom = 0.03 * number(art, "sleigh", "height");
    // In units, the team may be 175 ± 10.5 wide and 62 ± 9.3 high.
    EXPECT_NEAR(right - left, 175, 0.06 * 175);
    EXPECT_NEAR(bottom - top, 62, 0.15 * 62);
}

struct SantaArm {
    const char* name;
    double pivotX, pivotY; // fractions of the picture
};

class SantaArmPivot : public ::testing::TestWithParam<SantaArm> { };

TEST_P(SantaArmPivot, IsTheShoulderMarkedInTheDrawingAndLiesOnTheArm)
{
    const SantaArm arm = GetParam();
    const QJsonObject art = description("santa-art");
    const QImage image = picture(arm.name);
    ASSERT_FALSE(image.isNull()) << arm.name;
    const double w = number(art, arm.name, "width");
    const double h = number(art, arm.name, "height");
    // The description holds the pivot in sleigh units, so it is divided by the picture's size
    // before it is compared with the fraction.
    EXPECT_NEAR(number(art, arm.name, "pivotX") / w, arm.pivotX, 0.002) << arm.name;
    EXPECT_NEAR(number(art, arm.name, "pivotY") / h, arm.pivotY, 0.002) << arm.name;
    EXPECT_GE(alphaAt(image, arm.pivotX, arm.pivotY), opaque) << arm.name;
    const double hx = number(art, arm.name, "handX") / w;
    const double hy = number(art, arm.name, "handY") / h;
    // handX reads as -1 when the description lacks it, which makes this fraction negative.
    ASSERT_GE(hx, 0) << arm.name;
    // The mitten is within a unit of the hand point.
    bool mitten = false;
    // Nine places are tried, one unit or 5.8 pixels apart, and a single opaque hit is enough, so
    // the hand point may fall just beside the drawn mitten.
    for (const double dx : { -1.0, 0.0, 1.0 })
        for (const double dy : { -1.0, 0.0, 1.0 })
            mitten = mitten || alphaAt(image, hx + dx / w, hy + dy / h) >= opaque;
    EXPECT_TRUE(mitten) << arm.name;
}

INSTANTIATE_TEST_SUITE_P(Arms, SantaArmPivot,
    ::testing::Values(SantaArm { "santa-arm-reins", 0.3, 0.9 }, SantaArm { "santa-arm-wave-1", 0.4, 0.88 },
        SantaArm { "santa-arm-wave-2", 0.62, 0.82 }, SantaArm { "santa-arm-wave-3", 0.8, 0.78 }));

TEST(SantaArt, TheReinsHandIsWhereTheReinStarts)
{
    // Santa's shoulder is at (-4.5, -31.5) in the sleigh frame; the rein leaves his hand at (-25, -27).
    const QJsonObject art = description("santa-art");
    const char* arm = "santa-arm-reins";
    // The way from pivot to hand is added to the shoulder; 0.3 and 0.9 are this arm's pivot in the
    // list above and must change with it. The picture is about 76 by 50 units, so the hand has to
    // be near (2.3, 49.5) in it.
    const double x = -4.5 + number(art, arm, "handX") - 0.3 * number(art, arm, "width");
    const double y = -31.5 + number(art, arm, "handY") - 0.9 * number(art, arm, "height");
    EXPECT_NEAR(x, -25, 0.5);
    EXPECT_NEAR(y, -27, 0.5);
    // The same shoulder in Santa's own picture, placed at (-3, -19) by (0.6, 0.72).
    const QImage santa = picture("santa");
    const double sw = number(art, "santa", "width");
    const double sh = number(art, "santa", "height");
    // From Santa's place to the shoulder is -4.5 + 3 = -1.5 across and -31.5 + 19 = -12.5 down,
    // counted from the point (0.6, 0.72) of his picture.
    EXPECT_GE(alphaAt(santa, (0.6 * sw - 1.5) / sw, (0.72 * sh - 12.5) / sh), opaque) << "the shoulder";
}

TEST(SantaArt, TheLanternHangsFromItsTopAndThePostHoldsIt)
{
    const QJsonObject art = description("santa-art");
    const QImage lantern = picture("lantern-on");
    EXPECT_NEAR(number(art, "lantern-on", "hangX") / number(art, "lantern-on", "width"), 0.5, 0.005);
    EXPECT_NEAR(number(art, "lantern-on", "hangY") / number(art, "lantern-on", "height"), 0.06, 0.005);
    EXPECT_GE(alphaAt(lantern, 0.5, 0.06), opaque);
    // The sleigh's post ends at (-36, -36): the sleigh is placed at (0, 0) by (0.5, 0.97).
    const double w = number(art, "sleigh", "width");
    const double h = number(art, "sleigh", "height");
    // For a sleigh of 80 by 40 units this puts the mark at x = 40 - 36 = 4 and y = 38.8 - 36 =
    // 2.8.
    EXPECT_NEAR(number(art, "sleigh", "lanternX") - 0.5 * w, -36, 0.01);
    EXPECT_NEAR(number(art, "sleigh", "lanternY") - 0.97 * h, -36, 0.01);
    // The probe lies 0.6 units above the mark, about 3.5 pixels, so the post must reach up past
    // the point the lantern hangs from.
    EXPECT_GE(alphaAt(picture("sleigh"), (-36 + 0.5 * w) / w, (-36.6 + 0.97 * h) / h), opaque);
}

TEST(SantaArt, TheThreeGiftsShareOneBottomLineAndTheOpenBoxItsPlace)
{
    for (const char* name : { "gift", "gift-opening", "gift-open" }) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name;
        // The drawing must reach one of the last two rows, so that going from one gift picture to
        // the next does not lift the box off its line.
        EXPECT_GE(lastOpaqueRow(image), image.height() - 2) << name;
    }
    // The open box stands at 0.4 across, as wide as the closed one (24.14 units, drawn 22.14 wide).
    const QImage open = picture("gift-open");
    const double w = 34;
    // Half the drawn box is 11.07 units, so 10.5 is inside on both sides and 11.6 is outside on
    // the left. The picture is 34 units wide, 197 pixels at 5.8 each.
    EXPECT_GE(alphaAt(open, 0.4 - 10.5 / w, 0.8), opaque);
    EXPECT_GE(alphaAt(open, 0.4 + 10.5 / w, 0.8), opaque);
    EXPECT_LT(alphaAt(open, 0.4 - 11.6 / w, 0.8), opaque);
}

// A tree picture's opaque half width at a row, in nominal points.
double opaqueHalfWidth(const QImage& image, int row, double pixelsPerPoint)
{
    // left starts past the last column and right before the first, so a row without opaque pixels
    // keeps right < left and gives 0. Gaps between branches are ignored, as the outermost pixels
    // decide: columns 10 to 29 make 20 pixels, a half width of 10 before scaling.
    int left = image.width();
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, row)) >= opaque) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return right < left ? 0.0 : (right - left + 1) / 2.0 / pixelsPerPoint;
}

struct TreePicture {
    const char* name;
    kelvara::ChristmasTree::Size size;
};

class TreeSilhouette : public ::testing::TestWithParam<TreePicture> { };

TEST_P(TreeSilhouette, FollowsTheShapeTheWorldHitsAndStandsOnItsFootprint)
{
    const TreePicture tree = GetParam();
    // The outline comes from the engine's TreeShape, so a change to that shape fails here until
    // the pictures agree with it.
    const kelvara::TreeShape shape(tree.size);
    const QImage image = picture(tree.name);
    ASSERT_FALSE(image.isNull()) << tree.name;
    const double scale = image.height() / shape.height; // pixels per nominal point
    EXPECT_NEAR(image.width() / scale, shape.width, 1.0) << tree.name << ": the nominal box";
    for (int i = 0; i < 10; ++i) {
        // Ten rows are spread evenly from 0.05 down to branchesEnd - 0.03, which leaves out the
        // tip and the lower edge of the branches.
        const double fraction = 0.05 + (shape.branchesEnd - 0.08) * i / 9.0;
        const int row = static_cast<int>(fraction * image.height());
        EXPECT_NEAR(opaqueHalfWidth(image, row, scale), shape.halfWidth(fraction), 0.05 * shape.widestHalf)
            << tree.name << " at " << fraction;
    }
    // The tip tops the picture; the footprint is the pot's width, resting on the bottom edge.
    EXPECT_LE(firstOpaqueRow(image), 0.01 * image.height()) << tree.name;
    EXPECT_GE(lastOpaqueRow(image), image.height() - 2) << tree.name;
    double foot = 0;
    // The scan starts 0.04 below the end of the branches, so they are not taken for the pot, and
    // keeps the widest row found down to the bottom edge.
    for (int row = static_cast<int>((shape.branchesEnd + 0.04) * image.height()); row < image.height(); ++row)
        foot = std::max(foot, opaqueHalfWidth(image, row, scale));
    EXPECT_NEAR(foot, shape.potHalfWidth, 0.05 * shape.potHalfWidth) << tree.name;
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeSilhouette,
    ::testing::Values(TreePicture { "tree-bonsai", kelvara::ChristmasTree::Size::bonsai },
        TreePicture { "tree-small", kelvara::ChristmasTree::Size::small },
        TreePicture { "tree-medium", kelvara::ChristmasTree::Size::medium },
        TreePicture { "tree-large", kelvara::ChristmasTree::Size::large }));

TEST(TreeToppers, ShareTheStarsScaleAndCoverTheTip)
{
    const QImage star = picture("topper-star");
    // The overlap below is counted in the star's pixels for every topper, so the star's size has
    // to be settled first.
    ASSERT_EQ(star.height(), 168) << "84 points tall";
    // Every topper is placed so that 18 % of the star's height lies over the tree's tip.
    const int overlap = static_cast<int>(0.18 * star.height());
    for (const char* name :
        { "topper-star", "topper-snowflake", "topper-bow", "topper-bell", "topper-heart", "topper-spire" }) {
        const QImage topper = picture(name);
        ASSERT_FALSE(topper.isNull()) << name;
        // The overlap is 0.18 × 168, cut to 30 pixels. The middle column must be opaque 15 pixels
        // above the bottom, which is row 125 for the 140 pixel bow, and the lowest opaque row must
        // be among the last 30.
        EXPECT_GE(qAlpha(topper.pixel(topper.width() / 2, topper.height() - overlap / 2)), opaque) << name;
        EXPECT_GE(lastOpaqueRow(topper), topper.height() - overlap) << name;
    }
}

TEST(TreeOrnaments, HangingOnesHangFromTheirTopCentre)
{
    for (const char* name : { "ornament-bauble-red", "ornament-bauble-gold", "ornament-bauble-silver",
             "ornament-candy-cane", "ornament-bell" }) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_LE(firstOpaqueRow(image), 1) << name;
        // At 80 pixels high, 0.015 falls in row 1, so something solid must be there in the middle
        // column.
        EXPECT_GE(alphaAt(image, 0.5, 0.015), opaque) << name << ": the hook";
    }
}

// The foliage atlas: every leaf, petal and blossom the drawers look up, each cell with the leaf's
// own aspect, on gutters that keep the first mip levels apart.
TEST(FoliageAtlas, HoldsEveryCellAtItsShapesAspect)
{
    const QJsonObject atlas = description("foliage");
    const QImage image = picture("foliage");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(atlas.value(QLatin1String("width")).toInt(), image.width());
    EXPECT_EQ(atlas.value(QLatin1String("height")).toInt(), image.height());
    const QJsonObject items = atlas.value(QLatin1String("items")).toObject();
    // 7 leaf shapes × 4 pictures + 6 petals + 3 blossoms = 37.
    EXPECT_EQ(items.size(), 37);

    std::vector<std::pair<std::string, double>> expected;
    // These names are matched to allLeafShapes by position, so they must stand in the same order,
    // with one for each shape. A swap would hold a cell to another leaf's aspect.
    const char* kinds[] = { "maple", "oak", "birch", "ginkgo", "japanese-maple", "beech", "sweetgum" };
    for (std::size_t k = 0; k < kelvara::allLeafShapes.size(); ++k)
        for (int n = 1; n <= 4; ++n)
            expected.emplace_back("leaf-" + std::string(kinds[k]) + "-" + std::to_string(n),
                kelvara::aspect(kelvara::allLeafShapes[k]));
    for (int n = 1; n <= 6; ++n)
        expected.emplace_back("petal-" + std::to_string(n), 0.86);
    for (int n = 1; n <= 3; ++n)
        expected.emplace_back("blossom-" + std::to_string(n), 1.0);

    std::vector<QRect> cells;
    for (const auto& [name, aspect] : expected) {
        const QJsonArray cell = items.value(QString::fromStdString(name)).toArray();
        ASSERT_EQ(cell.size(), 4) << name;
        // A cell is stored as x, y, width and height in atlas pixels.
        const QRect rect(cell[0].toInt(), cell[1].toInt(), cell[2].toInt(), cell[3].toInt());
        ASSERT_GT(rect.width(), 0) << name;
        ASSERT_GT(rect.height(), 0) << name;
        EXPECT_TRUE(image.rect().contains(rect)) << name;
        EXPECT_NEAR(static_cast<double>(rect.width()) / rect.height(), aspect, 0.03) << name;
        // rfind from position 0 tests for a prefix. The heights are points at two pixels each, so
        // leaves are 80 pixels high, petals 56 and blossoms 124.
        const int points = name.rfind("leaf", 0) == 0 ? 40 : name.rfind("petal", 0) == 0 ? 28 : 62;
        EXPECT_EQ(rect.height(), 2 * points) << name;
        // An origin that is a multiple of 8 still falls on a whole pixel after the atlas has been
        // halved three times.
        EXPECT_EQ(rect.x() % 8, 0) << name;
        EXPECT_EQ(rect.y() % 8, 0) << name;
        // Each picture fills its cell.
        const QImage own = image.copy(rect);
        const QRect drawn = opaqueBox(own);
        EXPECT_GE(drawn.height(), 0.9 * own.height()) << name;
        EXPECT_GE(drawn.width(), 0.9 * own.width()) << name;
        // The cell, grown by 8 pixels on every side, must miss each cell seen so far. Comparing
        // with the earlier ones is enough to cover every pair once.
        for (const QRect& other : cells)
            EXPECT_FALSE(rect.adjusted(-8, -8, 8, 8).intersects(other)) << name << ": gutter";
        cells.push_back(rect);
    }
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
    // The table gives points and the description gives pixels, two to a point: ball-1 at 91 points
    // is 182 pixels in a picture of 190.
    EXPECT_NEAR(contentWidth, 2 * expected.contentWidth, 0.5) << expected.name;
    ASSERT_GT(contentHeight, 0) << expected.name;

    // The content box is centred; the pivot lies on the drawing.
    const double left = (image.width() - contentWidth) / 2;
    const double top = (image.height() - contentHeight) / 2;
    const int px = static_cast<int>(left + expected.pivotX * contentWidth);
    const int py = static_cast<int>(top + expected.pivotY * contentHeight);
    // The min keeps a pivot at the far edge of the picture on its last pixel.
    EXPECT_GE(qAlpha(image.pixel(std::min(px, image.width() - 1), std::min(py, image.height() - 1))), opaque)
        << expected.name << " pivot";
}

// Each hat is listed twice, at two heights on its middle line, and both places have to be covered.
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
        // 0.45 of the content width is nine tenths of the radius: for 182 pixels the probes lie
        // 81.9 from the centre, and the disc ends at 91.
        const double reach = 0.45 * content;
        for (const QPointF at :
            { QPointF(c - reach, c), QPointF(c + reach, c), QPointF(c, c - reach), QPointF(c, c + reach) })
            EXPECT_GE(qAlpha(ball.pixel(at.toPoint())), opaque) << name;
        // This is the corner of the content box, two pixels in: 95 - 91 + 2 = 6. A disc leaves it
        // clear where a square would fill it.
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
    // Puffs are built at a quarter of the design size and the rest at a fifth: 300 units make 75
    // pixels for puff, 820 make 164 for body.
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
        // Each mark has two keys in the body's entry, such as exhaustX and exhaustY.
        EXPECT_DOUBLE_EQ(number(art, "body", (std::string(point.mark) + "X").c_str()), point.x) << point.mark;
        EXPECT_DOUBLE_EQ(number(art, "body", (std::string(point.mark) + "Y").c_str()), point.y) << point.mark;
        // The probe lies 2 units right of the mark and 3 below it, less than one pixel either way
        // at a fifth of the design size.
        EXPECT_GE(alphaAt(body, (point.x + 2) / 820, (point.y + 3) / 560), opaque) << point.mark;
    }
    // Open arches: the wheels drawn behind show through above their centres.
    for (const double wheelX : { 222.0, 663.0 }) {
        // The body must be clear at heights 480 and 395 and solid again at 330, which places the
        // top of each arch between 330 and 395.
        EXPECT_EQ(alphaAt(body, wheelX / 820, 480.0 / 560), 0) << wheelX;
        EXPECT_EQ(alphaAt(body, wheelX / 820, 395.0 / 560), 0) << wheelX;
        EXPECT_GE(alphaAt(body, wheelX / 820, 330.0 / 560), opaque) << wheelX;
    }
}

TEST(PloughParts, FixedPointsLieOnTheDrawing)
{
    // The positions are fractions of each picture. The wheel is probed at its centre and close to
    // the rim on all four sides.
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
