#pragma once
// The debugging defaults the weather views read, once per process.

#include <optional>
#include <string>

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

struct ViewDefaults {
    double fps = 0; // "debug.fps": 0 when unset, else 1...240
    std::optional<double> renderScale; // "debug.renderScale": 0.25...4, none when unset
    bool keepPilesFull = false; // "debug.keepPilesFull"
    std::optional<std::string> frameLogPath; // "debug.frameLog"
    // The most frames per second the renderer affords, 0 for no limit; not a stored default.
    double rendererCap = 0;
    // The screen's refresh rate on a hardware renderer, 0 when unknown; not a stored default.
    double displayRate = 0;

    static constexpr double minFPS = 1;
    static constexpr double maxFPS = 240;
    static constexpr double minRenderScale = 0.25;
    static constexpr double maxRenderScale = 4;
    // On software OpenGL every frame is drawn and copied by the CPU: half the frames, with the flakes
    // drawn ahead of their steps, look the same.
    static constexpr double softwareRendererCap = 30;

    // Values of 0 or below, and values that are not numbers, count as unset; others are clamped.
    static ViewDefaults read(const platform::Defaults& defaults);
    // The values read on first use, kept for the rest of the run.
    static const ViewDefaults& shared(const platform::Defaults& defaults);

    // The frame rate a view asks for: the debug rate, else 30 in power saving, else the display's rate
    // (60 when unknown), at most the renderer's cap.
    double rate(bool powerSaving) const;
};

} // namespace kelvara::app
