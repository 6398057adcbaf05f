// Runs the real platform implementations against a private Xvfb and a private D-Bus daemon.
#include "tests/Platform/X11/PrivateDesktop.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GSettings keeps its values in this process only: the user's own settings are never read or written.
    qputenv("GSETTINGS_BACKEND", "memory");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    auto& desktop = kelvara::testing::PrivateDesktop::shared();
    const bool listing = GTEST_FLAG_GET(list_tests);
    if (!listing && !desktop.startDisplay().isEmpty()) {
        qputenv("DISPLAY", desktop.display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!listing)
        desktop.startBus();

    int result = 0;
    {
        QGuiApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    desktop.stopAll();
    return result;
}
