/*
 * Makes, checks and empties the private folder for shared snow cards. path() prefers the runtime
 * folder and falls back to a fresh temporary one, remembered in made_. keep() records which
 * top-level entries were handed on; sweep() spares those until they expire, while clear() removes
 * the folders whole and forgets the records. Removal works on open descriptors, and a folder is
 * touched only after it passes the privacy check.
 */
#include "Kelvara/Shell/SnowCardFolder.hpp"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

const QString folderName = QStringLiteral("Kelvara Snow Cards");

bool privateDirectory(const struct stat& info)
{
    // The mask 077 covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is
    // refused.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Removes everything inside the open folder `dirFd` through descriptors, so no name is ever resolved
// through a link; names `spare` holds stay. Takes ownership of dirFd.
bool emptyFolder(int dirFd, const std::function<bool(const std::string&)>& spare = nullptr)
{
    // On success the stream owns dirFd, which stays usable for the calls below until closedir
    // closes it; on failure it has to be closed here.
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return false;
    }
    // Names are collected first, because what readdir returns for a directory that is changing is
    // unspecified.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && !(spare && spare(name)))
            names.push_back(name);
    }
    bool clean = true;
    for (const std::string& name : names) {
        struct stat info { };
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished in the meantime counts as removed; any other error means
            // something may remain.
            clean = clean && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes this fail if the directory was swapped for a link after fstatat.
            // The nested call gets no `spare`, so only top-level names can be kept.
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !emptyFolder(child)) {
                clean = false;
                continue;
            }
            // unlinkat stands before `clean` so that it still runs after an earlier failure.
            clean = ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 && clean;
        } else {
            clean = ::unlinkat(dirFd, name.c_str(), 0) == 0 && clean;
        }
    }
    ::closedir(dir);
    return clean;
}

} // namespace

SnowCardPlaces SnowCardPlaces::ofThisSession()
{
    return { qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath() };
}

bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && privateDirectory(info);
}

bool removeFolderNoFollow(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A missing folder is success, as nothing is left to remove; a link or a plain file at the
    // name gives false.
    if (fd < 0)
        return errno == ENOENT;
    // emptyFolder closes fd on every path, so it is not closed here.
    if (!emptyFolder(fd))
        return false;
    // The name may now be something else; rmdir removes only an empty folder and never follows a link.
    return ::rmdir(name.constData()) == 0 || errno == ENOENT;
}

SnowCardFolder::SnowCardFolder(SnowCardPlaces places)
    : places_(std::move(places))
{
}

QString SnowCardFolder::runtimeFolder() const
{
    if (places_.runtime.isEmpty() || !QDir::isAbsolutePath(places_.runtime))
        return {};
    return QDir(places_.runtime).filePath(folderName);
}

std::optional<QString> SnowCardFolder::path()
{
    // Once a fallback folder exists it is used before the runtime folder is tried again, so later
    // cards stay beside earlier ones.
    if (made_) {
        if (isPrivateFolder(*made_))
            return made_;
        qCWarning(logShell) << "the snow-card folder was changed by someone else; a new one is made";
        made_.reset();
    }
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty()) {
        const QByteArray name = QFile::encodeName(runtime);
        // An existing name is accepted here and judged by the check below, which refuses a link,
        // another user's folder or looser permissions.
        if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST) {
            if (isPrivateFolder(runtime))
                return runtime;
            qCWarning(logShell) << "not using" << runtime << "for snow cards: it is not a private folder";
        }
    }
    // mkdtemp overwrites the six X characters in this buffer and makes the folder with mode 0700,
    // so the buffer afterwards holds the real name.
    QByteArray pattern
        = QFile::encodeName(QDir(places_.temporary).filePath(folderName + QStringLiteral("-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qCWarning(logShell) << "no private folder for snow cards:" << strerror(errno);
        return std::nullopt;
    }
    made_ = QFile::decodeName(pattern);
    return made_;
}

void SnowCardFolder::clear()
{
    for (const QString& folder : { runtimeFolder(), made_.value_or(QString()) }) {
        // A folder that does not exist fails the private check too, so it is passed over without a
        // warning.
        if (folder.isEmpty() || !isPrivateFolder(folder))
            continue;
        if (!removeFolderNoFollow(folder))
            qCWarning(logShell) << "could not remove every snow card in" << folder;
    }
    made_.reset();
    handedOn_.clear();
}

void SnowCardFolder::keep(const QString& path, const QDateTime& when)
{
    for (const QString& folder : { runtimeFolder(), made_.value_or(QString()) }) {
        // The added slash keeps a sibling whose name merely begins with the folder's name from
        // matching.
        if (folder.isEmpty() || !path.startsWith(folder + u'/'))
            continue;
        // Only the first part below the folder is recorded: for "a/b.mp4" it is "a", so the whole
        // subfolder "a" is spared. Handing on the same entry again restarts its day.
        const QString entry = path.mid(folder.size() + 1).section(u'/', 0, 0);
        if (!entry.isEmpty() && entry != QStringLiteral("..") && entry != QStringLiteral("."))
            handedOn_[entry] = when;
    }
}

void SnowCardFolder::sweep(const QDateTime& now)
{
    // Expired records go first, so their files are removed in this same pass. At exactly 86400
    // seconds an entry has expired.
    std::erase_if(handedOn_, [&](const auto& entry) { return entry.second.secsTo(now) >= keptSeconds; });
    const std::function<bool(const std::string&)> spare = [this](const std::string& name) {
        // Decoded to the QString form under which keep() stored the entry.
        return handedOn_.contains(QFile::decodeName(QByteArray::fromStdString(name)));
    };
    for (const QString& folder : { runtimeFolder(), made_.value_or(QString()) }) {
        if (folder.isEmpty() || !isPrivateFolder(folder))
            continue;
        const int fd
            = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only the contents go; the folder itself stays for further cards.
        if (fd >= 0 && !emptyFolder(fd, spare))
            qCWarning(logShell) << "could not remove every snow card in" << folder;
    }
}

SnowCardFolder& snowCardFolder()
{
    // Built on the first call, so the environment is read once and later changes to it have no
    // effect.
    static SnowCardFolder folder(SnowCardPlaces::ofThisSession());
    return folder;
}

std::optional<QString> snowCardTempFolder()
{
    return snowCardFolder().path();
}

void clearSnowCardTempFolder()
{
    snowCardFolder().clear();
}

void sweepSnowCardTempFolder()
{
    snowCardFolder().sweep(QDateTime::currentDateTimeUtc());
}

} // namespace kelvara::app
