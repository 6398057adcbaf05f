#pragma once
// The one small interface through which the snow renderer calls each sprite drawer. A drawer
// fills its own buffers for a frame slot and returns its counts; drawing is separate.

#include <array>

namespace kelvara {
class Simulation;
}

namespace kelvara::app {

class GpuCommands;

// The fifteen drawer kinds the renderer owns, one each.
enum class DrawerKind {
    fireworks,
    lights,
    rain,
    petals,
    leaves,
    fireflies,
    fox,
    tree,
    santa,
    snowman,
    bells,
    visit,
    plough,
    slingshot,
    starfall,
};
inline constexpr int drawerKindCount = 15;

// Up to six counts (rain uses six, most drawers one or three); unused entries stay 0.
using DrawerCounts = std::array<int, 6>;

// Which of a drawer's passes the renderer asks for: layered drawers have back, middle and front
// runs; every other drawer has one main pass.
enum class DrawerPass { main, back, middle, front };

class SpriteDrawer {
public:
    virtual ~SpriteDrawer() = default;
    virtual DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight)
        = 0;
    // Binds its own buffers at vertex buffer 0; the view size is already set for the pass.
    virtual void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) = 0;
    // Whether the drawer's pictures (or the fox rig) loaded; without them the renderer draws its
    // own fallback shapes.
    virtual bool hasArt() const { return false; }
    // Reduce motion: a drawer that twinkles (the fairy lights) holds its lights steady.
    virtual void setSteady(bool /*steady*/) { }
};

} // namespace kelvara::app
