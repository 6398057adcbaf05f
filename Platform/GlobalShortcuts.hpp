#pragma once
// System-wide keyboard shortcuts, delivered when the chord's key is released.

#include "Platform/KeyChord.hpp"

#include <functional>
#include <string>

namespace kelvara::platform {

struct GrabResult {
    enum class Outcome {
        grabbed,
        taken, // another program holds the chord
        unknownKey, // the keyboard has no such key
        unavailable // no desktop to grab on
    };
    Outcome outcome = Outcome::grabbed;
    std::string message; // for the user; empty when grabbed

    bool ok() const { return outcome == Outcome::grabbed; }
};

class GlobalShortcuts {
public:
    virtual ~GlobalShortcuts() = default;
    // Binds `name` to `chord`, replacing what it was bound to. A failed grab leaves the name unbound.
    virtual GrabResult bind(const std::string& name, const KeyChord& chord) = 0;
    virtual void unbind(const std::string& name) = 0;
    // Runs on the main thread once per press, when the key goes up; a held key does not repeat.
    virtual void setReleaseHandler(std::function<void(const std::string& name)> handler) = 0;
};

} // namespace kelvara::platform
