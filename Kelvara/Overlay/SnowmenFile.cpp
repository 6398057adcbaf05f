#include "Kelvara/Overlay/SnowmenFile.hpp"

#include "Platform/SafeFiles.hpp"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logSnowPlay, "kelvara.snow-play")

using platform::FileRead;

// A link to a regular file (a dotfiles set-up) is read through; a link to anything else is set aside like
// any other thing that is not a file.
FileRead readSnowmen(const QString& path)
{
    return platform::readRegularFile(
        platform::followedFile(path), qint64(SnowPlayFile::maxBytes), platform::Links::refuse);
}

// The bytes of a save that failed, and where they go; shared with whichever thread makes the last resort.
struct UnsavedPlay {
    std::mutex lock;
    std::optional<std::pair<QString, std::string>> play;
};

UnsavedPlay& unsavedPlay()
{
    static UnsavedPlay slot;
    return slot;
}

void keepUnsaved(std::optional<std::pair<QString, std::string>> play)
{
    UnsavedPlay& slot = unsavedPlay();
    const std::lock_guard held(slot.lock);
    slot.play = std::move(play);
}

bool isFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

SnowmenFile::SnowmenFile(std::optional<QString> folder)
    : folder_(std::move(folder))
{
}

std::optional<QString> SnowmenFile::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return QDir(data).filePath(QStringLiteral("Kelvara"));
}

std::optional<QString> SnowmenFile::path() const
{
    if (!folder_)
        return std::nullopt;
    return QDir(*folder_).filePath(QString::fromLatin1(fileName));
}

SnowPlayFile::ReadResult SnowmenFile::read()
{
    const std::optional<QString> file = path();
    if (!file)
        return {};
    const FileRead bytes = readSnowmen(*file);
    SnowPlayFile::ReadResult result;
    if (bytes.ok())
        result = SnowPlayFile::read(bytes.bytes.toStdString());
    else if (bytes.kind != FileRead::Kind::absent)
        result.kind = SnowPlayFile::ReadResult::Kind::unreadable;

    if (result.needsBackup()) {
        qCWarning(logSnowPlay).nospace() << "snowmen.json is damaged or newer (" << result.skipped
                                         << " items skipped); setting it aside before it is rewritten";
        asideOwed_ = true;
        moveAside();
        return result;
    }
    asideOwed_ = false;
    if (bytes.ok())
        lastSaved_ = bytes.bytes.toStdString();
    else
        lastSaved_.reset();
    return result;
}

// The oldest copies go once more than five are kept. Names sort by date without their ".json" (the undated
// copy of older versions first); folders set aside are never removed.
void SnowmenFile::pruneAsideCopies() const
{
    const QDir folder(*folder_);
    QStringList names = folder.entryList({ QString::fromLatin1(asidePrefix) + QStringLiteral("*.json") },
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [&folder](const QString& name) { return isFolder(folder.filePath(name)); }),
        names.end());
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.chopped(5) < b.chopped(5); });
    for (qsizetype i = 0; i + keptAsideCopies < names.size(); ++i)
        std::remove(QFile::encodeName(folder.filePath(names[i])).constData());
}

// A regular file that can be read is copied, so the damaged file stays in place until the next save
// replaces it; anything else (a link, a FIFO, a folder, a file too large or not readable) is renamed aside
// whole, so that the next save can write a real file in its place.
bool SnowmenFile::moveAside()
{
    const std::optional<QString> from = path();
    if (!from)
        return false;
    const QString to = platform::datedAsidePath(*from, QStringLiteral("unreadable"));
    const platform::NodeKind kind = platform::nodeKind(platform::followedFile(*from));
    const FileRead bytes = readSnowmen(*from);
    if (bytes.kind == FileRead::Kind::absent) {
        asideOwed_ = false;
        return true;
    }
    if (bytes.ok()) {
        const platform::FileWrite copied = platform::writeFileAtomically(to, bytes.bytes, 0600);
        if (!copied) {
            qCWarning(logSnowPlay) << "cannot copy snowmen.json aside:" << copied.message();
            return false;
        }
    } else if (std::rename(QFile::encodeName(*from).constData(), QFile::encodeName(to).constData()) != 0) {
        qCWarning(logSnowPlay) << "cannot move snowmen.json aside:" << strerror(errno);
        return false;
    }
    asideOwed_ = false;
    setAside_ = to;
    setAsideKind_ = kind;
    setAsideWhileRunning_ = false;
    pruneAsideCopies();
    return true;
}

// Something other than a file put at the name while the program runs (a folder, a FIFO, a link to one): it
// is renamed aside whole, as at start, so that the save can write a file in its place.
void SnowmenFile::clearOddNode(const QString& file)
{
    const std::optional<platform::OddNode> odd
        = platform::moveOddNodeAside(file, QStringLiteral("unreadable"));
    if (!odd || !odd->movedTo)
        return;
    qCWarning(logSnowPlay) << "snowmen.json was" << platform::describeNode(odd->kind) << "; moved aside to"
                           << *odd->movedTo;
    setAside_ = odd->movedTo;
    setAsideKind_ = odd->kind;
    setAsideWhileRunning_ = true;
    lastSaved_.reset();
    pruneAsideCopies();
}

bool SnowmenFile::holdsLastSaved() const
{
    const std::optional<QString> file = path();
    if (!file || !lastSaved_)
        return false;
    const FileRead bytes = readSnowmen(*file);
    return bytes.ok() && bytes.bytes.toStdString() == *lastSaved_;
}

SnowmenFile::WriteResult SnowmenFile::write(const SnowPlayFile& file)
{
    const std::optional<QString> target = path();
    if (!target)
        return WriteResult::noFolder;
    const std::optional<std::string> data = file.encoded();
    if (!data) {
        qCWarning(logSnowPlay) << "snowmen not saved: a snowman or tree holds a value that cannot be written"
                                  " (a number that is not finite or a screen key that is not UTF-8)";
        return WriteResult::notEncodable;
    }
    if (asideOwed_ && !moveAside()) {
        qCWarning(logSnowPlay)
            << "snowmen not saved: the damaged snowmen.json is kept until it can be set aside";
        return WriteResult::keptAside;
    }
    // A link to a file is written through: the file it leads to is replaced in its own folder.
    const QString place = platform::followedFile(*target);
    clearOddNode(place);
    if (lastSaved_ && *lastSaved_ == *data && platform::nodeKind(place) == platform::NodeKind::regular)
        return WriteResult::unchanged;

    QDir().mkpath(*folder_);
    const platform::FileWrite written
        = platform::writeFileAtomically(place, QByteArrayView(data->data(), qsizetype(data->size())));
    if (!written) {
        qCWarning(logSnowPlay) << "snowmen not saved:" << written.message();
        keepUnsaved(std::pair(place, *data));
        return WriteResult::failed;
    }
    keepUnsaved(std::nullopt);
    lastSaved_ = *data;
    return WriteResult::written;
}

void SnowmenFile::writeUnsavedPlay()
{
    UnsavedPlay& slot = unsavedPlay();
    const std::lock_guard held(slot.lock);
    if (!slot.play)
        return;
    // Bytes made beforehand: the stuck main thread may hold the allocator's or the log's lock.
    static constexpr char saving[] = "kelvara: saving the snow play that the last save could not write\n";
    [[maybe_unused]] const ssize_t told = ::write(STDERR_FILENO, saving, sizeof saving - 1);
    const auto& [path, bytes] = *slot.play;
    if (platform::writeFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
        slot.play.reset();
}

} // namespace kelvara::app
