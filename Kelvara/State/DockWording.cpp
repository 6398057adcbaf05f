/*
 * Keeps the one question behind the dock texts and asks it afresh at each call, answering false
 * while none is set.
 */
#include "Kelvara/State/DockWording.hpp"

#include <utility>

namespace kelvara::app {

namespace {

std::function<bool()>& query()
{
    static std::function<bool()> asked;
    return asked;
}

} // namespace

void setDockShownQuery(std::function<bool()> asked)
{
    query() = std::move(asked);
}

bool dockShown()
{
    return query() && query()();
}

} // namespace kelvara::app
