#pragma once
// The rows of the effect pages below their banners: Snow (snowfall, piles, the two clear-up commands)
// and Fireworks, Rain, Sakura, Autumn, Fireflies, Starfall and Aurora. Each page is a table of switches
// and sliders bound to its settings; the one-shot commands go through the view's effect action.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QString>

namespace kelvara::app {

class FormPage;
class SettingsView;

void addEffectSections(FormPage& form, WeatherEffect effect, SettingsView& view);

// "1.0×": the snow's speed factor.
QString speedText(double value);
// "31 pt": a pile height in whole points, halves away from zero.
QString pileHeightText(double value);

} // namespace kelvara::app
