#pragma once

#include "Engine/Core/Rect.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Tips/TipGeometry.hpp"

#include <string>

namespace kelvara::app {

// What one bubble says and which picture it shows at its left. The picture is chosen in this order:
// the face mark, the app icon, the character, the symbol.
struct TipContent {
    std::string title;
    std::string message;
    std::string character; // a character picture name; empty for none
    std::string symbol = "snowflake";
    std::string tint = "cyan"; // a palette colour name
    bool appIcon = false;
    bool face = false;

    bool operator==(const TipContent&) const = default;
};

// Where the tray icon is. Trays that report no geometry give tuckedAway; menuBarHidden is never
// reported on this desktop but the tips still treat it as "try again later".
struct StatusItemPlace {
    enum class Kind { visible, menuBarHidden, tuckedAway };
    Kind kind = Kind::tuckedAway;
    Rect frame; // global desktop points, when visible
    bool atBottom = false; // visible in the lower half of its screen: a tray along the bottom

    bool operator==(const StatusItemPlace&) const = default;
};

// The one bubble on screen. A new bubble takes the old one away at once; a bubble hides itself after
// its seconds.
class TipBubbleHost {
public:
    virtual ~TipBubbleHost() = default;
    virtual void show(const TipContent& content, TipGeometry::Pointing pointing, Vec2 point, double seconds)
        = 0;
    // Safe with nothing shown.
    virtual void hide(bool animated) = 0;
    // True from the moment a bubble is shown until it is hidden.
    virtual bool isShowing() const = 0;
};

} // namespace kelvara::app
