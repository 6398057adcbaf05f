/*
 * Paints the tray icon into images and checks it by sampling pixels. A null picture selects the
 * drawn face, which is checked in black at whole scales and in a panel-dependent colour at common
 * panel sizes. A plain red picture shows the margin and the greying of the other variant. Sample
 * points on the face are fractions of the side, so the same points serve every size.
 */
#include "Kelvara/Shell/TrayIcon.hpp"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using kelvara::app::contrastRatio;
using kelvara::app::paintTrayIcon;
using kelvara::app::paintTrayIconSized;
using kelvara::app::TrayIconState;
using kelvara::app::trayMarkColour;

namespace {

// Alpha at a point of the unit square, origin top-left.
int alphaAt(const QImage& image, double u, double v)
{
    // The product is cut to a whole pixel, so 0.5 of 18 is pixel 9. Both fractions must stay below
    // 1, or the point lies outside the image.
    return qAlpha(image.pixel(static_cast<int>(u * image.width()), static_cast<int>(v * image.height())));
}

class DrawnFace : public ::testing::TestWithParam<int> { };

TEST_P(DrawnFace, IsABlackDomeWithOpenOrClosedEyes)
{
    const int scale = GetParam();
    const QImage awake = paintTrayIcon(TrayIconState::awake, scale, QImage());
    const QImage asleep = paintTrayIcon(TrayIconState::asleep, scale, QImage());
    ASSERT_EQ(awake.size(), QSize(18 * scale, 18 * scale));
    ASSERT_EQ(asleep.size(), awake.size());

    // Inked points need only half opacity, which leaves room for smoothed edges, while the gaps
    // must be fully transparent. A transparent pixel also has red 0, so the blackness check means
    // something only together with the opacity check at the base.
    for (const QImage* face : { &awake, &asleep }) {
        EXPECT_GE(alphaAt(*face, 0.5, 0.2), 128) << "top of the dome";
        EXPECT_GE(alphaAt(*face, 0.5, 0.84), 128) << "straight base";
        EXPECT_GE(alphaAt(*face, 0.07, 0.7), 128) << "left side";
        EXPECT_EQ(alphaAt(*face, 0.5, 0.35), 0) << "inside the dome";
        EXPECT_EQ(alphaAt(*face, 0.5, 0.95), 0) << "below the base";
        EXPECT_EQ(alphaAt(*face, 0.02, 0.02), 0) << "corner";
        EXPECT_EQ(qRed(face->pixel(face->width() / 2, face->height() * 84 / 100)), 0) << "drawn in black";
    }
    EXPECT_GE(alphaAt(awake, 0.38, 0.53), 128) << "open eye";
    EXPECT_GE(alphaAt(awake, 0.62, 0.53), 128) << "open eye";
    EXPECT_GE(alphaAt(asleep, 0.38, 0.55), 128) << "closed eye";
    EXPECT_GE(alphaAt(asleep, 0.62, 0.55), 128) << "closed eye";
    EXPECT_EQ(alphaAt(asleep, 0.38, 0.47), 0) << "above a closed eye";

    // Awake and asleep differ only around the eyes.
    for (int y = 0; y < awake.height(); ++y)
        for (int x = 0; x < awake.width(); ++x) {
            // Uses pixel centres. At 18 pixels, column 5 is at 5.5 / 18 = 0.31 and counts as near
            // the eyes; column 4 is at 0.25 and must be identical in both faces.
            const double u = (x + 0.5) / awake.width();
            const double v = (y + 0.5) / awake.height();
            const bool nearEyes = u > 0.28 && u < 0.72 && v > 0.4 && v < 0.66;
            if (!nearEyes) {
                ASSERT_EQ(awake.pixel(x, y), asleep.pixel(x, y)) << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Scales, DrawnFace, ::testing::Values(1, 2, 3));

TEST(TrayIconPicture, AwakeIsThePictureWithOnePointOfMargin)
{
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QImage icon = paintTrayIcon(TrayIconState::awake, 2, red).convertToFormat(QImage::Format_ARGB32);
    // 18 points at scale 2 are 36 pixels, and one point of margin is 2. The picture therefore
    // fills pixels 2 to 33: 3 and 32 must be red, 1 and 34 must be clear.
    ASSERT_EQ(icon.size(), QSize(36, 36));
    EXPECT_EQ(icon.pixel(18, 18), qRgba(255, 0, 0, 255));
    EXPECT_EQ(icon.pixel(3, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(icon.pixel(32, 32), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(1, 18)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(18, 34)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(35, 35)), 0);
}

TEST(TrayIconPicture, AsleepIsGreyAtFiftyFivePercent)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QImage icon = paintTrayIcon(TrayIconState::asleep, 1, red).convertToFormat(QImage::Format_ARGB32);
    const QRgb centre = icon.pixel(9, 9);
    // 55 % of 255 is about 140.
    EXPECT_NEAR(qAlpha(centre), 140, 2);
    EXPECT_EQ(qRed(centre), qGreen(centre));
    EXPECT_EQ(qGreen(centre), qBlue(centre));
    EXPECT_NEAR(qRed(centre), 54, 3); // the luminance of pure red
    EXPECT_EQ(qAlpha(icon.pixel(0, 9)), 0);
}

class DrawnFaceOnAPanel : public ::testing::TestWithParam<const char*> { };

// The mark's colour is worked out from the palette's window colour alone, so it has to contrast
// with dark and light panels alike. The size loop then checks that the painted face really uses
// it.
TEST_P(DrawnFaceOnAPanel, StandsOutAndShowsWhetherItIsAwakeAtEveryPanelSize)
{
    const QColor panel(QString::fromLatin1(GetParam()));
    QPalette palette;
    palette.setColor(QPalette::Window, panel);
    const QColor mark = trayMarkColour(palette);
    EXPECT_GE(contrastRatio(mark, panel), 4.5) << mark.name().toStdString() << " on " << GetParam();

    for (const int side : { 16, 22, 24, 32 }) {
        const QImage awake = paintTrayIconSized(TrayIconState::awake, side, QImage(), mark)
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage asleep = paintTrayIconSized(TrayIconState::asleep, side, QImage(), mark)
                                  .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(awake.size(), QSize(side, side));
        // The solid base of the dome is the mark's own colour, whatever the size.
        const QRgb base = awake.pixel(side / 2, side * 84 / 100);
        EXPECT_EQ(qAlpha(base), 255) << side;
        EXPECT_EQ(QColor(base).rgb(), mark.rgb()) << side;
        // Open eyes against closed ones: a clearly different handful of pixels, not a smudge.
        int differing = 0;
        // Both faces have the same colour, so only opacity can tell them apart. A pixel counts
        // when its alpha differs by more than 96, which leaves out faint differences from
        // smoothing.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                differing += std::abs(qAlpha(awake.pixel(x, y)) - qAlpha(asleep.pixel(x, y))) > 96 ? 1 : 0;
        // The demand grows with the size in whole numbers: 4 pixels at 16 and 22, 5 at 24 and 6 at
        // 32.
        EXPECT_GE(differing, 2 + side / 8) << side;
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, DrawnFaceOnAPanel,
    ::testing::Values("#1e1e1e", "#303030", "#3c3f41", "#f0f0f0", "#ffffff", "#d6d6d6"));

} // namespace
