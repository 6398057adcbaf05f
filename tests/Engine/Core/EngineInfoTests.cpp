/*
 * Pins the engine's version text and its fixed step of 1/60 s, and keeps the version function in
 * agreement with the constant.
 */
#include "Engine/Core/EngineInfo.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(EngineInfo, HasAVersion)
{
    EXPECT_FALSE(std::string(kelvara::engineVersion()).empty());
}

TEST(EngineInfo, ConstantsOfTheModel)
{
    EXPECT_EQ(kelvara::EngineInfo::version, "0.1.0");
    EXPECT_EQ(kelvara::EngineInfo::fixedStep, 0.016666666666666666);
    EXPECT_EQ(std::string(kelvara::engineVersion()), kelvara::EngineInfo::version);
}
