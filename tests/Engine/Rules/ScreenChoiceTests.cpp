/*
 * Checks which connected screens show weather, given their keys and the set of keys switched off.
 * indicesNotIn and firstIndexNotIn treat a choice that would leave no screen as if nothing were
 * off, and canTurnOff refuses the switch that would lead there.
 */
#include "Engine/Rules/ScreenChoice.hpp"

#include <gtest/gtest.h>

namespace ScreenChoice = kelvara::ScreenChoice;
using Keys = std::vector<std::string>;
using Off = std::set<std::string>;

TEST(ScreenChoice, ScreensNotSwitchedOffShowWeather)
{
    const Keys keys { "A", "B", "C" };
    EXPECT_EQ(ScreenChoice::indicesNotIn(keys, { "B" }), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(ScreenChoice::indicesNotIn(keys, {}), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(ScreenChoice::firstIndexNotIn(keys, { "A" }), 1);
}

TEST(ScreenChoice, EveryScreenOffMeansEveryScreenOn)
{
    const Keys keys { "A", "B", "C" };
    // Results are positions in the key list, in its order. With all three keys off the set is
    // ignored, so the first index is 0 rather than missing.
    EXPECT_EQ(ScreenChoice::indicesNotIn(keys, { "A", "B", "C" }), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(ScreenChoice::firstIndexNotIn(keys, { "A", "B", "C" }), 0);
}

TEST(ScreenChoice, OffKeysOfDisconnectedScreensChangeNothing)
{
    EXPECT_EQ(ScreenChoice::indicesNotIn(Keys { "A", "B", "C" }, { "X" }), (std::vector<int> { 0, 1, 2 }));
}

TEST(ScreenChoice, NoScreensGiveNothing)
{
    EXPECT_TRUE(ScreenChoice::indicesNotIn(Keys {}, { "A" }).empty());
    // The fallback to all screens still gives nothing when there are none, so callers must handle
    // an empty optional.
    EXPECT_FALSE(ScreenChoice::firstIndexNotIn(Keys {}, {}).has_value());
}

TEST(ScreenChoice, DuplicateKeysCountAsSeparateScreens)
{
    EXPECT_EQ(ScreenChoice::indicesNotIn(Keys { "A", "A", "B" }, { "B" }), (std::vector<int> { 0, 1 }));
    // Two connected screens with the same key count as two screens on, so this one is not taken
    // for the last.
    EXPECT_TRUE(ScreenChoice::canTurnOff("A", Keys { "A", "A" }, {}));
}

TEST(ScreenChoice, TheLastScreenStillOnCannotBeTurnedOff)
{
    struct Case {
        std::string key;
        Keys connected;
        Off off;
        bool expected;
    };
    // The answer is false only when the key belongs to the last connected screen still on. With B
    // off, A can go while C remains; with A and B off, C cannot.
    const Case cases[] = {
        { "A", { "A", "B" }, {}, true },
        { "A", { "A", "B" }, { "B" }, false },
        { "B", { "A", "B" }, { "B" }, true }, // already off
        { "A", { "A" }, {}, false },
        { "X", { "A" }, {}, true }, // not connected
        { "A", { "A", "B", "C" }, { "B" }, true },
        { "C", { "A", "B", "C" }, { "A", "B" }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenChoice::canTurnOff(c.key, c.connected, c.off), c.expected) << c.key;
}

// Turning screens off one by one, as far as the switches allow, always leaves one screen showing weather.
TEST(ScreenChoice, SwitchesNeverLeaveZeroScreensOn)
{
    const Keys keys { "A", "B", "C", "D" };
    Off off;
    // The first round turns off A, B and C and refuses D. Later rounds allow the keys already off,
    // where insert changes nothing, and must go on refusing D.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& key : keys) {
            if (ScreenChoice::canTurnOff(key, keys, off))
                off.insert(key);
        }
    }
    EXPECT_EQ(off.size(), 3u);
    EXPECT_EQ(ScreenChoice::indicesNotIn(keys, off).size(), 1u);
}
