#pragma once
// A quiet landscape for an effect that stands on no painting: its sky and two rows of hills, painted
// at any size on any thread. Snow has none (its preview stands on the plain evening gradient). Until
// the painted wallpapers are drawn, this is what the previews of fireflies, starfall and aurora, and of
// a painting whose file is missing, stand on.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QImage>

namespace kelvara::app {

// Null for snow and for an empty size.
QImage paintedScene(WeatherEffect effect, int width, int height);

} // namespace kelvara::app
