/*
 * Copies the stored settings into a plain SketchSettings value, so that a sketch drawing from it
 * does not touch the store again. The result is a snapshot: a later change in the store shows up
 * after another call.
 */
#include "Kelvara/Previews/SketchSettings.hpp"

#include "Kelvara/State/Settings.hpp"

namespace kelvara::app {

SketchSettings sketchSettings(const Settings& settings, bool showsWindow, bool showsPlay)
{
    // Starts from the struct's defaults, so a field added there without a line here would silently
    // keep its default.
    SketchSettings values;
    values.amount = settings.amount();
    values.heavySnow = settings.heavySnow();
    values.speed = settings.speed();
    values.wind = settings.wind();
    values.piling = settings.piling();
    values.pileHeight = settings.pileHeight();
    values.fireworksShow = settings.fireworksShow();
    values.fireworksAmount = settings.fireworksAmount();
    values.lightning = settings.lightning();
    values.rainAmount = settings.rainAmount();
    values.sakuraAmount = settings.sakuraAmount();
    values.leavesAmount = settings.leavesAmount();
    values.firefliesAmount = settings.firefliesAmount();
    values.starfallStars = settings.starfallStars();
    values.starfallAmount = settings.starfallAmount();
    values.auroraNightSky = settings.auroraNightSky();
    values.auroraBrightness = settings.auroraBrightness();
    values.auroraSnow = settings.auroraSnow();
    values.showsWindow = showsWindow;
    values.showsPlay = showsPlay;
    return values;
}

} // namespace kelvara::app
