#include "Kelvara/Overlay/SnowmenFile.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logSnowPlay, "kelvara.snow-play")

enum class Bytes : int { none, read, unreadable };

struct FileBytes {
    Bytes kind = Bytes::none;
    std::string data;
};

// A file that exists but cannot be read, or is larger than any file this program writes, is unreadable,
// never absent: it must not be overwritten before it is copied aside.
FileBytes readBytes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile() || info.size() > qint64(SnowPlayFile::maxBytes))
        return { Bytes::unreadable, {} };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { Bytes::unreadable, {} };
    const QByteArray data = file.read(qint64(SnowPlayFile::maxBytes) + 1);
    if (file.error() != QFileDevice::NoError || data.size() > qsizetype(SnowPlayFile::maxBytes))
        return { Bytes::unreadable, {} };
    return { Bytes::read, std::string(data.constData(), std::size_t(data.size())) };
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

std::optional<QString> SnowmenFile::asidePath() const
{
    if (!folder_)
        return std::nullopt;
    return QDir(*folder_).filePath(QString::fromLatin1(asideName));
}

SnowPlayFile::ReadResult SnowmenFile::read()
{
    const std::optional<QString> file = path();
    if (!file)
        return {};
    const FileBytes bytes = readBytes(*file);
    SnowPlayFile::ReadResult result;
    if (bytes.kind == Bytes::unreadable)
        result.kind = SnowPlayFile::ReadResult::Kind::unreadable;
    else if (bytes.kind == Bytes::read)
        result = SnowPlayFile::read(bytes.data);

    if (result.needsBackup()) {
        qCWarning(logSnowPlay).nospace() << "snowmen.json is damaged or newer (" << result.skipped
                                         << " items skipped); copying it aside before it is rewritten";
        asideOwed_ = true;
        copyAside();
        return result;
    }
    asideOwed_ = false;
    if (bytes.kind == Bytes::read)
        lastSaved_ = bytes.data;
    else
        lastSaved_.reset();
    return result;
}

// Copies the file to a temporary name beside the copy and renames it into place, so a copy that fails half
// way never replaces an older one.
bool SnowmenFile::copyAside()
{
    const std::optional<QString> from = path();
    const std::optional<QString> to = asidePath();
    if (!from || !to)
        return false;
    QFile source(*from);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(logSnowPlay) << "cannot read snowmen.json to copy it aside:" << source.errorString();
        return false;
    }
    QSaveFile copy(*to);
    if (!copy.open(QIODevice::WriteOnly)) {
        qCWarning(logSnowPlay) << "cannot copy snowmen.json aside:" << copy.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 count = source.read(buffer, sizeof buffer);
        if (count < 0 || (count > 0 && copy.write(buffer, count) != count)) {
            copy.cancelWriting();
            break;
        }
        if (count == 0)
            break;
    }
    if (!copy.commit()) {
        qCWarning(logSnowPlay) << "cannot copy snowmen.json aside:" << copy.errorString();
        return false;
    }
    asideOwed_ = false;
    return true;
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
    if (asideOwed_ && !copyAside()) {
        qCWarning(logSnowPlay)
            << "snowmen not saved: the damaged snowmen.json is kept until it can be copied aside";
        return WriteResult::keptAside;
    }
    if (lastSaved_ && *lastSaved_ == *data)
        return WriteResult::unchanged;

    QDir().mkpath(*folder_);
    QSaveFile out(*target);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(data->data(), qint64(data->size())) != qint64(data->size()) || !out.commit()) {
        qCWarning(logSnowPlay) << "snowmen not saved:" << out.errorString();
        return WriteResult::failed;
    }
    lastSaved_ = *data;
    return WriteResult::written;
}

} // namespace kelvara::app
