/*
 * Checks the finished icons as QIcon hands them out: without a picture they form a template whose
 * shape differs between awake and asleep, and with one they keep its colours.
 */
#include "Kelvara/Shell/TrayIcon.hpp"

#include <QPixmap>
#include <gtest/gtest.h>

using kelvara::app::makeTrayIcons;
using kelvara::app::TrayIcons;

namespace {

TEST(TrayIcons, DrawnFaceIsAMaskAtThreeScales)
{
    const TrayIcons icons = makeTrayIcons(QImage());
    EXPECT_TRUE(icons.isTemplate);
    EXPECT_TRUE(icons.awake.isMask());
    for (const QIcon* icon : { &icons.awake, &icons.asleep })
        for (const double scale : { 1.0, 2.0, 3.0 }) {
            // The second argument is the device pixel ratio, so 18 by 18 at 3.0 must give 54 by 54
            // real pixels.
            const QPixmap pixmap = icon->pixmap(QSize(18, 18), scale);
            EXPECT_EQ(pixmap.size(), QSize(18, 18) * scale) << scale;
        }
    const QImage awake = icons.awake.pixmap(QSize(18, 18), 3.0).toImage();
    const QImage asleep = icons.asleep.pixmap(QSize(18, 18), 3.0).toImage();
    EXPECT_NE(awake, asleep);
}

TEST(TrayIcons, APictureKeepsItsColours)
{
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    const TrayIcons icons = makeTrayIcons(blue);
    EXPECT_FALSE(icons.isTemplate);
    EXPECT_FALSE(icons.awake.isMask());
    const QImage awake
        = icons.awake.pixmap(QSize(18, 18), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // At scale 2 the icon is 36 pixels wide, so this is its middle, well away from the margin.
    EXPECT_EQ(awake.pixel(18, 18), qRgba(0, 0, 255, 255));
}

} // namespace
