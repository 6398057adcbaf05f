#pragma once
// The statistics box of a weather view: frame rate, flakes, step and draw times, poll figures and the last
// grab, refreshed twice a second while shown. Only its text and place live here; DebugLayerDrawing draws it.

#include "Engine/Core/Vec2.hpp"

#include <string>

namespace kelvara::app {

// What a tick reads from the view and its world for the box.
struct StatsFigures {
    long long flakes = 0;
    double wind = 0; // points per second, negative blows left
    double share = 1; // the spawn scale, 0...1
    double targetFPS = 60;
    bool smoothing = false;
};

class StatsLayer {
public:
    static constexpr const char* measuringText = "  measuring\u2026  ";
    static constexpr double refreshInterval = 0.5; // s
    static constexpr double margin = 14; // from the left edge and below the top panel, points

    // Shown: restarts the measuring window and keeps the text until the next refresh.
    void setShown(bool shown);
    bool isShown() const { return shown_; }

    // One frame tick: dt, the step time and the draw time, in seconds.
    void tick(double dt, double stepTime, double drawTime, const StatsFigures& figures);
    // One window poll handed to the view.
    void poll(double duration, int windows, int surfaces);

    // The box's text for the current measuring window.
    std::string format(const StatsFigures& figures) const;
    const std::string& text() const { return text_; }
    // Grows by one at every change of the text.
    int textVersion() const { return textVersion_; }

    // The box's top-left corner in view points (y down): below the top panel, at the left edge.
    static Vec2 origin(double topInset) { return Vec2 { margin, topInset + margin }; }

    // The measuring window.
    int frames = 0;
    double elapsed = 0;
    double simTotal = 0;
    double drawTotal = 0;
    int polls = 0;
    double pollTotal = 0;
    double pollMax = 0;
    // The latest poll's figures and the extra line.
    int windowCount = 0;
    int surfaceCount = 0;
    std::string note;
    bool smoothing = false;

private:
    void restart();

    bool shown_ = false;
    std::string text_ = measuringText;
    int textVersion_ = 0;
};

} // namespace kelvara::app
