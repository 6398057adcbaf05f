// Starts its own Xvfb (software OpenGL through Mesa) so the overlay tests never touch a real
// display. Without Xvfb the tests skip with a message. KELVARA_TEST_XVFB_WITHOUT names an extension
// the server goes without (as a remote display would be without MIT-SHM); KELVARA_TEST_XVFB_SCREEN its
// screen ("WIDTHxHEIGHTxDEPTH") when not 640x480x24.

#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app::testing {
std::string overlaySkipReason;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    std::optional<kelvara::app::testing::XvfbServer> xvfb;
    if (!listing) {
        std::vector<std::string> options;
        if (const char* without = std::getenv("KELVARA_TEST_XVFB_WITHOUT");
            without != nullptr && *without != '\0')
            options = { "-extension", without };
        const char* screen = std::getenv("KELVARA_TEST_XVFB_SCREEN");
        xvfb.emplace(screen != nullptr && *screen != '\0' ? screen : "640x480x24", options);
    }
    if (!xvfb || !xvfb->running()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        kelvara::app::testing::overlaySkipReason
            = "Xvfb is not installed: no X11 desktop for the overlay tests";
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
