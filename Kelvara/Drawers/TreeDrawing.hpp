#pragma once
// The Christmas trees, back to front: each tree's picture, tinsel, lights, ornaments, snow, splashes
// and topper, then boxes that clear whatever of it the windows in front of the tree cover; after the
// trees the baubles and the star knocked off them. Drawn first of all, so a clearing box removes only
// tree pixels. Without the tree pictures nothing is drawn (and no tree is offered).

#include "Engine/Christmas/TreeLayout.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/FoxArt.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/TreeArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace kelvara {
struct ChristmasTree;
}

namespace kelvara::app {

class TexturedRun;

class TreeDrawing final : public PictureDrawer<TreeArt> {
public:
    static constexpr int capacity = 2400;

    // Records [start, erase) are pictures, [erase, end) clearing boxes.
    struct Run {
        int start = 0;
        int erase = 0;
        int end = 0;
        bool operator==(const Run&) const = default;
    };

    explicit TreeDrawing(GpuCommands& gpu, ArtSlot<TreeArt> art = ArtSlot<TreeArt>(),
        ArtSlot<FoxPuffArt> puff = ArtSlot<FoxPuffArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;

    const std::vector<Run>& runs(int slot) const { return runs_[static_cast<std::size_t>(slot)]; }
    std::size_t cachedLayouts() const { return layouts_.size(); }

private:
    struct CachedLayout {
        int size = 0;
        std::uint32_t seed = 0;
        ChristmasTree::Ornaments ornaments;
        TreeLayout layout;
    };

    int write(const Simulation& simulation, int slot);
    const TreeLayout& layoutFor(const ChristmasTree& tree);
    void writeTree(
        const Simulation& simulation, const ChristmasTree& tree, const TreeArt& art, TexturedRun& sink);

    ArtSlot<FoxPuffArt> puff_;
    std::array<std::vector<Run>, SnowRenderer::slotCount> runs_;
    std::vector<std::size_t> order_;
    std::map<std::uint32_t, CachedLayout> layouts_;
};

} // namespace kelvara::app
