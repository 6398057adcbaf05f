#pragma once
// The visiting fox from its rig of part pictures or, while it holds a pose, one whole-body pose
// picture, cross-fading for 0.18 s of world time when it changes between the two or between poses;
// then a puff of snow on its coat after a hit and the hearts that rise while it is petted. Without
// its pictures nothing is written and the renderer draws its plain fox.

#include "Engine/Fox/CharacterRig.hpp"
#include "Engine/Fox/FoxPose.hpp"
#include "Kelvara/Drawers/FoxArt.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"

#include <array>
#include <optional>
#include <vector>

namespace kelvara::app {

class FoxDrawing final : public PictureDrawer<FoxAssets> {
public:
    static constexpr int capacity = 32;
    static constexpr double fadeSeconds = 0.18;
    // The fox is drawn at 12/7 of its rig size.
    static constexpr double rigScale = 12.0 / 7.0;

    explicit FoxDrawing(GpuCommands& gpu, ArtSlot<FoxAssets> assets = ArtSlot<FoxAssets>(),
        ArtSlot<FoxPuffArt> puff = ArtSlot<FoxPuffArt>(),
        ArtSlot<FoxHeartArt> heart = ArtSlot<FoxHeartArt>());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    // The pictures alone are not enough: the rig must build from their description.
    bool hasArt() const override;

    // The art fading out, if a fade runs.
    const std::optional<FoxArt>& fading() const { return fading_; }

private:
    const FoxAssets* assets() const;
    void writePart(TexturedRun& run, const FoxArt& art, const Affine& base, double alpha, bool reduceMotion);

    ArtSlot<FoxPuffArt> puff_;
    ArtSlot<FoxHeartArt> heart_;
    mutable std::optional<CharacterRig> rig_;
    mutable std::vector<GpuTextureId> partTextures_;
    std::array<double, 14> motion_ {};
    std::optional<FoxArt> shown_;
    std::optional<FoxArt> fading_;
    double fadeStart_ = 0;
};

} // namespace kelvara::app
