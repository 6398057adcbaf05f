// The panel's debug section: shown only when Alt is held as the panel opens, its switches follow and
// write the debug options both ways, and each request button adds one to its counter.

#include "Kelvara/Kit/SwitchButton.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

TEST_F(PanelViewTest, TheDebugSectionShowsOnlyWhenAltIsHeldAsThePanelOpens)
{
    makePanel();
    open();
    EXPECT_EQ(find<QWidget>("debugBox"), nullptr);
    panel->closePanel();

    modifierKeys.optionDown = true;
    open();
    EXPECT_NE(find<QWidget>("debugBox"), nullptr);
    modifierKeys.optionDown = false; // let go while open: the section stays until the panel closes
    settings->setIsOn(!settings->isOn());
    settle();
    EXPECT_NE(find<QWidget>("debugBox"), nullptr);
    panel->closePanel();
    open();
    EXPECT_EQ(find<QWidget>("debugBox"), nullptr);
}

TEST_F(PanelViewTest, DebugSwitchesAndRequestsWriteTheDebugOptions)
{
    modifierKeys.optionDown = true;
    makePanel();
    open();
    const struct {
        const char* name;
        bool (DebugOptions::*read)() const;
    } switches[] = {
        { "tintOverlay", &DebugOptions::tintOverlay },
        { "showStats", &DebugOptions::showStats },
        { "showSurfaces", &DebugOptions::showSurfaces },
        { "showGrabZones", &DebugOptions::showGrabZones },
        { "santaHat", &DebugOptions::santaHat },
        { "shortTimers", &DebugOptions::shortTimers },
    };
    for (const auto& s : switches) {
        auto* toggle = find<SwitchButton>(s.name);
        ASSERT_NE(toggle, nullptr) << s.name;
        toggle->click();
        EXPECT_TRUE((debugOptions.*s.read)()) << s.name;
        toggle->click();
        EXPECT_FALSE((debugOptions.*s.read)()) << s.name;
    }
    debugOptions.setShowStats(true); // set elsewhere: the switch follows
    EXPECT_TRUE(find<SwitchButton>("showStats")->isChecked());

    const struct {
        const char* name;
        int (DebugOptions::*read)() const;
    } requests[] = {
        { "fillPiles", &DebugOptions::fillPilesRequests },
        { "clearPiles", &DebugOptions::clearPilesRequests },
        { "newYearShow", &DebugOptions::newYearShowRequests },
        { "lightning", &DebugOptions::lightningRequests },
    };
    for (const auto& r : requests) {
        auto* button = find<QPushButton>(r.name);
        ASSERT_NE(button, nullptr) << r.name;
        button->click();
        button->click();
        EXPECT_EQ((debugOptions.*r.read)(), 2) << r.name;
    }
}

} // namespace kelvara::app::testing
