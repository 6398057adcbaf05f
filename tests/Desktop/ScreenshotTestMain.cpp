#include "tests/Desktop/ScreenshotTestMain.hpp"

#include "tests/Desktop/XvfbServer.hpp"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara::app::testing {

bool haveDisplay = false;

} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelvara::app::testing::XvfbServer xvfb(KELVARA_XVFB_SCREEN);
    kelvara::app::testing::haveDisplay = xvfb.running();
    setenv("QT_QPA_PLATFORM", xvfb.running() ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    // One font everywhere, so the photographs look the same on every machine.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return RUN_ALL_TESTS();
}
