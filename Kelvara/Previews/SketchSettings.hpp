#pragma once
// The settings a sketch reads, as plain values: the sketches stay pure, and a test or a benchmark can
// draw any combination without a settings store. Defaults are the stored settings' own.

#include "Engine/Rules/WeatherEffect.hpp"

namespace kelvara::app {

class Settings;

struct SketchSettings {
    double amount = 1;
    bool heavySnow = false;
    double speed = 1;
    double wind = 0.12;
    bool piling = true;
    double pileHeight = 60;
    bool fireworksShow = true;
    double fireworksAmount = 0.6;
    bool lightning = true;
    double rainAmount = 0.7;
    double sakuraAmount = 0.7;
    double leavesAmount = 0.7;
    double firefliesAmount = 0.7;
    bool starfallStars = true;
    double starfallAmount = 0.7;
    bool auroraNightSky = true;
    double auroraBrightness = 0.8;
    bool auroraSnow = true;
    // Fields of the preview rather than settings: the snow sketch's sample window and play elements.
    bool showsWindow = false;
    bool showsPlay = false;

    bool operator==(const SketchSettings&) const = default;
};

// The store's current values (already in their ranges) with the preview's two fields.
SketchSettings sketchSettings(const Settings& settings, bool showsWindow = false, bool showsPlay = false);

} // namespace kelvara::app
