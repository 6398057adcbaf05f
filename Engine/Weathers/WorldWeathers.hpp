#pragma once

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/Weathers/Starfall.hpp"

namespace kelvara {

// The weathers one screen's world owns. Held behind a pointer so that the world's header needs none of
// theirs; only the files that use a weather include its header.
struct WorldWeathers {
    Fireworks fireworks;
    Rain rain;
    Sakura sakura;
    Leaves leaves;
    Fireflies fireflies;
    Starfall starfall;
    Aurora aurora;
};

} // namespace kelvara
