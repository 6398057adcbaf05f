#pragma once
// A window photographed on the test's own X server once it shows what the test looks for, and saved
// under a name in the program's screenshot folder for a person to look at.

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kelvara::app::testing {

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
