// The snow cards: the whole six-second video of a square and a story card (time per video and the peak
// memory it adds: the process's high-water mark is reset before each video), then one face of each
// design and size with the built pictures (decoded once, as while a card is open).

#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/MovingCardScene.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"
#include "Kelvara/Cards/SnowCardVideoWriter.hpp"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

using namespace kelvara;
using namespace kelvara::app;

namespace {

QString resources()
{
    const QByteArray overridden = qgetenv("KELVARA_RESOURCES");
    return overridden.isEmpty() ? QStringLiteral(KELVARA_BUILD_RESOURCES)
                                : QString::fromLocal8Bit(overridden);
}

CardPictures& pictures()
{
    static CardPictures shared(resources());
    return shared;
}

SnowCardFace face(SnowCardDesign design, SnowCardSize size)
{
    return SnowCardFace { design, size,
        SnowCardText::compose(
            "Grandma Rose", "Wishing you a cozy, snowy Christmas and a happy new year!", "Ana"),
        true, QStringLiteral("w4-cabin"), false };
}

void cardFace(benchmark::State& state, SnowCardDesign design, SnowCardSize size)
{
    const SnowCardFace card = face(design, size);
    renderFace(card, pictures()); // pictures decoded before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(renderFace(card, pictures()).constBits());
}

// A memory figure of this process in kB ("VmHWM:" the peak, "VmRSS:" now); -1 when unknown.
long statusKilobytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == name && status >> value)
            return value;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void wholeVideo(benchmark::State& state, SnowCardDesign design, SnowCardSize size, const char* wallpaper)
{
    QTemporaryDir folder;
    SnowCardModel model(QStringLiteral("Ana"), QString::fromLatin1(wallpaper), true, false);
    model.setDesign(design);
    model.setSize(size);
    model.setKind(SnowCardKind::moving);
    CardLights lights(pictures());
    SnowCardVideoWriter::Job job { renderFace(face(design, size), pictures()),
        makeMotionScene(model, true, pictures(), lights),
        QDir(folder.path()).filePath(QStringLiteral("card.mp4")) };
    long added = 0;
    for (auto _ : state) {
        const long before = statusKilobytes("VmRSS:");
        resetPeak();
        SnowCardCancel cancel;
        const SnowCardVideoWriter::Result result = SnowCardVideoWriter::write(job, cancel, {});
        if (!result.ok()) {
            state.SkipWithError(result.detail.toUtf8().constData());
            return;
        }
        added = std::max(added, statusKilobytes("VmHWM:") - before);
    }
    const double frameMB = job.card.sizeInBytes() / 1e6;
    // Twinkling window lights cost a pass per frame: a card with them is measured beside one without.
    state.counters["lights"] = job.scene.lights.isNull() ? 0 : 1;
    state.counters["peak_added_MB"] = added / 1e3;
    state.counters["frames_of_memory"] = added / 1e3 / frameMB;
    state.counters["file_kB"] = static_cast<double>(QFile(job.path).size()) / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start: large blocks stay in the heap instead of fresh mappings. So the
    // first video's peak is what a video adds; later ones reuse the heap the first one left.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (SnowCardSize size : SnowCardSizes::allCases) {
        struct Video {
            SnowCardDesign design;
            const char* wallpaper;
        };
        // The cabin's windows are lit; the forest has none.
        for (const Video video : { Video { SnowCardDesign::windowSnow, "w4-cabin" },
                 Video { SnowCardDesign::windowSnow, "w5-forest" },
                 Video { SnowCardDesign::nightSky, "w4-cabin" } }) {
            std::string name = std::string("video/") + SnowCardDesigns::toString(video.design) + "/"
                + SnowCardSizes::toString(size);
            if (video.design == SnowCardDesign::windowSnow)
                name += std::string("/") + video.wallpaper;
            benchmark::RegisterBenchmark(name.c_str(), wholeVideo, video.design, size, video.wallpaper)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2)
                ->UseRealTime();
        }
    }
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        for (SnowCardSize size : SnowCardSizes::allCases) {
            const std::string name = std::string("face/") + SnowCardDesigns::toString(design) + "/"
                + SnowCardSizes::toString(size);
            benchmark::RegisterBenchmark(name.c_str(), cardFace, design, size)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
