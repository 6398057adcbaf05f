// Painting the weather's scene for the screens: one file per pixel size, painted off the main thread
// and reused by name.

#include "Engine/Rules/WallpaperMemory.hpp"
#include "Kelvara/Wallpapers/PaintedScenes.hpp"
#include "Kelvara/Wallpapers/WallpaperArt.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <map>

namespace kelvara::app {

// A 1707 x 960 frame at scale 1.5 comes to 2560.5 x 1440 and gives 2561 x 1440.
QSize WallpaperManager::pixelSize(const platform::ScreenInfo& screen)
{
    return QSize(static_cast<int>(std::lround(screen.frame.width * screen.scale)),
        static_cast<int>(std::lround(screen.frame.height * screen.scale)));
}

void WallpaperManager::usePainted(WeatherEffect effect)
{
    if (working_)
        return;
    setNote(std::nullopt);
    if (!paintingSeed(effect)) {
        // A click never silently does nothing.
        setNote(QString::fromLatin1(WallpaperNotes::noScene));
        return;
    }
    const Screens screens = weatherScreens_();
    // The lambda keeps its own copy of the screens, because pictures are matched to screens by
    // position and the attached screens may change while the painting runs.
    paintAndApply(effect, screens, [this, effect, screens](Pictures pictures) {
        const bool allPainted
            = std::all_of(pictures.begin(), pictures.end(), [](const auto& p) { return p.has_value(); });
        apply(pictures, screens, ChosenWallpaper { std::nullopt, std::string(rawValue(effect)), {} });
        // Set after apply, so this message is the one that stays. With no screens at all, all_of
        // is true and it is not set.
        if (!allPainted)
            setNote(QString::fromLatin1(WallpaperNotes::paintFailed));
    });
}

// Does not look at working_ itself; a caller that must not overlap other work checks it first, as
// usePainted does.
void WallpaperManager::paintAndApply(
    WeatherEffect effect, const Screens& screens, std::function<void(Pictures)> done)
{
    setWorking(true);
    std::vector<QSize> sizes;
    sizes.reserve(screens.size());
    for (const platform::ScreenInfo& screen : screens)
        sizes.push_back(pixelSize(screen));
    auto* watcher = new QFutureWatcher<Pictures>(this);
    connect(watcher, &QFutureWatcher<Pictures>::finished, this, [this, watcher, done = std::move(done)] {
        watcher->deleteLater();
        // `done` runs before the working flag drops, so a click that arrives while the pictures
        // are being set is still turned away.
        done(watcher->result());
        setWorking(false);
    });
    // QtConcurrent copies the arguments, and paint is static, so the worker thread touches no
    // member of the manager.
    watcher->setFuture(QtConcurrent::run(&WallpaperManager::paint, places_.folder, sizes, effect));
}

WallpaperManager::Pictures WallpaperManager::paint(
    const QString& folder, const std::vector<QSize>& sizes, WeatherEffect effect)
{
    QDir().mkpath(folder);
    // Screens of equal size share one file within a run. Only successes are entered, so a size
    // that failed is tried again for the next screen that has it.
    std::map<QString, QString> painted;
    Pictures results;
    results.reserve(sizes.size());
    for (const QSize& size : sizes) {
        const QString name = QString::fromStdString(
            WallpaperMemory::renderFileName(rawValue(effect), size.width(), size.height(), 1));
        if (const auto known = painted.find(name); known != painted.end()) {
            results.emplace_back(known->second);
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path) && WallpaperArt::decodes(path)) {
            painted.emplace(name, path);
            results.emplace_back(path);
            continue;
        }
        const QImage image = renderPainting(effect, size.width(), size.height());
        if (image.isNull() || !WallpaperArt::write(image, path)) {
            // An empty slot keeps the results in step with `sizes`; skipping it would give later
            // screens their neighbour's picture.
            results.emplace_back(std::nullopt);
            continue;
        }
        painted.emplace(name, path);
        results.emplace_back(path);
    }
    return results;
}

} // namespace kelvara::app
