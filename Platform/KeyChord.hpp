#pragma once
// A key with modifiers, as a global shortcut is stored and shown: "Ctrl+Alt+Super+F".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::platform {

enum KeyModifier : std::uint8_t {
    modifierControl = 1 << 0,
    modifierAlt = 1 << 1,
    modifierShift = 1 << 2,
    modifierSuper = 1 << 3,
};

struct KeyChord {
    std::uint8_t modifiers = 0; // KeyModifier bits
    std::string key; // a letter ("F"), a digit or a key name ("F5", "space")

    bool operator==(const KeyChord&) const = default;
};

// Modifiers in a fixed order (Ctrl, Alt, Shift, Super), then the key; a letter is upper case.
std::string chordText(const KeyChord& chord);
// Reads what chordText writes; modifier names in any case, "Control"/"Meta" accepted too.
// Nothing when the text names no key or an unknown modifier.
std::optional<KeyChord> chordFromText(std::string_view text);

} // namespace kelvara::platform
