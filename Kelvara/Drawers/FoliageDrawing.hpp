#pragma once
// Autumn leaves and sakura petals as lit, curled sheets of the foliage atlas, in three runs of one
// buffer: far falling items (drawn behind the piles), items resting on the piles with their shadows
// followed by middle falling items (drawn on the snow), and close falling items (drawn in front of
// everything). The two drawers differ only in their look (LeafLook, PetalLook).

#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/FoliageArt.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <array>
#include <vector>

namespace kelvara {
class Leaves;
class Sakura;
struct Leaf;
struct Petal;
struct RestingLeaf;
struct RestingPetal;
class Pile;
} // namespace kelvara

namespace kelvara::app {

// How one depth of falling items is drawn.
struct FoliageDepthLook {
    double alpha;
    double blur;
};

struct LeafLook {
    using Effect = Leaves;
    using Falling = Leaf;
    using Resting = RestingLeaf;
    static constexpr int capacity = 2300;
    static constexpr float flags = 0;
    static constexpr std::array<FoliageDepthLook, 3> depths { { { 0.75, 0.3 }, { 1.0, 0 }, { 0.9, 1.0 } } };
    static const Effect& of(const Simulation& simulation);
    static const std::vector<Falling>& falling(const Effect& leaves);
    static const FoliagePicture& picture(const FoliageArt& art, const Falling& leaf);
    static const FoliagePicture& picture(const FoliageArt& art, const Resting& leaf);
    static double restY(const Pile& pile, double x);
};

struct PetalLook {
    using Effect = Sakura;
    using Falling = Petal;
    using Resting = RestingPetal;
    static constexpr int capacity = 3500;
    static constexpr float flags = 1;
    static constexpr std::array<FoliageDepthLook, 3> depths { { { 0.55, 0.5 }, { 1.0, 0 }, { 0.85, 1.0 } } };
    static const Effect& of(const Simulation& simulation);
    static const std::vector<Falling>& falling(const Effect& sakura);
    static const FoliagePicture& picture(const FoliageArt& art, const Falling& petal);
    static const FoliagePicture& picture(const FoliageArt& art, const Resting& petal);
    static double restY(const Pile& pile, double x);
};

template <class Look> class FoliageDrawing final : public SpriteDrawer {
public:
    static constexpr int capacity = Look::capacity;
    // Look flags added on top of the petal and mirror flags.
    static constexpr float shadowFlag = 2;
    static constexpr float mirrorFlag = 4;

    explicit FoliageDrawing(GpuCommands& gpu, ArtSlot<FoliageArt> art = ArtSlot<FoliageArt>());

    // Counts: back, middle, front.
    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    bool hasArt() const override;

    const SlotRecords<FoliageInstance>& records() const { return records_; }

private:
    mutable ArtSlot<FoliageArt> art_;
    SlotRecords<FoliageInstance> records_;
};

using LeafDrawing = FoliageDrawing<LeafLook>;
using PetalDrawing = FoliageDrawing<PetalLook>;

extern template class FoliageDrawing<LeafLook>;
extern template class FoliageDrawing<PetalLook>;

} // namespace kelvara::app
