#pragma once
// Global shortcuts for tests: records bindings, refuses chords marked as taken, and plays a key-up.

#include "Platform/GlobalShortcuts.hpp"

#include <map>
#include <vector>

namespace kelvara::platform {

class FakeGlobalShortcuts final : public GlobalShortcuts {
public:
    std::map<std::string, KeyChord> bound;
    std::vector<KeyChord> takenChords; // held by "another program"

    GrabResult bind(const std::string& name, const KeyChord& chord) override
    {
        bound.erase(name);
        for (const KeyChord& taken : takenChords)
            if (taken == chord)
                return { GrabResult::Outcome::taken, chordText(chord) + " is used by another program." };
        bound[name] = chord;
        return {};
    }
    void unbind(const std::string& name) override { bound.erase(name); }
    void setReleaseHandler(std::function<void(const std::string&)> handler) override
    {
        handler_ = std::move(handler);
    }

    // The user presses and releases `chord`; only a bound chord reaches the handler.
    void press(const KeyChord& chord)
    {
        for (const auto& [name, boundChord] : bound)
            if (boundChord == chord && handler_)
                handler_(name);
    }

private:
    std::function<void(const std::string&)> handler_;
};

} // namespace kelvara::platform
