#pragma once

#include <string>

namespace kelvara::platform {

// The desktop's wastebasket. Nothing this program replaces is ever deleted outright: it goes here,
// where the user can still take it back.
class Trash {
public:
    virtual ~Trash() = default;
    // False when the item could not be moved there; it is then left where it was.
    virtual bool moveToTrash(const std::string& path) = 0;
};

} // namespace kelvara::platform
