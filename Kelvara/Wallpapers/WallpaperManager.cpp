/*
 * Puts pictures on screens, remembers what the user had there before and puts it back on request.
 * apply() and restore() do the desktop work around two records kept in defaults_: the chosen
 * wallpaper, and the user's own pictures by screen key. The small setters hold the state the
 * interface sees and signal only when a value differs. apply() and restore() must run on the
 * object's thread, while storeInFolder() uses no instance state and can run on a worker.
 */
#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include "Platform/SafeFiles.hpp"

#include "Engine/Rules/WallpaperMemory.hpp"
#include "Platform/Defaults.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <set>

namespace kelvara::app {

namespace {

std::string folderPath(const QString& folder)
{
    return QDir::cleanPath(folder).toStdString();
}

void assertMainThread(const QObject* object)
{
    Q_ASSERT(QThread::currentThread() == object->thread());
    // Q_ASSERT disappears in release builds, which would leave the parameter unused.
    Q_UNUSED(object);
}

} // namespace

WallpaperManager::WallpaperManager(platform::Defaults& defaults, platform::ScreenSource& screens,
    platform::DesktopPicture& desktop, Places places, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , screens_(screens)
    , desktop_(desktop)
    , places_(std::move(places))
    , tls_(QSslConfiguration::defaultConfiguration())
{
    // Until setWeatherScreens() narrows it, every attached screen is a weather screen.
    weatherScreens_ = [this] { return screens_.screens(); };
    // Assigned directly, without a signal, as nobody can be connected yet. The condition has to
    // match the one in refreshCanRestore().
    canRestore_ = !loadSaved().empty() || (!desktop_.readsOwnPicture() && loadChosen());
}

// The timer and both watches call back into this object, so they are ended here; 0 means none was
// set up. The scheduler, screen source and notices must therefore outlive the manager.
WallpaperManager::~WallpaperManager()
{
    if (scheduler_ && followTimer_ != 0)
        scheduler_->cancel(followTimer_);
    if (screenWatch_ != 0)
        screens_.unwatch(screenWatch_);
    if (notices_ && workspaceWatch_ != 0)
        notices_->unwatch(workspaceWatch_);
}

QString WallpaperManager::defaultFolder()
{
    // Worked out once, on the first call; later changes to the environment have no effect.
    static const QString folder = [] {
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        return QDir(data).filePath(QStringLiteral("Kelvara/Wallpapers"));
    }();
    return folder;
}

void WallpaperManager::setWeatherScreens(std::function<Screens()> weatherScreens)
{
    weatherScreens_ = std::move(weatherScreens);
}

void WallpaperManager::setMonth(std::function<int()> month)
{
    month_ = std::move(month);
}

void WallpaperManager::setWorking(bool working)
{
    if (working_ == working)
        return;
    working_ = working;
    emit workingChanged(working);
}

void WallpaperManager::setCanRestore(bool canRestore)
{
    if (canRestore_ == canRestore)
        return;
    canRestore_ = canRestore;
    emit canRestoreChanged(canRestore);
}

void WallpaperManager::setNote(std::optional<QString> note)
{
    if (note_ == note)
        return;
    note_ = std::move(note);
    emit noteChanged();
}

// A note shown during work, such as the download message, stays until the work is over.
void WallpaperManager::clearNote()
{
    if (!working_)
        setNote(std::nullopt);
}

void WallpaperManager::setDownloading(std::optional<QString> id)
{
    if (downloading_ == id)
        return;
    downloading_ = std::move(id);
    emit downloadingChanged();
}

std::optional<ChosenWallpaper> WallpaperManager::loadChosen() const
{
    const std::optional<std::string> json = defaults_.stringValue(WallpaperRecords::chosenKey);
    if (!json)
        return std::nullopt;
    return WallpaperRecords::decodeChosen(*json);
}

void WallpaperManager::storeChosen(const std::optional<ChosenWallpaper>& chosen)
{
    if (!chosen)
        defaults_.removeObject(WallpaperRecords::chosenKey);
    else
        defaults_.setObject(WallpaperRecords::chosenKey, WallpaperRecords::encodeChosen(*chosen));
    // Only on such a desktop does canRestore_ depend on the chosen record; elsewhere the saved
    // pictures alone decide, and storeSaved() refreshes it.
    if (!desktop_.readsOwnPicture())
        refreshCanRestore(loadSaved());
}

SavedWallpapers WallpaperManager::loadSaved() const
{
    const std::optional<std::string> json = defaults_.stringValue(WallpaperRecords::savedKey);
    if (!json)
        return {};
    return WallpaperRecords::decodeSaved(*json);
}

// An empty map removes the key instead of storing an empty record. `saved` is passed on to the
// refresh, which spares reading it back.
void WallpaperManager::storeSaved(const SavedWallpapers& saved)
{
    if (saved.empty())
        defaults_.removeObject(WallpaperRecords::savedKey);
    else
        defaults_.setObject(WallpaperRecords::savedKey, WallpaperRecords::encodeSaved(saved));
    refreshCanRestore(saved);
}

// Where the user's own picture cannot be read, restore takes the program's off: it can while one is on.
void WallpaperManager::refreshCanRestore(const SavedWallpapers& saved)
{
    setCanRestore(!saved.empty() || (!desktop_.readsOwnPicture() && loadChosen().has_value()));
}

// Asks the screen source afresh and compares by key, since a ScreenInfo taken before a copy,
// download or painting may describe a screen that has since gone.
bool WallpaperManager::isAttached(const platform::ScreenInfo& screen) const
{
    const Screens attached = screens_.screens();
    return std::any_of(attached.begin(), attached.end(),
        [&](const platform::ScreenInfo& each) { return each.key == screen.key; });
}

// pictures[i] belongs to screens[i]; an empty picture or a detached screen is skipped and is not a
// failure. With `chosen` given, this is a new choice that replaces the record and may set a note.
// Without it, as when following screen changes, the stored choice only gains screens and no note
// is set.
void WallpaperManager::apply(
    const Pictures& pictures, const Screens& screens, const std::optional<ChosenWallpaper>& chosen)
{
    assertMainThread(this);
    const std::string folder = folderPath(places_.folder);
    SavedWallpapers saved = loadSaved();
    std::vector<std::string> setKeys;
    int failures = 0;
    const std::size_t pairs = std::min(pictures.size(), screens.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        const platform::ScreenInfo& screen = screens[i];
        const std::optional<QString>& picture = pictures[i];
        if (!picture || !isAttached(screen))
            continue;
        const std::string& key = screen.key;
        const std::optional<std::string> current = desktop_.picture(key);
        // Must come before setPicture(), after which the user's picture can no longer be read from
        // the desktop. Pictures from our own folder are not saved, or restore would bring back
        // ours. `current` is dereferenced below, so isUserPicture() has to be false for an empty
        // one.
        if (WallpaperMemory::isUserPicture(current, folder)) {
            const platform::DesktopPictureOptions options
                = desktop_.options(key).value_or(platform::DesktopPictureOptions {});
            SavedWallpaper own { *current, options.scaling, options.clipping, std::nullopt };
            if (options.fill)
                own.fill = QByteArray::fromStdString(*options.fill);
            saved[key] = std::move(own);
        }
        const platform::DesktopPictureOptions cover { platform::DesktopScaling::proportionallyUpOrDown, true,
            std::nullopt };
        if (desktop_.setPicture(key, picture->toStdString(), cover))
            setKeys.push_back(key);
        else
            ++failures;
    }
    storeSaved(saved);

    if (chosen) {
        // A choice that reached no screen is forgotten, so follow() does not keep trying it.
        // Otherwise the displays are those really set, whatever `chosen` listed.
        if (setKeys.empty())
            storeChosen(std::nullopt);
        else
            storeChosen(ChosenWallpaper { chosen->path, chosen->effect, setKeys });
        if (failures == 0) {
            // Looks at all saved pictures, including those from earlier calls, not just the ones
            // saved above.
            const bool moving = std::any_of(saved.begin(), saved.end(),
                [](const auto& entry) { return WallpaperMemory::isDefaultDesktop(entry.second.path); });
            if (moving)
                setNote(QString::fromLatin1(WallpaperNotes::movingOwn));
        } else {
            // With three screens, three refusals give setNone and one or two give setSome.
            const bool all = static_cast<std::size_t>(failures) == screens.size();
            setNote(QString::fromLatin1(all ? WallpaperNotes::setNone : WallpaperNotes::setSome));
        }
    } else if (std::optional<ChosenWallpaper> stored = loadChosen()) {
        // The set merges without duplicates: stored displays A and B with B and C just set become
        // A, B, C.
        std::set<std::string> keys(stored->displays.begin(), stored->displays.end());
        keys.insert(setKeys.begin(), setKeys.end());
        stored->displays.assign(keys.begin(), keys.end());
        storeChosen(stored);
    }
    prune();
}

// Deletes stale painted pictures. Files named after a catalogue id and a hyphen are held back from
// staleRenders(), so copied paintings stay even when not in use. Hidden and special entries are
// listed too, so it judges them as well.
void WallpaperManager::prune()
{
    const QDir folder(places_.folder);
    if (!folder.exists())
        return;
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    std::vector<std::string> others;
    for (const QString& name : entries) {
        const std::string file = name.toStdString();
        const bool catalogue = std::any_of(PaintedWallpapers::all().begin(), PaintedWallpapers::all().end(),
            [&](const PaintedWallpaper& entry) { return file.starts_with(entry.id + "-"); });
        if (!catalogue)
            others.push_back(folder.filePath(name).toStdString());
    }
    for (const std::string& stale : WallpaperMemory::staleRenders(others, 1))
        QFile::remove(QString::fromStdString(stale));
}

// Takes the program's pictures off. Where the desktop cannot tell what the user had, its pictures
// are just removed and a note says so; otherwise each screen is compared with its saved record and
// handled on its own.
void WallpaperManager::restore()
{
    assertMainThread(this);
    if (!desktop_.readsOwnPicture()) {
        // Guessing would put a wrong picture up; say so instead.
        desktop_.removePictures();
        storeChosen(std::nullopt);
        setNote(QString::fromLatin1(WallpaperNotes::restoreUnknown));
        prune();
        return;
    }
    // Forgotten first: without a chosen record, follow() and followStep() return early and cannot
    // put the wallpaper back over the restored one.
    storeChosen(std::nullopt);
    const std::string folder = folderPath(places_.folder);
    SavedWallpapers saved = loadSaved();
    bool moving = false;
    int missing = 0;
    int notShowingOurs = 0;
    // What every screen shows is read before any is set: on a desktop with one picture for all screens,
    // putting back the first would make the others look restored already.
    const Screens screens = screens_.screens();
    std::vector<std::optional<std::string>> shown;
    shown.reserve(screens.size());
    for (const platform::ScreenInfo& screen : screens)
        shown.push_back(desktop_.picture(screen.key));
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const platform::ScreenInfo& screen = screens[i];
        const auto entry = saved.find(screen.key);
        const std::optional<std::string>& current = shown[i];
        const std::optional<std::string> savedPath
            = entry == saved.end() ? std::nullopt : std::optional<std::string>(entry->second.path);
        const bool exists = savedPath && QFileInfo::exists(QString::fromStdString(*savedPath));
        switch (WallpaperMemory::restoreAction(current, savedPath, exists, folder)) {
        case WallpaperMemory::RestoreAction::nothingSaved:
            break;
        case WallpaperMemory::RestoreAction::leaveAlone:
            ++notShowingOurs;
            break;
        case WallpaperMemory::RestoreAction::openSettings:
            moving = true;
            break;
        // Only valid with a saved record, as `entry` is dereferenced. If setting fails the record
        // is kept, so another restore can try again.
        case WallpaperMemory::RestoreAction::restore: {
            const SavedWallpaper& own = entry->second;
            platform::DesktopPictureOptions options { own.scaling, own.clipping, std::nullopt };
            if (own.fill)
                options.fill = own.fill->toStdString();
            if (!desktop_.setPicture(screen.key, own.path, options))
                ++missing;
            break;
        }
        // The saved file is gone, so its record is dropped. Once no records are left, storeSaved()
        // below turns canRestore off.
        case WallpaperMemory::RestoreAction::missing:
            ++missing;
            saved.erase(entry);
            break;
        }
    }
    storeSaved(saved);
    // One note for all screens, the most pressing first: if one screen needs the settings and
    // another lost its file, only restoreMoving is shown. With nothing to report, an older note is
    // cleared.
    if (moving) {
        desktop_.openSettings();
        setNote(QString::fromLatin1(WallpaperNotes::restoreMoving));
    } else if (missing > 0) {
        setNote(QString::fromLatin1(WallpaperNotes::restoreMissing));
    } else if (notShowingOurs > 0) {
        setNote(QString::fromLatin1(WallpaperNotes::restoreNotOurs));
    } else {
        setNote(std::nullopt);
    }
    prune();
}

// Copies a picture into the folder under a name that carries its content, and returns that path,
// or nothing when the source cannot be read or the copy cannot be written.
std::optional<QString> WallpaperManager::storeInFolder(
    const QString& source, const QString& folder, const QString& name)
{
    // Six bytes of the SHA-256 give 12 hex digits, so "dawn.png" is stored in the form
    // "dawn-0123456789ab.png". Different content gets a different name instead of overwriting a
    // file a desktop may be showing. The hyphen matters to prune(), which recognises catalogue
    // files by the id followed by one.
    const auto digestOf = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(6).toHex();
    };
    const platform::FileRead read = platform::readRegularFile(source, maxStoredBytes);
    if (!read.ok())
        return std::nullopt;
    const QByteArray digest = digestOf(read.bytes);
    const QString fileName = QFileInfo(name).completeBaseName() + QLatin1Char('-')
        + QString::fromLatin1(digest) + QStringLiteral(".png");
    // The result is not needed: if the folder could not be made, the write below fails and nothing
    // is returned.
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(fileName);
    // A copy is used again only when its bytes are still those its name promises: a truncated or altered
    // copy is stored again.
    const platform::FileRead stored = platform::readRegularFile(target, maxStoredBytes);
    if (stored.ok() && digestOf(stored.bytes) == digest)
        return target;
    if (!platform::writeFileAtomically(target, read.bytes))
        return std::nullopt;
    return target;
}

} // namespace kelvara::app
