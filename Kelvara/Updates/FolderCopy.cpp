/*
 * Copies a folder into a fresh, uniquely named one under a given parent, and flushes and removes
 * folders. A copy counts as done only after its files and folders have been synced to disk; a
 * reported error along the way removes the partial copy and gives back an empty string with the
 * reason in the error argument.
 */
#include "Kelvara/Updates/FolderCopy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kelvara::app {

namespace fs = std::filesystem;

namespace {

bool syncPath(const fs::path& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Every regular file and folder below `top`, then `top` itself; links are not opened.
bool syncTree(const fs::path& top, std::error_code& error)
{
    for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
        // Asks about the entry itself, not a link's target. Links therefore fail the test below
        // and are skipped; syncPath() would refuse them because of O_NOFOLLOW.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            return false;
        if (fs::is_regular_file(status) || fs::is_directory(status)) {
            if (!syncPath(it->path(), fs::is_directory(status))) {
                error = std::error_code(errno, std::generic_category());
                return false;
            }
        }
    }
    if (error)
        return false;
    // Syncing top covers the names inside it, not its own name, which belongs to the parent
    // folder; syncFolder() can flush that one.
    if (!syncPath(top, true)) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    return true;
}

QString describe(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message().c_str());
}

} // namespace

QString copyToTemporarySibling(
    const QString& source, const QString& parent, const QString& prefix, QString& error)
{
    std::error_code code;
    fs::create_directories(parent.toStdString(), code);
    if (code) {
        error = describe(code);
        return {};
    }
    std::string pattern = (parent + u'/' + prefix + QStringLiteral("XXXXXX")).toStdString();
    // Replaces the six X's in place and creates the folder, so from here on pattern holds the real
    // path.
    if (!::mkdtemp(pattern.data())) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    const fs::path target(pattern);
    fs::copy(
        source.toStdString(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    // mkdtemp() makes the folder with mode 0700 and the copy goes inside it, so the source's own
    // mode, say 0755, has to be set here.
    if (!code)
        fs::permissions(target, fs::status(source.toStdString()).permissions(), code);
    if (!code)
        syncTree(target, code);
    if (code) {
        error = describe(code);
        // A separate code, so that a failed clean-up cannot replace the error already described.
        std::error_code ignored;
        fs::remove_all(target, ignored);
        return {};
    }
    return QString::fromStdString(pattern);
}

void syncFolder(const QString& folder)
{
    syncPath(folder.toStdString(), true);
}

// A folder that does not exist counts as removed. On false, part of the contents may already be
// gone.
bool removeFolder(const QString& folder)
{
    std::error_code code;
    fs::remove_all(folder.toStdString(), code);
    return !code;
}

} // namespace kelvara::app
