/*
 * Settles once per process which resource folder to use, by listing candidates in order of
 * preference and keeping the first that is a directory, and builds file paths inside it.
 */
#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kelvara::app::resources {
namespace {

void addOnce(QStringList& list, const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Cleaning works on the text alone, so /opt/k/bin/../share/kelvara and /opt/k/share/kelvara
    // count as one entry.
    const QString clean = QDir::cleanPath(folder);
    if (!list.contains(clean))
        list.push_back(clean);
}

} // namespace

QStringList candidateFolders(const QString& programFolder, const QString& override)
{
    QStringList list;
    addOnce(list, override);
    if (!programFolder.isEmpty()) {
        addOnce(list, programFolder + QStringLiteral("/share/kelvara"));
        addOnce(list, programFolder + QStringLiteral("/../share/kelvara"));
    }
#ifdef KELVARA_INSTALLED_SHARE
    addOnce(list, QStringLiteral(KELVARA_INSTALLED_SHARE));
#endif
#ifdef KELVARA_BUILD_SHARE
    addOnce(list, QStringLiteral(KELVARA_BUILD_SHARE));
#endif
    return list;
}

QString firstExisting(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

const QString& folder()
{
    // Fixed by the first call: if no QCoreApplication exists by then, both folders found from the
    // program's place stay out for the rest of the run.
    static const QString found = firstExisting(candidateFolders(
        QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString(),
        qEnvironmentVariable(environmentVariable)));
    return found;
}

QString path(const QString& fileName)
{
    const QString& base = folder();
    // Without a folder, a bare slash and name would point at the root of the disk.
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + fileName;
}

} // namespace kelvara::app::resources
