#pragma once

#include <cstddef>
#include <vector>

namespace kelvara {

// Removes items[index] by moving the last item into its slot: for lists whose order carries no meaning.
template <typename Item> void removeBySwap(std::vector<Item>& items, std::size_t index)
{
    items[index] = items.back();
    items.pop_back();
}

// Ages every item by dt and removes, by swapping, those whose age has reached their `life`.
template <typename Item> void ageOut(std::vector<Item>& items, double dt)
{
    std::size_t i = 0;
    while (i < items.size()) {
        items[i].age += dt;
        if (items[i].age < items[i].life)
            ++i;
        else
            removeBySwap(items, i);
    }
}

} // namespace kelvara
