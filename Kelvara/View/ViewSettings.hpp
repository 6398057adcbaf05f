#pragma once

namespace kelvara::app {

// The settings a screen's weather view holds beside its world.
struct ViewSettings {
    bool playWithSnow = true;
    bool heavySnow = false;
    bool blizzard = false;
    bool fairyLights = false;
    bool steadyFairyLights = false; // the lights do not twinkle (reduce motion)
    // Rockets, meteors or lightning may come at any moment: what draws them is readied ahead.
    bool flashesAhead = false;
    bool operator==(const ViewSettings&) const = default;
};

} // namespace kelvara::app
