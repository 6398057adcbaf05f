#include "Kelvara/Overlay/SnowmenFile.hpp"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logSnowPlay, "kelvara.snow-play")

enum class Bytes : int { none, read, unreadable };

struct FileBytes {
    Bytes kind = Bytes::none;
    std::string data;
};

// An open descriptor that is closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct Opened {
    enum class Kind : int { absent, failed, notRegular, open } kind = Kind::absent;
    int fd = -1;
    qint64 size = 0;
};

// Opens without waiting: a FIFO or a device at this name must never block the program before its event
// loop runs. Only a regular file comes back open.
Opened openRegular(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return { errno == ENOENT || errno == ENOTDIR ? Opened::Kind::absent : Opened::Kind::failed };
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return { Opened::Kind::failed };
    if (!S_ISREG(info.st_mode))
        return { Opened::Kind::notRegular };
    return { Opened::Kind::open, fd.release(), qint64(info.st_size) };
}

// A file that exists but cannot be read, is not a regular file, or is larger than any file this program
// writes, is unreadable, never absent: it must not be overwritten before it is set aside.
FileBytes readBytes(const QString& path)
{
    const Opened opened = openRegular(path);
    if (opened.kind == Opened::Kind::absent)
        return {};
    if (opened.kind != Opened::Kind::open)
        return { Bytes::unreadable, {} };
    const Descriptor fd(opened.fd);
    if (opened.size > qint64(SnowPlayFile::maxBytes))
        return { Bytes::unreadable, {} };
    std::string data;
    data.resize(std::size_t(opened.size) + 1);
    std::size_t got = 0;
    // One byte more than the file said: a file that grew past the cap while being read is caught too.
    while (got < data.size()) {
        const ssize_t count = ::read(fd.get(), data.data() + got, data.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return { Bytes::unreadable, {} };
        if (count == 0)
            break;
        got += std::size_t(count);
        if (got == data.size() && data.size() <= SnowPlayFile::maxBytes)
            data.resize(std::min(data.size() * 2, SnowPlayFile::maxBytes + 1));
    }
    if (got > SnowPlayFile::maxBytes)
        return { Bytes::unreadable, {} };
    data.resize(got);
    return { Bytes::read, std::move(data) };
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
// way never replaces an older one. Something that is not a regular file has no bytes to copy: it is moved
// aside whole, so that the next save can write a real file in its place.
bool SnowmenFile::copyAside()
{
    const std::optional<QString> from = path();
    const std::optional<QString> to = asidePath();
    if (!from || !to)
        return false;
    const Opened opened = openRegular(*from);
    if (opened.kind == Opened::Kind::notRegular) {
        if (std::rename(QFile::encodeName(*from).constData(), QFile::encodeName(*to).constData()) != 0) {
            qCWarning(logSnowPlay) << "cannot move snowmen.json aside:" << strerror(errno);
            return false;
        }
        asideOwed_ = false;
        return true;
    }
    QFile source;
    if (opened.kind != Opened::Kind::open
        || !source.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        qCWarning(logSnowPlay) << "cannot read snowmen.json to copy it aside";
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
