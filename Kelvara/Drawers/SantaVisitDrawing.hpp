#pragma once
// Everything around Santa's visits but the sleigh: the bell victory (a light sweep, the bells and bow
// tumbling, a flash and ring at the hit, confetti, gold sparkles and a word of praise), the gift he
// brings, the wish star rising and the small star beside the bells, and the captions "So close!",
// "Ring the bells!" with a dotted arc, and "Your wish is with Santa". Up to 460 sprites drawn in runs
// of equal textures. Without the glows drawn in code nothing of it is drawn.

#include "Engine/Core/Affine.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/BellsArt.hpp"
#include "Kelvara/Drawers/PictureDrawer.hpp"
#include "Kelvara/Drawers/SantaArt.hpp"
#include "Kelvara/Drawers/VisitArt.hpp"
#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/TextSprites.hpp"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {
struct SantaGift;
}

namespace kelvara::app {

class TexturedRun;

// Where Santa's visit scene gets its pictures, captions and language.
struct VisitSources {
    // A caption's texture and size in points, or none.
    using CaptionSource = std::function<std::optional<TextSprites::Sprite>(
        const QString& text, TextSprites::Style style, double size)>;
    // The user's language code ("en", …).
    using LanguageSource = std::function<std::string()>;

    ArtSlot<GlowArt> glow = ArtSlot<GlowArt>();
    ArtSlot<GiftArt> gifts = ArtSlot<GiftArt>();
    ArtSlot<BellsArt> bells = ArtSlot<BellsArt>();
    ArtSlot<WishArt> wish = ArtSlot<WishArt>();
    ArtSlot<SantaArt> santa = ArtSlot<SantaArt>();
    CaptionSource captions; // unset: the shared text sprites
    LanguageSource language; // unset: the system's first language
};

class SantaVisitDrawing final : public PictureDrawer<GlowArt> {
public:
    static constexpr int capacity = 460;

    using Rgb = std::array<float, 3>;
    static constexpr Rgb white { 1, 1, 1 };
    static constexpr Rgb gold { 1, 0.82F, 0.38F };
    static constexpr Rgb warmGold { 1, 0.84F, 0.45F };
    static constexpr Rgb sweepGold { 1, 0.86F, 0.55F };
    static constexpr std::array<Rgb, 4> confettiColors { Rgb { 1, 0.8F, 0.3F }, Rgb { 1, 0.92F, 0.62F },
        Rgb { 0.86F, 0.16F, 0.2F }, Rgb { 1, 1, 1 } };

    using CaptionSource = VisitSources::CaptionSource;
    using Sources = VisitSources;

    explicit SantaVisitDrawing(GpuCommands& gpu, Sources sources = Sources());

    DrawerCounts write(const Simulation& simulation, int slot, double viewWidth, double viewHeight) override;
    void draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu) override;
    // The praise word of the current victory.
    const QString& word() const { return word_; }

private:
    // A texture with its size: pixels for pictures, points for captions (only the aspect counts).
    struct Texture {
        GpuTextureId id = 0;
        double width = 0;
        double height = 0;
    };
    struct Captions {
        std::vector<QString> cheers;
        QString firstTry, soClose, ringTheBells, wishIsWithSanta, openMe, openMeFirst, finishYourWish;
    };

    static Texture of(const ArtPicture& picture)
    {
        return { picture.texture, static_cast<double>(picture.width), static_cast<double>(picture.height) };
    }
    // The sprite of m unless faded out (alpha 0.005 or less) or the frame is full.
    void pushSprite(const Affine& m, Texture texture, double alpha, Rgb tint);
    // The picture w points wide, its anchor (fx, fy) on p, turned by θ about p.
    void pushPicture(Texture texture, Vec2 p, double w, double fx = 0.5, double fy = 0.5, double angle = 0,
        double alpha = 1, Rgb tint = white);
    // The caption's sprite in its table's style and size; none for an empty text or when it cannot be made.
    std::optional<TextSprites::Sprite> caption(const QString& text, const visit_captions::Caption& style);
    // The caption `width` points wide centred on p, moved in so that it lies wholly on the screen.
    void pushCaption(const TextSprites::Sprite& text, Vec2 p, double width, double alpha);
    void updateLanguage(double time);

    void writeVictory(const Simulation& simulation, const GlowArt& glow);
    void writeFallingBells(const Simulation& simulation);
    void writeStars(const Simulation& simulation, const GlowArt& glow);
    void writePraise(const Simulation& simulation);
    void writeHints(const Simulation& simulation, const GlowArt& glow);
    // The gift Santa brought: falling, resting with its tag, opening with its burst.
    void writeGift(const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow);
    void writeScroll(
        const Simulation& simulation, const WishArt& wish, const GiftArt& gifts, const GlowArt& glow);
    void writeBox(const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow);
    void writeOpening(const Simulation& simulation, const GiftArt& gifts, const GlowArt& glow, double bottom);
    // A picture of the box width points wide, centred half the closed height above bottom − lift.
    void pushGiftPart(const SantaGift& gift, Texture texture, double lift, double alpha, double bottom,
        double closedHeight, double width);
    // The paper tag hanging at `at`, then its caption, at most captionWidth wide, at offset along it.
    void pushTag(const QString& text, const visit_captions::Caption& style, Vec2 at, double width,
        double captionWidth, Vec2 captionOffset, const GiftArt& gifts);

    ArtSlot<GiftArt> gifts_;
    ArtSlot<BellsArt> bells_;
    ArtSlot<WishArt> wish_;
    ArtSlot<SantaArt> santa_;
    CaptionSource captionSource_;
    VisitSources::LanguageSource languageSource_;
    TexturedRun* sink_ = nullptr; // during write
    Vec2 screen_; // the world's width and height, during write

    std::optional<int> wordSeed_;
    QString word_;
    QString lastWord_;
    std::string language_;
    double languageCheckedAt_ = 0;
    bool languageKnown_ = false;
    Captions captions_;
};

} // namespace kelvara::app
