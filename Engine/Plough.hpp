#pragma once

namespace kelvara {

// The snow plough driving along the piles. Declared for the world's optional field only.
struct Plough {
    double x = 0;
    double direction = 1;
};

} // namespace kelvara
