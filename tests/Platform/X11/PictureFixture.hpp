#pragma once
// Pictures of one colour in a temporary folder and two screens side by side, for the desktop picture
// backends' tests.

#include "Platform/Fakes/FakeDesktop.hpp"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::testing {

class PictureFixture : public ::testing::Test {
protected:
    PictureFixture() { screens.list = { screen("A", "DP-1", 0, 1), screen("B", "HDMI-1", 640, 2) }; }

    static platform::ScreenInfo screen(
        const std::string& key, const std::string& connector, double x, std::uint32_t number)
    {
        platform::ScreenInfo info(key, key, false, number);
        info.connector = connector;
        info.frame = Rect { x, 0, 640, 800 };
        info.visibleFrame = info.frame;
        return info;
    }

    // A picture of one colour, `width` × `height` pixels; its path.
    std::string picture(const QString& name, QColor colour, int width = 32, int height = 20)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    QTemporaryDir folder;
    platform::FakeScreenSource screens;
};

} // namespace kelvara::testing
