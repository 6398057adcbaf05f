#pragma once

namespace kelvara {

// The stored form of a snowman, waiting in the world until it can be placed. Declared for the world's
// unplaced list only; the file format comes with the snow-play file.
struct SavedSnowman {
    double x = 0;
};

} // namespace kelvara
