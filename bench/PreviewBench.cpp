// One preview frame at the banner's 660 × 190 for each effect (background blit plus sketch, on the
// raster painter), and the Snow Play stage with every companion on. CPU time per frame.

#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/PaintedScene.hpp"
#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "Kelvara/Previews/SnowPlayStage.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kelvara;
using namespace kelvara::app;

namespace {

const QSize bannerSize(660, 190);

// Each iteration draws one frame a thirtieth of a second after the last.
void previewFrame(benchmark::State& state, WeatherEffect effect)
{
    QImage target(bannerSize, QImage::Format_ARGB32_Premultiplied);
    const QImage background
        = paintedScene(effect, PreviewBackgrounds::maxPixels, PreviewBackgrounds::sceneHeight);
    CoverCache cover;
    SpriteCache sprites;
    SketchSettings settings;
    settings.showsWindow = effect == WeatherEffect::snow;
    double t = 1000;
    for (auto _ : state) {
        QPainter painter(&target);
        paintPreviewFrame(
            painter, QRectF(QPointF(), bannerSize), effect, settings, t, background, cover, &sprites);
        t += 1.0 / 30;
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_PreviewFrame(benchmark::State& state)
{
    previewFrame(state, allWeatherEffects[static_cast<std::size_t>(state.range(0))]);
    state.SetLabel(std::string(rawValue(allWeatherEffects[static_cast<std::size_t>(state.range(0))])));
}
BENCHMARK(BM_PreviewFrame)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The stage with Santa, the bells, three snowmen, the tree and the fox, over its live snow.
void BM_SnowPlayStageFrame(benchmark::State& state)
{
    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    Settings settings(defaults, motion);
    settings.setSnowmenBuilt(3);
    PreviewBackgrounds store([](const QString&) { return std::nullopt; },
        [](WeatherEffect, const std::optional<QString>&) { return QImage(); });
    SnowPlayStage stage(settings, nullptr, &store);
    stage.setSeasonSource([] { return true; });
    stage.resize(bannerSize.width(), 230);
    stage.settle();
    QImage target(stage.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        stage.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SnowPlayStageFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
