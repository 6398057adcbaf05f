// Painting each weather's scene at a common and at a 5K screen size, and writing it as the manager
// does; painting each of the catalogue's snow paintings at the 3840 × 2160 the build ships. Peak memory is
// the process's high-water mark after the run (bounded by about two pictures).

#include "Kelvara/Wallpapers/CatalogueScenes.hpp"
#include "Kelvara/Wallpapers/PaintedScenes.hpp"
#include "Kelvara/Wallpapers/WallpaperArt.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using kelvara::WeatherEffect;

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void paintAndWrite(benchmark::State& state)
{
    const auto effect = static_cast<WeatherEffect>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = width * 9 / 16;
    QTemporaryDir folder;
    for (auto _ : state) {
        QImage image = kelvara::app::renderPainting(effect, width, height);
        benchmark::DoNotOptimize(
            kelvara::app::WallpaperArt::write(std::move(image), folder.filePath(QStringLiteral("p.png"))));
    }
    state.SetLabel(std::string(kelvara::rawValue(effect)));
    state.counters["peak_MB"] = peakMegabytes();
}

void paintOnly(benchmark::State& state)
{
    const auto effect = static_cast<WeatherEffect>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(kelvara::app::renderPainting(effect, 2560, 1440));
    state.SetLabel(std::string(kelvara::rawValue(effect)));
}

void paintCatalogue(benchmark::State& state)
{
    const auto& painting = kelvara::app::cataloguePaintings().at(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kelvara::app::renderCataloguePainting(painting.id, 3840, 2160));
    state.SetLabel(painting.id.toStdString());
}

BENCHMARK(paintAndWrite)
    ->ArgsProduct({ { 1, 2, 3, 4, 5, 6, 7 }, { 2560, 5120 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(paintOnly)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(paintCatalogue)
    ->DenseRange(0, static_cast<int>(kelvara::app::cataloguePaintings().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
