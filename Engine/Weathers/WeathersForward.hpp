#pragma once

// The weathers and their inputs by name only, for headers that hold or hand them on without using them.

namespace kelvara {

class Aurora;
class Fireflies;
class Fireworks;
class Leaves;
class Rain;
class Sakura;
class Starfall;
struct FireworksInputs;
struct FirefliesInputs;
struct FoliageInputs;
struct RainInputs;
struct StarfallInputs;
struct WorldWeathers;

} // namespace kelvara
