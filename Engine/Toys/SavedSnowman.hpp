#pragma once

#include "Engine/Toys/Snowman.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvara {

// The stored form of one snowman in the snow-play file (also kept by the world for snowmen that found no
// place at the last restore). Positions in points; nothing here is checked: the restore checks it.
struct SavedSnowman {
    // What a saved snowman or tree stands on.
    struct Place {
        enum class Kind : int { window, ground, dock };

        Kind kind = Kind::ground;
        std::uint32_t windowID = 0; // meaningful for `window` only

        static Place window(std::uint32_t id) { return { Kind::window, id }; }
        static Place ground() { return { Kind::ground, 0 }; }
        static Place dock() { return { Kind::dock, 0 }; }

        bool operator==(const Place& other) const
        {
            return kind == other.kind && (kind != Kind::window || windowID == other.windowID);
        }
    };

    Place place;
    double x = 0; // bottom ball's centre on the screen
    double offset = 0; // bottom ball along its pile, from the pile's originX
    std::vector<double> radii; // bottom, middle, top
    double facing = 1; // +1 or −1
    std::optional<double> windowWidth; // for a window place: the window's width when saved
    std::optional<Snowman::Hat> hat;

    bool operator==(const SavedSnowman&) const = default;
};

// The hats' stored names: "none", "beanie", "topHat"; empty for a value outside the enumeration.
std::string_view hatName(Snowman::Hat hat);
std::optional<Snowman::Hat> hatNamed(std::string_view name);

} // namespace kelvara
