/*
 * An in-memory key-value store whose two mutating calls also tally themselves per key, so
 * redundant calls show up in the counts.
 */
#pragma once

#include "Platform/Defaults.hpp"

namespace kelvara::platform {

// User defaults in memory that count every write and removal by key.
class FakeDefaults final : public Defaults {
public:
    std::optional<DefaultsValue> storedObject(const std::string& key) const override
    {
        const auto found = stored.find(key);
        if (found == stored.end())
            return std::nullopt;
        return found->second;
    }
    void setObject(const std::string& key, const DefaultsValue& value) override
    {
        stored.insert_or_assign(key, value);
        // Counts even when the value equals the stored one.
        ++writes[key];
        ++totalWrites;
    }
    void removeObject(const std::string& key) override
    {
        stored.erase(key);
        // Counts even when the key was absent; totalWrites is left alone.
        ++removals[key];
    }

    int writesOf(const std::string& key) const
    {
        // find instead of operator[], so asking about an unwritten key adds no entry.
        const auto found = writes.find(key);
        return found == writes.end() ? 0 : found->second;
    }

    std::map<std::string, DefaultsValue> stored;
    std::map<std::string, int> writes;
    std::map<std::string, int> removals;
    int totalWrites = 0;
};

} // namespace kelvara::platform
