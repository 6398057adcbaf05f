/*
 * Turns the visiting fox into textured sprite records for one slot, keeping just enough between
 * calls to cross-fade when its look changes. Each write compares the fox's art with what was shown
 * last, starts or ends a fade, then writes the old look, the new look, the snow blobs and the
 * hearts in that order, so that later ones lie on top. The rig and its part textures are built on
 * first need and kept. Posing the rig reuses one motion array, so each look is solved and written
 * before the next.
 */
#include "Kelvara/Drawers/FoxDrawing.hpp"

#include "Engine/Fox/FoxGait.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {
namespace {

using namespace sprites;

// The snow puff's five blobs: offset and radius, in thirds of a point.
struct Blob {
    double dx, dy, r;
};
constexpr std::array<Blob, 5> puffBlobs { { { 0, 0, 7 }, { -2.6, 1.4, 5 }, { 2.8, 0.8, 5.5 },
    { 0.6, -2.2, 4.5 }, { -1.2, -1.0, 3.5 } } };

// Whether the change from shown to next is drawn as a cross-fade: between the rig and a pose picture,
// or from one pose to another.
bool fades(const FoxArt& shown, const FoxArt& next)
{
    // A new trot phase or a switch between trot and shake stays within the rig and does not fade;
    // nor does a pose that keeps its name.
    const bool nextIsPose = next.kind == FoxArt::Kind::pose;
    if (shown.kind == FoxArt::Kind::pose)
        return !nextIsPose || next.name != shown.name;
    return nextIsPose;
}

// The first pose of that name wins. The pointer leads into the definition's own list, so it holds
// only while that list is unchanged.
const RigDefinition::Pose* findPose(const RigDefinition& definition, std::string_view name)
{
    const auto found = std::ranges::find(definition.poses, name, &RigDefinition::Pose::name);
    return found == definition.poses.end() ? nullptr : &*found;
}

// A list that is too short reads as 0, so a part described without a size gets a 0 × 0 sprite
// instead of a read past the end.
double pairAt(const std::vector<double>& pair, std::size_t i)
{
    return pair.size() > i ? pair[i] : 0;
}

} // namespace

FoxDrawing::FoxDrawing(
    GpuCommands& gpu, ArtSlot<FoxAssets> assets, ArtSlot<FoxPuffArt> puff, ArtSlot<FoxHeartArt> heart)
    : PictureDrawer(gpu, capacity, assets)
    , puff_(puff)
    , heart_(heart)
{
}

// Hands out the pictures only once the rig stands. The build runs inside this const call, hence
// the mutable members; a failed one leaves rig_ empty, so the next call tries again.
const FoxAssets* FoxDrawing::assets() const
{
    const FoxAssets* assets = art_.get();
    if (assets != nullptr && !rig_) {
        rig_ = CharacterRig::build(assets->definition);
        if (!rig_)
            return nullptr;
        partTextures_.clear();
        // One texture per part in the rig's own order, because writePart pairs them by index; a
        // part without a picture keeps its place as 0.
        for (const RigDefinition::Part& part : rig_->parts()) {
            const ArtPicture* picture = assets->picture(part.image);
            partTextures_.push_back(picture != nullptr ? picture->texture : 0);
        }
    }
    return rig_ ? assets : nullptr;
}

bool FoxDrawing::hasArt() const
{
    return assets() != nullptr;
}

DrawerCounts FoxDrawing::write(const Simulation& simulation, int slot, double, double)
{
    const auto& visitor = simulation.foxState.visitor;
    // The fade state goes with the fox, so the next visitor appears at full strength instead of
    // fading in from the last one's look.
    if (assets() == nullptr || !visitor) {
        shown_.reset();
        fading_.reset();
        return {};
    }
    if (!sprites_.prepare())
        return {};
    const double now = simulation.time;
    const FoxArt art = visitor->art();
    // Must run before shown_ is overwritten below. The old look is the copy from the previous
    // write, so a trotting fox fades out with its phase frozen; another change during a fade drops
    // the older look and restarts the time.
    if (shown_ && fades(*shown_, art)) {
        fading_ = shown_;
        fadeStart_ = now;
    }
    shown_ = art;
    double mix = 1;
    if (fading_) {
        // At 0.045 s mix is 0.25: the old look gets min(1.5, 1) = 1 and the new one 0.5. At 0.135
        // s they get 0.5 and 1.
        mix = (now - fadeStart_) / fadeSeconds;
        // Done, or a clock that went back (another world): either way the fade ends rather than hangs.
        if (!(mix >= 0 && mix < 1)) {
            fading_.reset();
            mix = 1;
        }
    }

    const bool reduceMotion = simulation.reduceMotion;
    const double lean = visitor->petLean() * (reduceMotion ? 0.5 : 1);
    const double lift = visitor->lift();
    const bool mirrored = visitor->direction > 0;
    const Affine ground = translate(visitor->x, visitor->y - lift);
    // The last transform acts first: scale and mirror, then lean, then the move into place. The
    // mirror therefore does not reverse the lean.
    const Affine base = then(ground, rotate(lean), scale(mirrored ? -rigScale : rigScale, rigScale));

    TexturedRun run = sprites_.run(slot);
    // The old look under the new one. Two looks at 1 − mix and mix would let the scene show through the
    // body (a quarter of it half way), so the old one stays whole while the new one comes in over it, and
    // only then fades out where the new one does not cover it.
    if (fading_)
        writePart(run, *fading_, base, std::min(2 * (1 - mix), 1.0), reduceMotion);
    writePart(run, art, base, std::min(2 * mix, 1.0), reduceMotion);

    const FoxPuffArt* puff = puff_.get();
    if (visitor->snowAmount > 0.01 && puff != nullptr) {
        // Built on ground, not base: the snow follows the fox's place, lift and heading but
        // neither its lean nor the rig's scale.
        const Affine puffBase = then(ground, scale(mirrored ? -1 : 1, 1));
        const auto alpha = static_cast<float>(std::min(1.4 * visitor->snowAmount, 1.0));
        for (const Blob& blob : puffBlobs) {
            // At snowAmount 0.5 the first blob is 7 · 3 · 0.75 = 15.75 wide with alpha 0.7; the
            // alpha is already 1 from about 0.71.
            const double size = blob.r * 3 * (0.5 + 0.5 * visitor->snowAmount);
            const double cx = blob.dx * 3 + visitor->snowSpot.x;
            const double cy = blob.dy * 3 + visitor->snowSpot.y;
            run.put(then(puffBase, translate(cx - size / 2, cy - size / 2), scale(size / 64, size / 64)),
                puff->picture.texture, 64, 64, { 1, 1, 1, alpha });
        }
    }
    const FoxHeartArt* heart = simulation.foxState.foxHearts.empty() ? nullptr : heart_.get();
    if (heart != nullptr) {
        for (const FoxHeart& h : simulation.foxState.foxHearts) {
            const double s = h.size;
            // Full from age 0.15, held until 0.6 and gone at 1.4: at age 1.0 it is 1 − 0.4 / 0.8 =
            // 0.5.
            const double a
                = std::max(0.0, 1 - std::max(h.age - 0.6, 0.0) / 0.8) * std::min(h.age / 0.15, 1.0);
            run.put(then(translate(h.x - s / 2, h.y - s / 2), scale(s / 64, s / 64)), heart->picture.texture,
                64, 64, { 1, 1, 1, static_cast<float>(a) });
        }
    }
    sprites_.written(slot, run);
    return { run.count(), 0, 0, 0, 0, 0 };
}

void FoxDrawing::writePart(
    TexturedRun& run, const FoxArt& art, const Affine& base, double alpha, bool reduceMotion)
{
    // The negated test also turns away NaN. On a fade's first frame mix is 0, so the new look
    // stops here.
    if (!(alpha > 0.003))
        return;
    // Not checked for null: write has already been through assets(), which vouches for both the
    // pictures and the rig.
    const FoxAssets& assets = *art_.get();
    const auto tint = static_cast<float>(alpha);
    if (art.kind == FoxArt::Kind::pose) {
        const RigDefinition& definition = assets.definition;
        const RigDefinition::Pose* pose = findPose(definition, art.name);
        // An unknown pose falls back to sitting, and one without a picture to the rig at trot
        // phase 0. The recursion ends as long as that art is not itself a pose.
        if (pose == nullptr)
            pose = findPose(definition, FoxArt::PoseName::sit);
        const ArtPicture* picture = pose != nullptr ? assets.picture(pose->image) : nullptr;
        if (picture == nullptr) {
            writePart(run, FoxArt::trot(0), base, alpha, reduceMotion);
            return;
        }
        run.put(then(base, pose->transform(definition.rigPixelsPerPoint)), picture->texture,
            pairAt(pose->size, 0), pairAt(pose->size, 1), { 1, 1, 1, tint });
        return;
    }
    if (art.kind == FoxArt::Kind::trot)
        FoxGait::trot(motion_, art.phase, 1);
    else
        FoxGait::shake(motion_, art.t, art.strength * (reduceMotion ? 0.35 : 1));
    // Needs the motion filled just above and must run before transforms() is read, since the last
    // solve decides what the parts look like.
    rig_->solve(motion_);
    const auto& parts = rig_->parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto shade = static_cast<float>(parts[i].shade);
        run.put(then(base, rig_->transforms()[i]), partTextures_[i], pairAt(parts[i].size, 0),
            pairAt(parts[i].size, 1), { shade, shade, shade, tint });
    }
}

} // namespace kelvara::app
