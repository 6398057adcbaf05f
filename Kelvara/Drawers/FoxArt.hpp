#pragma once
// The fox's pictures: its rig description with every part and pose picture it names (all or
// nothing: without them the fox, its puff and its hearts are not drawn), and the snow puff and the
// heart drawn in code, each left out on its own when its texture cannot be made.

#include "Engine/Fox/RigDefinition.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"

#include <map>
#include <string>
#include <string_view>

namespace kelvara::app {

struct CharacterAssets {
    RigDefinition definition;
    std::map<std::string, ArtPicture, std::less<>> textures; // by picture name

    // The texture of a part or pose picture; null for a name the description does not use.
    const ArtPicture* picture(std::string_view image) const;
    // "<character>-rig.json" and its pictures.
    static CharacterAssets load(ArtLoader& loader, std::string_view character);
};

struct FoxAssets : CharacterAssets {
    static FoxAssets load(ArtLoader& loader) { return { CharacterAssets::load(loader, "fox") }; }
};

struct FoxPuffArt {
    ArtPicture picture; // 64 × 64
    static FoxPuffArt load(ArtLoader& loader);
};

struct FoxHeartArt {
    ArtPicture picture; // 64 × 64
    static FoxHeartArt load(ArtLoader& loader);
};

namespace drawn_art {
// A soft white ball of snow, lit off-centre, clear at its rim.
QImage foxPuff();
// A red heart with a soft highlight, its point at the bottom.
QImage foxHeart();
} // namespace drawn_art

} // namespace kelvara::app
