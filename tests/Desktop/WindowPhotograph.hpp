#pragma once
// A window photographed on the test's own X server once it shows what the test looks for, and saved
// under a name in the program's screenshot folder for a person to look at.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kelvara::app::testing {

// The screen shows the window as it draws itself now, outside the `live` parts (which move on their own
// and are blanked on both sides). A picture taken before the window's last change cannot pass, whatever
// of the old page the screen still shows.
inline bool shownAsDrawn(QWidget& window, const QImage& shot, const QList<QRect>& live = {})
{
    QImage onScreen = shot.convertToFormat(QImage::Format_RGB32);
    QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (onScreen.size() != drawn.size())
        return false;
    for (QImage* picture : { &onScreen, &drawn }) {
        QPainter blank(picture);
        for (const QRect& part : live)
            blank.fillRect(part, Qt::black);
    }
    return onScreen == drawn;
}

// The mean grey of a part of a picture: a dark sky stays dark on the whole whatever moves across it.
inline int meanGray(const QImage& picture, const QRect& part)
{
    const QRect inside = part & picture.rect();
    if (inside.isEmpty())
        return 255;
    long long sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += qGray(picture.pixel(x, y));
    return static_cast<int>(sum / (static_cast<long long>(inside.width()) * inside.height()));
}

// Each try draws the window first, so what it shows follows what the test just set.
inline QImage photographWindow(QWidget& window, const QString& folder, const QString& name,
    const std::function<bool(const QImage&)>& drawn)
{
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window.repaint();
            shot = window.screen()->grabWindow(window.winId()).toImage();
            return shot.size() == window.size() && drawn(shot);
        },
        10000))
        << name.toStdString();
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    return shot;
}

} // namespace kelvara::app::testing
