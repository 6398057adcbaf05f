/*
 * Installs the running folder into Applications, starts the installed copy, and on that copy's
 * side reads the handover arguments and clears away the folder it replaced. The old process passes
 * its pid and its folder on the command line; the new one parses them, can wait for that pid to
 * vanish, and then tidies up. Nothing is kept in memory between the two sides, so the flags are
 * the whole contract. The destination is replaced only after a complete copy lies beside it, and a
 * folder is trashed or deleted only after it passes isKelvaraFolder.
 */
#include "Kelvara/Updates/MoveToApplications.hpp"

#include "Engine/Rules/PathRules.hpp"
#include "Kelvara/Updates/FolderCopy.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/SafeFiles.hpp"
#include "Platform/Trash.hpp"
#include "Platform/X11/XdgAutostart.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logMove, "kelvara.move")

// The program's icon is a small drawing; anything larger is not it.
constexpr qint64 maxIconBytes = 4 * 1024 * 1024;

std::optional<QString> argumentAfter(const QStringList& arguments, const char* flag)
{
    // A flag standing last has no value and counts as absent. The argument after a flag is taken
    // as it is, even if it looks like another flag.
    const qsizetype at = arguments.indexOf(QLatin1String(flag));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

// Anything at the path, a dangling link included.
bool somethingAt(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Desktop-entry string escaping, for TryExec (a path, not a command line).
QString escapedString(const QString& value)
{
    QString out = value;
    // A backslash starts an escape sequence in a desktop entry, so a path such as /opt/a\b has to
    // be written as /opt/a\\b.
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

} // namespace

Placed placeInApplications(const MoveRequest& request, platform::Trash& trash)
{
    const QString destination = installedFolder(request.places);
    std::optional<std::string> installedVersion;
    std::string installedBuild;
    // With nothing at the destination the version stays nullopt, which keeps "not installed"
    // distinct from an installed copy.
    if (somethingAt(destination)) {
        if (!isKelvaraFolder(destination))
            return { QStringLiteral(
                         "Something else called Kelvara is in Applications. Move it away, then try again."),
                {} };
        // The marker is dereferenced directly, which relies on isKelvaraFolder having accepted the
        // folder just before. Keep this order.
        const auto marker = readFolderMarker(destination);
        installedVersion = marker->version.toStdString();
        installedBuild = marker->build.toStdString();
    }
    const auto state = AppLocation::installedState(
        installedVersion, installedBuild, request.version.toStdString(), request.build.toStdString());
    if (state == AppLocation::Installed::sameOrNewer)
        return { std::nullopt, destination };

    QString reason;
    // The copy is made before the installed one is touched, so a full disk or an unreadable file
    // leaves Applications as it was. Being a sibling of the destination also lets the later rename
    // work as a single step within one folder.
    const QString temporary = copyToTemporarySibling(
        request.source, request.places.applications, QStringLiteral(".Kelvara-moving-"), reason);
    if (temporary.isEmpty())
        return { QStringLiteral("Kelvara couldn't copy itself into Applications (%1).").arg(reason), {} };
    // The older copy has to go first because rename() cannot replace a folder that still has
    // contents. When there is no older copy, the Trash is not called at all.
    if (state == AppLocation::Installed::older && !trash.moveToTrash(destination.toStdString())) {
        removeFolder(temporary);
        return { QStringLiteral("An older Kelvara in Applications couldn't be moved to the Trash."), {} };
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData())
        != 0) {
        // The reason is read before removeFolder, whose own system calls may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removeFolder(temporary);
        return { QStringLiteral("Kelvara couldn't copy itself into Applications (%1).").arg(why), {} };
    }
    // The rename changes the entries of Applications, which the sync of the copied files did not
    // cover. From here on the copy is in place, so a missing launcher entry is only logged and
    // does not turn the move into a failure.
    syncFolder(request.places.applications);
    if (!writeLauncherEntry(request.places.dataHome, destination))
        qCWarning(logMove) << "the launcher entry could not be written";
    return { std::nullopt, destination };
}

MoveOutcome relaunchMoved(
    const QString& folder, const QString& movedFrom, platform::ProcessLauncher& launcher)
{
    // The new copy needs this pid to know which process to wait for. A full command line reads:
    // --kelvara-after-move 4242 --kelvara-moved-from /home/me/Downloads/Kelvara.
    std::vector<std::string> arguments { afterMoveFlag, std::to_string(launcher.processId()) };
    if (!movedFrom.isEmpty()) {
        arguments.emplace_back(movedFromFlag);
        arguments.push_back(movedFrom.toStdString());
    }
    if (!launcher.startDetached((folder + QStringLiteral("/bin/kelvara")).toStdString(), arguments))
        return MoveOutcome::failed(QStringLiteral("Kelvara couldn't open its copy in Applications."));
    return {};
}

MoveOutcome moveToApplications(
    const MoveRequest& request, platform::Trash& trash, platform::ProcessLauncher& launcher)
{
    // Launching depends on the folder that placement returns, which is also set when a same or
    // newer copy was found and nothing was copied.
    const Placed placed = placeInApplications(request, trash);
    if (placed.failure)
        return MoveOutcome::failed(*placed.failure);
    return relaunchMoved(placed.folder, request.source, launcher);
}

bool writeLauncherEntry(const QString& dataHome, const QString& folder)
{
    const QString executable = folder + QStringLiteral("/bin/kelvara");
    // An empty value means the path has no usable Exec form, so the function stops before any
    // folder or file is created.
    const QString exec = platform::XdgAutostart::execValue(executable);
    if (exec.isEmpty() || dataHome.isEmpty())
        return false;
    const QString entries = dataHome + QStringLiteral("/applications");
    if (!QDir().mkpath(entries))
        return false;
    QByteArray text;
    text += "[Desktop Entry]\nType=Application\nName=Kelvara\nComment=Weather over your desktop\n";
    text += "Exec=" + exec.toUtf8() + "\n";
    text += "TryExec=" + escapedString(executable).toUtf8() + "\n";
    text += "Icon=kelvara\nTerminal=false\nCategories=Utility;\n";
    if (!platform::writeFileAtomically(entries + QStringLiteral("/kelvara.desktop"), text))
        return false;

    // The icon is a nicety: a launcher entry without it still starts the program.
    const platform::FileRead picture = platform::readRegularFile(
        folder + QStringLiteral("/share/icons/hicolor/scalable/apps/kelvara.svg"), maxIconBytes);
    const QString icons = dataHome + QStringLiteral("/icons/hicolor/scalable/apps");
    if (picture.ok() && QDir().mkpath(icons))
        platform::writeFileAtomically(icons + QStringLiteral("/kelvara.svg"), picture.bytes);
    return true;
}

std::optional<qint64> afterMovePid(const QStringList& arguments)
{
    const auto text = argumentAfter(arguments, afterMoveFlag);
    if (!text)
        return std::nullopt;
    // The sign is cut off first and applied again before the range check, so "-2147483648" is
    // accepted while "2147483648" is not. "+12" gives 12, a lone "-" has no digits and is absent,
    // and "00000000012" is refused for its eleven digits.
    const bool negative = text->startsWith(u'-');
    const QString digits = negative || text->startsWith(u'+') ? text->mid(1) : *text;
    // At most ten digits keep the sum below any overflow; the range check does the rest.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

std::optional<QString> movedFrom(const QStringList& arguments)
{
    auto path = argumentAfter(arguments, movedFromFlag);
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> updatedFrom(const QStringList& arguments)
{
    auto path = argumentAfter(arguments, updatedFromFlag);
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

bool isWaitablePid(qint64 pid)
{
    return pid > 1;
}

bool waitForProcessToEnd(qint64 pid, int checks, double interval)
{
    if (!isWaitablePid(pid))
        return true;
    // Signal 0 delivers nothing and only asks whether the process exists. Any error but ESRCH,
    // such as a missing permission, still means it is there. The defaults sleep 51 times for 200
    // ms, so the wait gives up after about 10.2 seconds.
    for (int i = 0; i < checks; ++i) {
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
        QThread::msleep(static_cast<unsigned long>(interval * 1000));
    }
    return false;
}

bool finishAfterMove(const QStringList& arguments, const QString& runningFolder, const UserPlaces& places,
    platform::Trash& trash)
{
    const auto from = movedFrom(arguments);
    // The running folder is ruled out before anything else is asked, so a copy started with its
    // own path never trashes itself.
    if (!from || PathRules::samePath(from->toStdString(), runningFolder.toStdString()))
        return false;
    std::optional<std::string> downloads;
    if (!places.downloads.isEmpty())
        downloads = places.downloads.toStdString();
    const auto leftover = AppLocation::leftover(from->toStdString(), false, false, downloads,
        runningFolder.toStdString(), AppLocation::firstCleanupMajor, linuxLayout());
    // The location rule decides first, and the folder's contents are checked only when that rule
    // says Trash. Both must agree before the folder is moved.
    if (leftover != AppLocation::Leftover::trash || !isKelvaraFolder(*from))
        return false;
    const bool trashed = trash.moveToTrash(from->toStdString());
    if (!trashed)
        qCWarning(logMove) << "the copy Kelvara was moved from could not be moved to the Trash";
    return trashed;
}

bool finishAfterUpdate(const QStringList& arguments, const QString& runningFolder)
{
    const auto previous = updatedFrom(arguments);
    if (!previous)
        return false;
    const QFileInfo info(*previous);
    // Only a swap's leftover beside this folder, never the folder itself nor anything a link leads to.
    if (!info.fileName().startsWith(QStringLiteral(".Kelvara-previous-"))
        || QDir(info.absolutePath()) != QFileInfo(runningFolder).absoluteDir()
        || PathRules::samePath(previous->toStdString(), runningFolder.toStdString())
        || !isKelvaraFolder(*previous))
        return false;
    return removeFolder(*previous);
}

} // namespace kelvara::app
