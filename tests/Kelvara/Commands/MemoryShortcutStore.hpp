/*
 * Lets a test seed or read chords straight through values, while writes goes up only for calls to
 * storeChord.
 */
#pragma once
// Shortcut chords kept in memory, counting writes.

#include "Kelvara/Commands/AppShortcuts.hpp"

#include <map>

namespace kelvara::testing {

struct MemoryShortcutStore final : app::ShortcutStore {
    std::map<std::string, std::string> values;
    int writes = 0;

    std::optional<std::string> storedChord(const std::string& name) const override
    {
        const auto found = values.find(name);
        // An unknown name gives nullopt, which keeps it apart from a name stored with empty text.
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void storeChord(const std::string& name, const std::string& text) override
    {
        ++writes;
        values[name] = text;
    }
};

} // namespace kelvara::testing
