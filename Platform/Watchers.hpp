#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace kelvara::platform {

// Callbacks that want to hear of a change. Watchers are told in the order they came; one that leaves
// while others are being told is not called afterwards.
class Watchers {
public:
    using ID = std::uint64_t;

    ID add(std::function<void()> callback)
    {
        const ID id = ++lastID_;
        callbacks_.emplace(id, std::move(callback));
        return id;
    }
    void remove(ID id) { callbacks_.erase(id); }

    void notify()
    {
        const ID last = lastID_;
        for (auto it = callbacks_.begin(); it != callbacks_.end() && it->first <= last;) {
            const ID current = it->first;
            auto callback = it->second; // the callback may remove itself
            callback();
            it = callbacks_.upper_bound(current);
        }
    }

    bool empty() const { return callbacks_.empty(); }

private:
    std::map<ID, std::function<void()>> callbacks_;
    ID lastID_ = 0;
};

} // namespace kelvara::platform
