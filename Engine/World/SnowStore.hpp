#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kelvara {

class Simulation;

// A world's liveness token. Snow holds it weakly, so a released world never leaves a dangling settler.
struct WorldHandle {
    Simulation* world = nullptr;
};

// The snow of one window's pile, shared by that window's piles in every world that shows it.
struct PileSnow {
    std::vector<double> heights; // points of snow per 4-point column, left to right
    double layoutWidth = 0; // the window width the columns were last laid out for
    int users = 0; // worlds holding a pile on this snow
    std::weak_ptr<WorldHandle> settler; // the one world that settles snow here

    // The settling world while it lives, else null.
    Simulation* liveSettler() const;
};

// The application-wide store of window piles' snow, shared by all screens' worlds.
class SnowStore {
public:
    static constexpr std::size_t maxParked = 64;

    SnowStore() { parked.reserve(maxParked + 1); }

    std::map<std::uint32_t, std::shared_ptr<PileSnow>> snow;
    std::vector<std::uint32_t> parked; // oldest first

    // The window's snow (created empty when unknown), counting one more user.
    std::shared_ptr<PileSnow> claim(std::uint32_t id);
    // One user less; with none left the snow is parked (keep) or forgotten. Unknown ids do nothing.
    void release(std::uint32_t id, bool keep);

    bool holds(std::uint32_t id) const { return snow.count(id) != 0; }

private:
    void unpark(std::uint32_t id);
};

} // namespace kelvara
