// The pet-the-fox cursor: the picture or the drawn hand, centred in 40 × 40 points.
#include "Kelvara/View/PetCursor.hpp"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

// Checks the cursor pictures by reading their pixels. A hand comes from petHandPicture() or
// drawnPetHand(), petCursorImage() then places it in a square for a pressed state and a pixel
// ratio, and the tests look at the alpha in the middle, at the corners and row by row.
int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(PetCursor, MissingPictureFallsBackToTheDrawnHand)
{
    // The folder does not exist, so no picture can be loaded from it.
    const QImage hand = petHandPicture(QDir::tempPath() + QStringLiteral("/no-such-kelvara-folder"));
    ASSERT_FALSE(hand.isNull());
    EXPECT_EQ(hand, drawnPetHand());
    // White inside, a dark outline at the edge, clear around it.
    const QImage image = hand.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() * 2 / 3), QColor(Qt::white));
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
}

TEST(PetCursor, CursorImageIsFortyPointsWithTheHandInTheMiddle)
{
    const QImage hand = drawnPetHand();
    for (const double ratio : { 1.0, 2.0 }) {
        for (const bool pressed : { false, true }) {
            const QImage image = petCursorImage(hand, pressed, ratio);
            // The size is in pixels: ratio 2 gives 80 × 80, still 40 points.
            ASSERT_EQ(image.width(), static_cast<int>(40 * ratio));
            ASSERT_EQ(image.height(), static_cast<int>(40 * ratio));
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            EXPECT_GT(alphaAt(image, image.width() / 2, image.height() / 2), 200);
            EXPECT_EQ(alphaAt(image, 0, 0), 0);
            EXPECT_EQ(alphaAt(image, image.width() - 1, image.height() - 1), 0);
            // For a person to look at, when asked.
            const QByteArray folder = qgetenv("KELVARA_SAVE_RENDERS");
            // The file names do not carry the ratio, so saving one ratio keeps the two passes from
            // overwriting each other.
            if (!folder.isEmpty() && ratio == 2.0)
                image.save(QString::fromLocal8Bit(folder)
                    + (pressed ? QStringLiteral("/pet-pressed.png") : QStringLiteral("/pet-open.png")));
        }
    }
}

TEST(PetCursor, PressedHandIsSmallerThanTheOpenOne)
{
    const QImage hand = drawnPetHand();
    const auto rows = [](const QImage& image) {
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Half-clear edge pixels are left out, so soft edges do not blur the measured
                // height.
                if (qAlpha(image.pixel(x, y)) > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top;
    };
    // At ratio 4 the image is 160 pixels high, so a small change in size shows as several rows.
    EXPECT_LT(rows(petCursorImage(hand, true, 4)), rows(petCursorImage(hand, false, 4)));
}

TEST(PetCursor, NoHandGivesNoImage)
{
    EXPECT_TRUE(petCursorImage(QImage(), false, 1).isNull());
}

} // namespace
} // namespace kelvara::app::testing
