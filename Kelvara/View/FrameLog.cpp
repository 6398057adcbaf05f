/*
 * Adds up frame timings per display and appends one comma-separated line to a log file whenever a
 * window has run its length. The constructor makes the file and its header if none exists;
 * record() keeps the sums and, at a window's end, passes them through frameLogLine() to write().
 * The file is opened anew for each line, and a failure to open or write it just loses that text
 * without a report.
 */
#include "Kelvara/View/FrameLog.hpp"

#include "Kelvara/View/ViewDefaults.hpp"
#include "Platform/Defaults.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::app {

namespace {

// Numbers in the file are written without the user's locale: a decimal comma would split columns.
void appendFixed(std::string& out, double value, int decimals)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    // A value too long for the buffer is written as 0, so the column is still filled.
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
    else
        out += "0";
}

std::string localTimeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return {};
    char buffer[64];
    // The locale's own time-of-day style.
    const std::size_t length = std::strftime(buffer, sizeof(buffer), "%X", &local);
    return std::string(buffer, length);
}

// Opens the log for writing without following a symbolic link and without blocking on anything that
// is not a regular file; -1 when it cannot.
int openLog(const std::string& path, int extraFlags)
{
    // O_NONBLOCK makes opening a pipe without a reader fail instead of hanging the caller; the
    // fstat() below turns away what opens but is no regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags, 0600);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so the loop goes on from the first byte not yet
        // written.
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

FrameLog::FrameLog(std::string path)
    : timeText(localTimeOfDay)
    , footprint(footprintMB)
    , path_(std::move(path))
{
    // Only a file made here gets the header; an existing one is appended to as it is.
    const int fd = openLog(path_, O_CREAT | O_EXCL);
    if (fd < 0)
        return;
    writeAll(fd, header);
    ::close(fd);
}

FrameLog* FrameLog::shared(const platform::Defaults& defaults)
{
    // Made once, on the first call: the defaults passed then decide the path for good, and without
    // a path the result stays null.
    static const std::unique_ptr<FrameLog> log = [&defaults]() -> std::unique_ptr<FrameLog> {
        const ViewDefaults& values = ViewDefaults::shared(defaults);
        if (!values.frameLogPath)
            return nullptr;
        return std::make_unique<FrameLog>(*values.frameLogPath);
    }();
    return log.get();
}

void FrameLog::record(
    std::uint32_t display, bool drawn, double timestamp, double dt, double drawTime, double targetRate)
{
    auto [entry, made] = counts_.try_emplace(display);
    Counts& counts = entry->second;
    // The first frame of a display starts its window; so does a start time of 0, which counts as
    // not started.
    if (made || counts.start == 0)
        counts = Counts { timestamp, 0, 0, 0, 0, 0 };
    counts.frames += 1;
    if (!drawn)
        counts.skipped += 1;
    // Late means more than one and a half frame intervals: at a target rate of 60, over 25 ms.
    if (dt > 1.5 / targetRate)
        counts.late += 1;
    counts.drawSum += drawTime;
    counts.drawMax = std::max(counts.drawMax, drawTime);
    // The frame that ends a window is counted in it, and its timestamp starts the next one, so no
    // time falls between them.
    if (timestamp - counts.start >= windowSeconds) {
        write(frameLogLine(
            timeText ? timeText() : std::string(), display, counts, timestamp, footprint ? footprint() : 0));
        counts = Counts { timestamp, 0, 0, 0, 0, 0 };
    }
}

void FrameLog::write(const std::string& line) const
{
    // Without O_CREAT: a log deleted while running is not made again.
    const int fd = openLog(path_, O_APPEND);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

double FrameLog::footprintMB()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[128];
    const ssize_t length = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    // Second field: resident pages.
    const char* end = buffer + length;
    // The first field is skipped up to the space; from_chars then stops by itself at the end of
    // the second number.
    const char* p = std::find(static_cast<const char*>(buffer), end, ' ');
    if (p == end)
        return 0;
    long long pages = 0;
    if (std::from_chars(p + 1, end, pages).ec != std::errc())
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return 0;
    // Pages to megabytes: 25600 pages of 4096 bytes give 100.
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 1048576.0;
}

std::string frameLogLine(const std::string& time, std::uint32_t display, const FrameLog::Counts& counts,
    double timestamp, double footprintMB)
{
    const double span = timestamp - counts.start;
    // Skipped frames do not count as shown: 600 frames with 60 skipped over 10 seconds give 54.0.
    // An empty span gives 0 instead of a division by zero.
    const double fps = span > 0 ? (counts.frames - counts.skipped) / span : 0;
    std::string line = time;
    line += ',';
    line += std::to_string(display);
    line += ',';
    appendFixed(line, fps, 1);
    line += ',';
    line += std::to_string(counts.skipped);
    line += ',';
    line += std::to_string(counts.late);
    line += ',';
    // Seconds become milliseconds, averaged over all frames including skipped ones: 1.2 seconds
    // over 600 frames give 2.00.
    appendFixed(line, counts.drawSum * 1000 / std::max(counts.frames, 1), 2);
    line += ',';
    appendFixed(line, counts.drawMax * 1000, 2);
    line += ',';
    appendFixed(line, footprintMB, 1);
    line += '\n';
    return line;
}

} // namespace kelvara::app
