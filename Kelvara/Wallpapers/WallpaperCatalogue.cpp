// Setting catalogue paintings: the bundled ones are copied into the wallpaper folder first (so the
// manager knows them as its own), the download ones are fetched once, verified and kept there.

#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "Kelvara/Wallpapers/WallpaperDownload.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvara::app {

namespace {

// Only the id is filled in, so the name follows the same rule as the catalogue's own entries. It
// holds as long as fileName() needs nothing but the id.
QString pictureName(const std::string& id)
{
    return QString::fromStdString(PaintedWallpaper { id, {}, {}, {}, false, {}, {} }.fileName());
}

} // namespace

// An empty resource folder has to be refused here: QDir("") means the working directory, and a
// picture lying there would pass as bundled.
std::optional<QString> WallpaperManager::wallpaperResource(const QString& fileName) const
{
    if (places_.resources.isEmpty() || fileName.isEmpty())
        return std::nullopt;
    const QString path = QDir(places_.resources).filePath(QStringLiteral("wallpapers/") + fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// A bundled picture wins over a downloaded one. For a download only the file's existence is
// tested, not its digest; WallpaperDownload::fetch() checks the bytes before the file is used.
std::optional<QString> WallpaperManager::localFile(const PaintedWallpaper& entry) const
{
    if (auto bundled = wallpaperResource(QString::fromStdString(entry.fileName())))
        return bundled;
    if (const std::optional<std::string> name = entry.downloadFileName()) {
        const QString path = QDir(places_.folder).filePath(QString::fromStdString(*name));
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

bool WallpaperManager::needsDownload(const PaintedWallpaper& entry) const
{
    return entry.sha256.has_value() && !localFile(entry);
}

// An entry that is neither bundled nor has an address to fetch from is left out, since choosing it
// could only end in a note.
std::vector<PaintedWallpaper> WallpaperManager::catalogue() const
{
    std::vector<PaintedWallpaper> entries;
    for (const PaintedWallpaper& entry : PaintedWallpapers::all()) {
        if (isBundled(QString::fromStdString(entry.fileName())) || entry.downloadURL())
            entries.push_back(entry);
    }
    return entries;
}

// Null when there is no thumbnail or it does not decode, so callers have to test isNull().
QImage WallpaperManager::paintingThumbnail(const QString& name) const
{
    const std::optional<QString> file = wallpaperResource(name + QStringLiteral("-thumb.jpg"));
    if (!file)
        return {};
    return QImageReader(*file).read();
}

// Ignored while other work runs. A bundled picture is copied on a worker thread and applied back
// on this one; without a bundled file the entry is downloaded if it has a digest, else a note says
// it is missing.
void WallpaperManager::useCatalogue(const PaintedWallpaper& entry, bool inDecember)
{
    if (working_)
        return;
    const int month = month_ ? month_() : QDate::currentDate().month();
    std::string name = entry.id;
    // The December picture must itself be bundled, because download() fetches the entry and knows
    // nothing of its variant. With month 12 and no bundled variant, the ordinary picture is used.
    if (month == 12 && inDecember && entry.decemberID && isBundled(pictureName(*entry.decemberID)))
        name = *entry.decemberID;
    const QString fileName = pictureName(name);
    const std::optional<QString> source = wallpaperResource(fileName);
    if (!source) {
        if (entry.sha256)
            download(entry);
        else
            setNote(QString::fromLatin1(WallpaperNotes::catalogueMissing));
        return;
    }
    setWorking(true);
    setNote(std::nullopt);
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::optional<QString> stored = watcher->result();
        // Asked for after the copy, so screens that came or went meanwhile are counted correctly.
        const Screens screens = weatherScreens_();
        // The same path for each screen. After a failed copy these are all empty and `chosen`
        // stays unset, so apply() changes no screen and keeps the earlier choice.
        const Pictures pictures(screens.size(), stored);
        std::optional<ChosenWallpaper> chosen;
        if (stored)
            chosen = ChosenWallpaper { stored->toStdString(), std::nullopt, {} };
        apply(pictures, screens, chosen);
        if (!stored)
            setNote(QString::fromLatin1(WallpaperNotes::copyFailed));
        // Last, because followStep() does nothing while working_ is set, and listeners then find
        // the note and the choice settled.
        setWorking(false);
    });
    // Started after the connection is made, so finished cannot be missed. The worker gets its own
    // copies of the strings and no pointer to the manager.
    watcher->setFuture(
        QtConcurrent::run(&WallpaperManager::storeInFolder, *source, places_.folder, fileName));
}

void WallpaperManager::download(const PaintedWallpaper& entry)
{
    setWorking(true);
    setDownloading(QString::fromStdString(entry.id));
    // Taken before the fetch, which may create the file. A copy already there gets no download
    // note, yet still passes through WallpaperDownload to be verified.
    const bool fresh = !localFile(entry);
    const QString title = QString::fromStdString(entry.name);
    if (fresh)
        setNote(QStringLiteral("Downloading %1 (about %2 MB). It stays on your computer after this.")
                    .arg(title)
                    .arg(entry.megabytes()));
    else
        setNote(std::nullopt);
    auto* fetch = new WallpaperDownload(tls_, this);
    connect(fetch, &WallpaperDownload::finished, this,
        [this, fetch, fresh, title](
            std::optional<QString> file, std::optional<WallpaperDownload::Failure> failure) {
            fetch->deleteLater();
            setDownloading(std::nullopt);
            if (fresh) {
                ++downloads_;
                emit downloadsChanged(downloads_);
                PreviewBackgrounds::shared().filesChanged();
            }
            if (!file) {
                setNote(
                    WallpaperDownload::message(failure.value_or(WallpaperDownload::Failure::badFile), title));
            } else {
                setNote(std::nullopt);
                const Screens screens = weatherScreens_();
                apply(Pictures(screens.size(), file), screens,
                    ChosenWallpaper { file->toStdString(), std::nullopt, {} });
            }
            setWorking(false);
        });
    fetch->fetch(entry, places_.folder);
}

} // namespace kelvara::app
