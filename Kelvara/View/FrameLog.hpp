#pragma once
// A debugging aid for frame pacing: per display, every 10 seconds, one CSV line with the drawn frame
// rate, skipped and late ticks, draw times and the process's memory. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

class FrameLog {
public:
    struct Counts {
        double start = 0; // timestamp at which the window began
        int frames = 0;
        int skipped = 0;
        int late = 0;
        double drawSum = 0; // s
        double drawMax = 0; // s
    };

    static constexpr const char* header
        = "time,display,fps,skipped,late,draw_avg_ms,draw_max_ms,footprint_mb\n";
    static constexpr double windowSeconds = 10;

    // Creates the file with its header when none exists (mode 0600). A symbolic link at the path is
    // never followed; a file that cannot be made leaves every line dropped.
    explicit FrameLog(std::string path);

    // The log of "debug.frameLog", decided on first use; null when the default holds no text.
    static FrameLog* shared(const platform::Defaults& defaults);

    // One tick of one display.
    void record(
        std::uint32_t display, bool drawn, double timestamp, double dt, double drawTime, double targetRate);

    // The process's resident memory in MiB; 0 when it cannot be read.
    static double footprintMB();

    const std::string& path() const { return path_; }
    const std::map<std::uint32_t, Counts>& counts() const { return counts_; }

    // The time-of-day column; the local time by default (tests fix it).
    std::function<std::string()> timeText;
    // The footprint column's source; footprintMB by default.
    std::function<double()> footprint;

private:
    void write(const std::string& line) const;

    std::string path_;
    std::map<std::uint32_t, Counts> counts_;
};

// The line for one finished window (without reading the clock or the memory).
std::string frameLogLine(const std::string& time, std::uint32_t display, const FrameLog::Counts& counts,
    double timestamp, double footprintMB);

} // namespace kelvara::app
