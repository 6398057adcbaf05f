/*
 * Checks that the test program links with the app's code and that its version function returns 1.
 */
#include <gtest/gtest.h>

namespace kelvara::app {
int appVersion();
}

TEST(AppSmoke, Links) { EXPECT_EQ(kelvara::app::appVersion(), 1); }
