/*
 * Checks that the engine reports a version that isn't empty.
 */
#include "Engine/EngineInfo.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(EngineInfo, HasAVersion) { EXPECT_FALSE(std::string(kelvara::engineVersion()).empty()); }
