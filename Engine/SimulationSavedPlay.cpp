#include "Engine/Simulation.hpp"

namespace kelvara {

std::vector<SavedSnowman> Simulation::savedSnowmen() const
{
    return {};
}

int Simulation::restoreSnowmen(std::span<const SavedSnowman> saved)
{
    // Snowmen cannot be placed from their stored form yet: all of them wait, so none is lost from the file.
    unplacedSnowmen.assign(saved.begin(), saved.end());
    return 0;
}

} // namespace kelvara
