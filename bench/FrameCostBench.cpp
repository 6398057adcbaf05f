// What a frame costs on the end-to-end tests' virtual desktop (Xvfb 1440x900, openbox, xcompmgr, two
// xterms): the CPU of the program, the X server and the compositor while (a) a bare overlay clears and
// swaps at 60 frames a second, (b) Kelvara lets plain snow fall at the rate it picks, drawn as it
// chooses, (c) the same with OpenGL alone (KELVARA_DRAWING=gl), (d) on the CPU alone
// (KELVARA_DRAWING=cpu) and (e) at 60 frames a second, (f) the aurora and (g) fireworks (the first
// finale comes 22 to 32 s after the start: measure 40 s to see it), then Kelvara (h) with the weather
// off, (i) paused by the screen saver and (j) with the screen locked. Each case also gives the aurora
// window's frame rate, the snow window's slowest second and the program's resident memory at its end.
// Each run starts a fresh desktop; FRAME_COST_QUICK=1 measures (a) to (c) alone, FRAME_COST_ONLY a
// list of cases (snow, snowgl, snowcpu, snow60, aurora, fireworks, off, paused) beside (a). The targets: per
// frame at most 0.7 of the bare overlay's; per second at Kelvara's rate at most 0.3 of the bare overlay's at
// 60; off, paused and locked no frames and under 0.5 % of a core. Run by hand: frame_cost_bench [runs]
// [seconds]. The environment passes on to the programs measured.
#include "Kelvara/Gpu/SwapTally.hpp"
#include "bench/ProcessCpu.hpp"
#include "tests/Platform/DesktopSession.hpp"
#include "tests/Platform/X11/FakeSessionServices.hpp"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kelvara::testing::DesktopSession;
using Clock = std::chrono::steady_clock;
using kelvara::bench::cpuSeconds;

// A process's resident memory in MiB (VmRSS), 0 when it is gone.
double residentMiB(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The swap counts a program keeps in a mapped file (see SwapTally): every swap, then the aurora's.
class Tally {
public:
    explicit Tally(const fs::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0 && ::ftruncate(fd, bytes) == 0) {
            void* memory = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED)
                values_ = static_cast<const std::atomic<std::uint64_t>*>(memory);
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~Tally()
    {
        if (values_ != nullptr)
            ::munmap(const_cast<std::atomic<std::uint64_t>*>(values_), bytes);
    }
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    std::uint64_t read(std::size_t which = kelvara::app::swapTallyAll) const
    {
        return values_ != nullptr ? values_[which].load(std::memory_order_relaxed) : 0;
    }

private:
    static constexpr std::size_t bytes = sizeof(std::uint64_t) * kelvara::app::swapTallyCount;
    const std::atomic<std::uint64_t>* values_ = nullptr;
};

struct Figures {
    double program = 0; // % of a core
    double server = 0;
    double compositor = 0;
    double fps = 0; // every window's swaps
    double auroraFps = 0; // the aurora window's alone
    double slowestFps = 0; // the snow window's slowest second
    double residentMiB = 0; // the program's, at the end of the run
    double total() const { return program + server + compositor; }
    double perFrame() const { return fps > 0 ? total() / fps : 0; }
};

struct Sample {
    Clock::time_point when;
    double program, server, compositor;
    std::uint64_t swaps;
    std::uint64_t auroraSwaps;
};

Sample sample(const DesktopSession& desktop, pid_t program, const Tally& tally)
{
    return { Clock::now(), cpuSeconds(program), cpuSeconds(desktop.serverPid()),
        cpuSeconds(desktop.compositorPid()), tally.read(), tally.read(kelvara::app::swapTallyAurora) };
}

bool waitUntil(const auto& condition, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts the program, waits until it has settled (its first swap when it draws, then a second with
// less than 2 % of a core), measures for `seconds` and stops it. `quieten`, when given, runs after
// the first swap and should stop the drawing (a pause, a lock).
Figures measure(DesktopSession& desktop, const std::vector<std::string>& argv, const fs::path& tallyPath,
    bool draws, double seconds, const std::function<void()>& quieten = {})
{
    Tally tally(tallyPath);
    const pid_t pid = desktop.spawn(argv);
    if (pid == 0 || (draws && !waitUntil([&] { return tally.read() > 0; }, 60))) {
        std::fprintf(stderr, "%s did not start drawing\n", argv.back().c_str());
        desktop.end(pid);
        return {};
    }
    if (quieten) {
        // Past the start, with its first look at the session.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        quieten();
        draws = false;
    }
    waitUntil(
        [&] {
            const double before = cpuSeconds(pid);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return cpuSeconds(pid) - before < (draws ? 1.0 : 0.02);
        },
        30);
    const Sample first = sample(desktop, pid, tally);
    // The snow window's swaps every quarter second, for its slowest second (a fireworks finale).
    constexpr auto step = std::chrono::milliseconds(250);
    constexpr std::size_t perSecond = 4;
    std::vector<std::uint64_t> snowSwaps { tally.read() - tally.read(kelvara::app::swapTallyAurora) };
    for (auto next = first.when + step; next < first.when + std::chrono::duration<double>(seconds);
         next += step) {
        std::this_thread::sleep_until(next);
        snowSwaps.push_back(tally.read() - tally.read(kelvara::app::swapTallyAurora));
    }
    double slowest = 0;
    for (std::size_t i = perSecond; i < snowSwaps.size(); ++i) {
        const auto inSecond = static_cast<double>(snowSwaps[i] - snowSwaps[i - perSecond]);
        slowest = i == perSecond ? inSecond : std::min(slowest, inSecond);
    }
    const Sample last = sample(desktop, pid, tally);
    const double resident = residentMiB(pid);
    desktop.end(pid);
    const double wall = std::chrono::duration<double>(last.when - first.when).count();
    const auto share = [wall](double a, double b) { return 100 * (b - a) / wall; };
    return { share(first.program, last.program), share(first.server, last.server),
        share(first.compositor, last.compositor), static_cast<double>(last.swaps - first.swaps) / wall,
        static_cast<double>(last.auroraSwaps - first.auroraSwaps) / wall, slowest, resident };
}

void print(const char* name, const Figures& f)
{
    std::printf("  %-14s %8.2f %8.2f %10.2f %8.2f %7.1f %7.1f %7.1f %9.3f %8.1f\n", name, f.program, f.server,
        f.compositor, f.total(), f.fps, f.auroraFps, f.slowestFps, f.perFrame(), f.residentMiB);
}

// One weather, or none; a rate of 0 lets Kelvara pick its own.
void writeSettings(const fs::path& home, bool on, int fps, const std::string& effect)
{
    fs::create_directories(home / "config/Kelvara");
    std::ofstream settings(home / "config/Kelvara/Kelvara.conf");
    // A returning user: the welcome was done on an earlier run, so start-up goes to the weather.
    settings << "[General]\nisOn=" << (on ? "true" : "false") << "\neffect=" << effect
             << "\nhasOnboarded=true\n";
    if (fps > 0)
        settings << "debug.fps=" << fps << "\n";
}

double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    // For the stand-in screen saver and logind on each run's private bus.
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path bare = here / "bare_overlay";
    const fs::path kelvara = here.parent_path() / "Kelvara/kelvara";
    if (!fs::exists(bare) || !fs::exists(kelvara)) {
        std::fprintf(stderr, "build bare_overlay and kelvara first\n");
        return 2;
    }
    char scratchName[] = "/tmp/kelvara-frame-cost-XXXXXX";
    const fs::path scratch = ::mkdtemp(scratchName);

    std::printf("CPU in %% of a core over %.0f s; per frame = total / fps\n", seconds);
    for (int run = 1; run <= runs; ++run) {
        std::string whyNot;
        auto desktop = DesktopSession::start(whyNot);
        if (!desktop) {
            std::fprintf(stderr, "no virtual desktop: %s\n", whyNot.c_str());
            return 1;
        }
        desktop->spawn({ "xterm", "-geometry", "70x18+120+260" });
        desktop->spawn({ "xterm", "-geometry", "50x12+760+420" });
        desktop->waitFor("sh -c 'test $(xdotool search --class xterm | wc -l) -ge 2'", 30);

        const fs::path home = scratch / std::to_string(run);
        fs::create_directories(home / "data");
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        const fs::path bus = home / "bus";
        const pid_t busDaemon = desktop->spawn(
            { "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus.string() });
        waitUntil([&] { return fs::exists(bus); }, 30);
        // drawing: the KELVARA_DRAWING to force, or empty for Kelvara's own choice.
        const auto kelvaraArgv = [&](const fs::path& tally, const std::string& drawing) {
            std::vector<std::string> command { "env", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string(),
                "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus.string(),
                "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "data").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string(), "KELVARA_SWAP_TALLY=" + tally.string() };
            if (!drawing.empty())
                command.push_back("KELVARA_DRAWING=" + drawing);
            command.push_back(kelvara.string());
            return command;
        };

        const fs::path bareTally = home / "bare.tally";
        const Figures reference = measure(*desktop,
            { "env", "KELVARA_SWAP_TALLY=" + bareTally.string(), bare.string() }, bareTally, true, seconds);
        // Kelvara at the rate it picks, and at 60 frames a second as a debug rate forces it to.
        const auto kelvaraRun
            = [&](const char* name, bool on, int fps, const std::function<void()>& quieten = {},
                  const std::string& drawing = {}, const std::string& effect = "snow") {
                  writeSettings(home, on, fps, effect);
                  const fs::path tally = home / (std::string(name) + ".tally");
                  return measure(*desktop, kelvaraArgv(tally, drawing), tally, on, seconds, quieten);
              };
        const double load = loadAverage();
        // FRAME_COST_ONLY, a list such as "aurora,fireworks", measures those cases alone.
        const bool quick = std::getenv("FRAME_COST_QUICK") != nullptr;
        const std::string only
            = std::getenv("FRAME_COST_ONLY") != nullptr ? std::getenv("FRAME_COST_ONLY") : "";
        const auto wanted = [&](const std::string& name, bool inQuick) {
            if (!only.empty())
                return ("," + only + ",").find("," + name + ",") != std::string::npos;
            return inQuick || !quick;
        };
        const auto runIf = [&](const char* name, bool inQuick, const std::string& drawing,
                               const std::string& effect, int fps = 0) {
            return wanted(name, inQuick) ? kelvaraRun(name, true, fps, {}, drawing, effect) : Figures {};
        };
        const Figures snow = runIf("snow", true, {}, "snow");
        const Figures snowGl = runIf("snowgl", true, "gl", "snow");
        const Figures snowCpu = runIf("snowcpu", false, "cpu", "snow");
        const Figures snow60 = runIf("snow60", false, {}, "snow", 60);
        const Figures aurora = runIf("aurora", false, {}, "aurora");
        const Figures fireworks = runIf("fireworks", false, {}, "fireworks");
        const Figures off = wanted("off", false) ? kelvaraRun("off", false, 0) : Figures {};
        // The screen saver and logind's session, as stand-ins on the run's bus.
        const QString address = QStringLiteral("unix:path=") + QString::fromStdString(bus.string());
        Figures paused;
        Figures locked;
        if (wanted("paused", false)) {
            kelvara::testing::FakeSessionServices session(address);
            session.setSessionProperty(QStringLiteral("Active"), true);
            session.setSessionProperty(QStringLiteral("LockedHint"), false);
            paused = kelvaraRun("paused", true, 0, [&] { session.announceScreenSaver(true); });
            session.setScreenSaverActive(false);
            locked = kelvaraRun("locked", true, 0,
                [&] { session.changeSessionProperty(QStringLiteral("LockedHint"), true); });
        }
        desktop->end(busDaemon);

        std::printf("run %d (load %.1f)     program   server compositor    total     fps  aurora slowest  "
                    "per frame   RSS MiB\n",
            run, load);
        print("bare overlay", reference);
        print("snow", snow);
        print("snow, OpenGL", snowGl);
        print("snow, CPU", snowCpu);
        print("snow at 60", snow60);
        print("aurora", aurora);
        print("fireworks", fireworks);
        print("weather off", off);
        print("paused", paused);
        print("locked", locked);
        std::printf("  against the bare overlay    per frame  per second\n");
        for (const auto& [name, figures] : { std::pair { "snow", snow }, std::pair { "snow, OpenGL", snowGl },
                 std::pair { "snow, CPU", snowCpu }, std::pair { "snow at 60", snow60 },
                 std::pair { "aurora", aurora }, std::pair { "fireworks", fireworks } }) {
            if (reference.fps > 0 && figures.fps > 0)
                std::printf("  %-26s %10.2f %11.2f\n", name, figures.perFrame() / reference.perFrame(),
                    figures.total() / reference.total());
        }
        const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
        for (const auto& [name, figures] : { std::pair { "snow", snow } }) {
            if (reference.fps <= 0 || figures.fps <= 0)
                continue;
            std::printf("  target: %s per frame <= 0.7 x bare per frame: %.2f, %s\n", name,
                figures.perFrame() / reference.perFrame(),
                verdict(figures.perFrame() <= 0.7 * reference.perFrame()));
            std::printf("  target: %s per second <= 0.3 x bare per second at 60: %.2f, %s\n", name,
                figures.total() / reference.total(), verdict(figures.total() <= 0.3 * reference.total()));
        }
        for (const auto& [name, figures] : { std::pair { "weather off", off }, std::pair { "paused", paused },
                 std::pair { "locked", locked } })
            std::printf("  target: %s no frames and < 0.5 %% of a core: %.1f fps, %.2f %%, %s\n", name,
                figures.fps, figures.total(), verdict(figures.fps == 0 && figures.total() < 0.5));
        std::fflush(stdout);
    }
    fs::remove_all(scratch);
    return 0;
}
