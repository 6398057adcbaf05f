/*
 * The setters share one private template that compares, stores and then emits the option's signal.
 * Switches and request counters take the same path, so a counter is announced like any other
 * value. takeRequest stands apart: it keeps nothing itself and works on the caller's own memory of
 * the counter.
 */
#include "Kelvara/State/DebugOptions.hpp"

namespace kelvara::app {

DebugOptions::DebugOptions(QObject* parent)
    : QObject(parent)
{
}

template <typename Value>
void DebugOptions::update(Value& field, Value value, void (DebugOptions::*changed)())
{
    if (field == value)
        return;
    // Stored before the signal goes out, so a slot that calls the getter sees the new value.
    field = value;
    (this->*changed)();
}

void DebugOptions::setTintOverlay(bool value)
{
    update(tintOverlay_, value, &DebugOptions::tintOverlayChanged);
}
void DebugOptions::setShowStats(bool value)
{
    update(showStats_, value, &DebugOptions::showStatsChanged);
}
void DebugOptions::setShowSurfaces(bool value)
{
    update(showSurfaces_, value, &DebugOptions::showSurfacesChanged);
}
void DebugOptions::setFillPilesRequests(int value)
{
    update(fillPilesRequests_, value, &DebugOptions::fillPilesRequestsChanged);
}
void DebugOptions::setClearPilesRequests(int value)
{
    update(clearPilesRequests_, value, &DebugOptions::clearPilesRequestsChanged);
}
void DebugOptions::setShowGrabZones(bool value)
{
    update(showGrabZones_, value, &DebugOptions::showGrabZonesChanged);
}
void DebugOptions::setSantaHat(bool value)
{
    update(santaHat_, value, &DebugOptions::santaHatChanged);
}
void DebugOptions::setShortTimers(bool value)
{
    update(shortTimers_, value, &DebugOptions::shortTimersChanged);
}
void DebugOptions::setNewYearShowRequests(int value)
{
    update(newYearShowRequests_, value, &DebugOptions::newYearShowRequestsChanged);
}
void DebugOptions::setLightningRequests(int value)
{
    update(lightningRequests_, value, &DebugOptions::lightningRequestsChanged);
}

// With lastActedOn at 1 and the counter at 3, the first call returns true and stores 3; the next
// returns false. The test is for inequality, so a counter that went down counts too.
bool takeRequest(int counter, int& lastActedOn)
{
    if (counter == lastActedOn)
        return false;
    lastActedOn = counter;
    return true;
}

} // namespace kelvara::app
