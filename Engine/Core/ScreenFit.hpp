#pragma once
// Keeping a drawn box on the screen: captions and tags near an edge move in rather than being cut.
#include "Engine/Core/Vec2.hpp"

namespace kelvara {

// The centre of a box `width` × `height` moved as little as it takes to lie `margin` inside a screen of
// `screenWidth` × `screenHeight`; a box wider (or taller) than that room is centred on the screen.
constexpr Vec2 keptOnScreen(
    Vec2 centre, double width, double height, double screenWidth, double screenHeight, double margin)
{
    const auto axis = [margin](double c, double size, double screen) {
        const double lo = margin + size / 2;
        const double hi = screen - margin - size / 2;
        if (!(hi >= lo))
            return screen / 2;
        return c < lo ? lo : (c > hi ? hi : c);
    };
    return { axis(centre.x, width, screenWidth), axis(centre.y, height, screenHeight) };
}

} // namespace kelvara
