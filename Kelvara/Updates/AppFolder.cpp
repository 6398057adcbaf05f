#include "Kelvara/Updates/AppFolder.hpp"

#include "Platform/SafeFiles.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace kelvara::app {

namespace {

// Markers are a few dozen bytes; anything much larger is not one.
constexpr qint64 markerLimit = 16 * 1024;

} // namespace

std::optional<FolderMarker> readFolderMarker(const QString& folder)
{
    // A FIFO or a device under the marker's name (an update can carry one) must not hold the program.
    const platform::FileRead file
        = platform::readRegularFile(folder + u'/' + QLatin1String(folderMarkerName), markerLimit);
    if (!file.ok())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    FolderMarker marker;
    marker.id = object.value(QStringLiteral("id")).toString();
    marker.version = object.value(QStringLiteral("version")).toString();
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (build.isDouble())
        marker.build = QString::number(build.toInteger());
    return marker;
}

bool isKelvaraFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    const auto marker = readFolderMarker(folder);
    return marker && marker->id == QLatin1String(appId);
}

UserPlaces userPlaces()
{
    UserPlaces places;
    places.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a downloads folder of its own the desktop answers with home, which would put every
    // portable folder "in Downloads".
    if (QDir(places.downloads) == QDir(QDir::homePath()))
        places.downloads.clear();
    places.applications = QDir::homePath() + QStringLiteral("/Applications");
    places.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return places;
}

RunningCopy runningCopy()
{
    RunningCopy copy;
    copy.folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    copy.portable = readFolderMarker(copy.folder).has_value();
    copy.version = buildFacts().version;
    copy.build = buildFacts().build;
    return copy;
}

QString installedFolder(const UserPlaces& places)
{
    return places.applications + QStringLiteral("/Kelvara");
}

AppLocation::Layout linuxLayout()
{
    return AppLocation::Layout { {}, {}, "Kelvara" };
}

AppLocation::Verdict appLocation(const RunningCopy& copy, const UserPlaces& places)
{
    if (!copy.portable)
        return AppLocation::Verdict::fine();
    std::optional<std::string> downloads;
    if (!places.downloads.isEmpty())
        downloads = places.downloads.toStdString();
    return AppLocation::verdict(copy.folder.toStdString(), false, downloads, linuxLayout());
}

} // namespace kelvara::app
