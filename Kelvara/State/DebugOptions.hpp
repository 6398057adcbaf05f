#pragma once

#include <QObject>

namespace kelvara::app {

// The switchboard for diagnostic views and test actions. Nothing is kept across runs: every launch starts
// with all switches off and all counters at 0. A write announces only a real change. Main thread only.
//
// A request is made by adding 1 to its counter. Counters are edge-triggered by value: whoever acts on
// them remembers the last value it acted on (see takeRequest), so several requests between two looks
// act once.
class DebugOptions final : public QObject {
    Q_OBJECT
    // Observers follow every option through these.
    Q_PROPERTY(bool tintOverlay READ tintOverlay WRITE setTintOverlay NOTIFY tintOverlayChanged)
    Q_PROPERTY(bool showStats READ showStats WRITE setShowStats NOTIFY showStatsChanged)
    Q_PROPERTY(bool showSurfaces READ showSurfaces WRITE setShowSurfaces NOTIFY showSurfacesChanged)
    Q_PROPERTY(bool showGrabZones READ showGrabZones WRITE setShowGrabZones NOTIFY showGrabZonesChanged)
    Q_PROPERTY(bool santaHat READ santaHat WRITE setSantaHat NOTIFY santaHatChanged)
    Q_PROPERTY(bool shortTimers READ shortTimers WRITE setShortTimers NOTIFY shortTimersChanged)
    Q_PROPERTY(int fillPilesRequests READ fillPilesRequests WRITE setFillPilesRequests NOTIFY
            fillPilesRequestsChanged)
    Q_PROPERTY(int clearPilesRequests READ clearPilesRequests WRITE setClearPilesRequests NOTIFY
            clearPilesRequestsChanged)
    Q_PROPERTY(int newYearShowRequests READ newYearShowRequests WRITE setNewYearShowRequests NOTIFY
            newYearShowRequestsChanged)
    Q_PROPERTY(int lightningRequests READ lightningRequests WRITE setLightningRequests NOTIFY
            lightningRequestsChanged)
public:
    explicit DebugOptions(QObject* parent = nullptr);

    bool tintOverlay() const { return tintOverlay_; }
    bool showStats() const { return showStats_; }
    bool showSurfaces() const { return showSurfaces_; }
    int fillPilesRequests() const { return fillPilesRequests_; }
    int clearPilesRequests() const { return clearPilesRequests_; }
    bool showGrabZones() const { return showGrabZones_; }
    bool santaHat() const { return santaHat_; }
    bool shortTimers() const { return shortTimers_; }
    int newYearShowRequests() const { return newYearShowRequests_; }
    int lightningRequests() const { return lightningRequests_; }

    void setTintOverlay(bool value);
    void setShowStats(bool value);
    void setShowSurfaces(bool value);
    void setFillPilesRequests(int value);
    void setClearPilesRequests(int value);
    void setShowGrabZones(bool value);
    void setSantaHat(bool value);
    void setShortTimers(bool value);
    void setNewYearShowRequests(int value);
    void setLightningRequests(int value);

signals:
    void tintOverlayChanged();
    void showStatsChanged();
    void showSurfacesChanged();
    void fillPilesRequestsChanged();
    void clearPilesRequestsChanged();
    void showGrabZonesChanged();
    void santaHatChanged();
    void shortTimersChanged();
    void newYearShowRequestsChanged();
    void lightningRequestsChanged();

private:
    template <typename Value> void update(Value& field, Value value, void (DebugOptions::*changed)());

    bool tintOverlay_ = false;
    bool showStats_ = false;
    bool showSurfaces_ = false;
    int fillPilesRequests_ = 0;
    int clearPilesRequests_ = 0;
    bool showGrabZones_ = false;
    bool santaHat_ = false;
    bool shortTimers_ = false;
    int newYearShowRequests_ = 0;
    int lightningRequests_ = 0;
};

// Whether a request counter holds a request not yet acted on; remembers the counter's value when so.
bool takeRequest(int counter, int& lastActedOn);

} // namespace kelvara::app
