// Starts its own Xvfb (software OpenGL through Mesa) so the pixel tests never touch a real display.
// Without Xvfb the tests that need OpenGL skip with a message.

#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelvara::app::testing::XvfbServer xvfb;
    if (!xvfb.running()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        kelvara::app::testing::GpuTestEnvironment::skipReason
            = "Xvfb is not installed: no OpenGL display for pixel tests";
    }
    QGuiApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    kelvara::app::testing::GpuTestEnvironment::release();
    return result;
}
