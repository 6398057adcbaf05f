/*
 * Runs the snow simulation without a window and prints the result as text. main reads an optional
 * duration, fills a scenario definition with the sample windows and Dock, starts it and steps it,
 * then reads the world for the particle counts, the table of piles, their sum and the state hash.
 * Bad arguments end the program with status 2 before anything is simulated.
 */
#include "Engine/Core/EngineInfo.hpp"
#include "support/Scenario.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kelvara;

namespace {

void printUsage()
{
    std::printf(
        "usage: kelvara-scenario [seconds]\n"
        "Steps a 1470 x 956 screen with a few windows and a Dock headless, then prints what piled up.\n");
}

void printPiles(const Simulation& world)
{
    std::printf("%-12s %8s %6s %12s %10s\n", "pile", "columns", "spans", "snow (pt)", "deepest");
    for (const auto& pile : scenario::pileReport(world)) {
        // The longest name is "window " with a ten-digit number, 17 characters and the terminator;
        // snprintf would cut anything longer.
        char name[24];
        if (pile.id == dockWindowID)
            std::snprintf(name, sizeof name, "dock");
        else if (pile.id == groundWindowID)
            std::snprintf(name, sizeof name, "ground");
        else
            std::snprintf(name, sizeof name, "window %u", pile.id);
        std::printf(
            "%-12s %8d %6d %12.1f %10.2f\n", name, pile.columns, pile.spans, pile.totalSnow, pile.deepest);
    }
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 60;
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            printUsage();
            return 0;
        }
        char* end = nullptr;
        seconds = std::strtod(argv[1], &end);
        // An unmoved end means no number was read, and a character left over rejects input such as
        // "60s". The negated comparison also catches NaN, which strtod accepts and which would
        // pass a plain seconds < 0; infinity fails the upper limit.
        if (end == argv[1] || *end != '\0' || !(seconds >= 0) || seconds > 86400) {
            std::fprintf(
                stderr, "kelvara-scenario: seconds must be a number from 0 to 86400, not \"%s\"\n", argv[1]);
            printUsage();
            return 2;
        }
    }

    std::printf(
        "Kelvara engine %s: headless scenario (the desktop application is not built yet)\n", engineVersion());
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    // The 12 seconds are fixed text here and are not read from the definition, so the two have to
    // be kept in step by hand.
    std::printf(
        "screen %.0f x %.0f pt, top inset %.0f, %zu windows and a Dock; prewarm 12 s, then %.1f s\n\n",
        def.width, def.height, def.topInset, def.windows.size(), seconds);
    run.start();
    run.run(seconds);

    const Simulation& world = run.world();
    std::printf("world time %.2f s, wind %.1f pt/s\n", world.time, world.wind);
    std::printf("falling: far %d, middle %d, close %d particles\n\n", world.layers[Depth::far].count(),
        world.layers[Depth::middle].count(), world.layers[Depth::close].count());
    printPiles(world);

    double total = 0;
    for (const auto& pile : scenario::pileReport(world))
        total += pile.totalSnow;
    std::printf("\nsnow on the piles: %.1f pt in all\n", total);
    // Padding to 16 hexadecimal digits keeps leading zeros, so hashes line up when outputs are
    // compared.
    std::printf("\nstate hash %016llx\n", static_cast<unsigned long long>(scenario::stateHash(world)));
    return 0;
}
