/*
 * Reads, replaces and sets aside files through POSIX calls, using Qt for names and byte buffers.
 * Reading opens first and then judges the open descriptor; writing fills a hidden temporary file
 * beside the target and renames it into place. The set-aside functions look at a name with lstat,
 * pick a free dated name and rename to it. Failures travel through errno, so it has to be captured
 * before another call can change it. Writing does not follow links itself: a caller that wants a
 * link kept passes the path through followedFile first.
 */
#include "Platform/SafeFiles.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvara::platform {

namespace {

// An open descriptor that is closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    // A copy would close the same number twice, and by then it could belong to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, for the caller that must know whether the close failed.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    // Negative when the open failed or after close(), which keeps the destructor from closing
    // again.
    int fd_;
};

FileRead readAs(FileRead::Kind kind, int error = 0)
{
    return { kind, {}, error };
}

// A single write may take only part of the bytes, so the loop goes on from `done`. On false, errno
// holds the reason; a write of zero bytes sets none, hence EIO.
bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        done += count;
    }
    return true;
}

// A name no other writer picks: the file's own name hidden, and a random tail.
int createTemporary(const QString& path, QByteArray& name)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp"));
        // O_EXCL makes the open fail if the name exists, so another file is never overwritten;
        // only that clash (EEXIST) leads to a new random name. The umask reduces 0666 as usual.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The folder's entry for the renamed file reaches the disk too; a folder that cannot be synced (some file
// systems refuse) still holds the file.
void syncFolder(const QString& path)
{
    const Descriptor folder(
        ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace

FileRead readRegularFile(const QString& path, qint64 maxBytes, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    const Descriptor fd(::open(name.constData(), flags));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        // With O_NOFOLLOW, a link at the name itself shows up as ELOOP.
        if (errno == ELOOP && links == Links::refuse)
            return readAs(FileRead::Kind::notRegular);
        return readAs(FileRead::Kind::failed, errno);
    }
    struct stat info { };
    // Asking the descriptor rather than the path means the checks apply to the very file that is
    // read, even if the name changes meanwhile.
    if (::fstat(fd.get(), &info) != 0)
        return readAs(FileRead::Kind::failed, errno);
    if (!S_ISREG(info.st_mode))
        return readAs(FileRead::Kind::notRegular);
    if (info.st_size > maxBytes)
        return readAs(FileRead::Kind::tooLarge);
    QByteArray bytes;
    // One byte more than the file said: a file that grew past the bound while being read is caught too.
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::read(fd.get(), bytes.data() + got, std::size_t(bytes.size() - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return readAs(FileRead::Kind::failed, errno);
        if (count == 0)
            break;
        got += count;
        // A full buffer does not prove the end of the file, so it doubles, up to one byte past the
        // bound. With a reported size of 0 and a bound of 100 it goes 1, 2, 4 and so on to 64,
        // then 101; filling all 101 means too large.
        if (got == bytes.size() && got <= maxBytes)
            bytes.resize(qsizetype(std::min<qint64>(qint64(got) * 2, maxBytes + 1)));
    }
    if (got > maxBytes)
        return readAs(FileRead::Kind::tooLarge);
    bytes.resize(got);
    return { FileRead::Kind::read, std::move(bytes), 0 };
}

QString datedAsidePath(const QString& path, const QString& label)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Only the last suffix is split off: "a.tar.gz" keeps "a.tar" in the stem and ends in ".gz".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + label
        + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem + suffix;
    struct stat taken { };
    // lstat counts a dangling link as taken too, which a check that follows links would miss.
    for (int n = 2; ::lstat(QFile::encodeName(aside).constData(), &taken) == 0; ++n)
        aside = stem + QLatin1Char('-') + QString::number(n) + suffix;
    return aside;
}

NodeKind nodeKind(const QString& path)
{
    struct stat info { };
    // Other errors, such as a folder that may not be searched, do not prove the name free, so they
    // give `unknown`.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? NodeKind::absent : NodeKind::unknown;
    if (S_ISREG(info.st_mode))
        return NodeKind::regular;
    if (S_ISDIR(info.st_mode))
        return NodeKind::folder;
    if (S_ISLNK(info.st_mode))
        return NodeKind::link;
    if (S_ISFIFO(info.st_mode))
        return NodeKind::fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return NodeKind::device;
    if (S_ISSOCK(info.st_mode))
        return NodeKind::socket;
    return NodeKind::unknown;
}

QString followedFile(const QString& path)
{
    if (nodeKind(path) != NodeKind::link)
        return path;
    // Given a null buffer, realpath allocates the result, which must be freed here. It fails for a
    // dangling link or a loop, and then the link's own path is returned.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (resolved == nullptr)
        return path;
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return nodeKind(target) == NodeKind::regular ? target : path;
}

QString describeNode(NodeKind kind)
{
    switch (kind) {
    case NodeKind::absent:
        return QStringLiteral("nothing");
    case NodeKind::regular:
        return QStringLiteral("a file");
    case NodeKind::folder:
        return QStringLiteral("a folder");
    case NodeKind::link:
        return QStringLiteral("a link");
    case NodeKind::fifo:
        return QStringLiteral("a FIFO (a named pipe)");
    case NodeKind::device:
        return QStringLiteral("a device");
    case NodeKind::socket:
        return QStringLiteral("a socket");
    case NodeKind::unknown:
        break;
    }
    return QStringLiteral("something Kelvara cannot read as a file");
}

std::optional<QString> moveAside(const QString& path, const QString& label)
{
    const QString aside = datedAsidePath(path, label);
    // rename acts on a link itself, not on its target.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    return aside;
}

std::optional<OddNode> moveOddNodeAside(const QString& path, const QString& label)
{
    const NodeKind kind = nodeKind(path);
    if (kind == NodeKind::absent || kind == NodeKind::regular)
        return std::nullopt;
    return OddNode { kind, moveAside(path, label) };
}

QString FileWrite::message() const
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileWrite writeFileAtomically(const QString& path, QByteArrayView bytes, std::optional<mode_t> mode)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old { };
    // lstat keeps a link's target from lending its permissions; only a regular file at the name
    // does.
    if (!mode && ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;

    QByteArray temporary;
    Descriptor fd(createTemporary(path, temporary));
    // No cleanup here: after a failed create, `temporary` may name a file that belongs to someone
    // else.
    if (fd.get() < 0)
        return { errno };
    const auto fail = [&temporary] {
        // Saved first because unlink may overwrite errno.
        const int error = errno;
        ::unlink(temporary.constData());
        return FileWrite { error != 0 ? error : EIO };
    };
    struct stat written { };
    // fchmod is needed because the umask has already cut the mode given at creation. The data is
    // synced before the rename, so that a crash cannot leave the name pointing at unwritten
    // contents.
    if ((mode && ::fchmod(fd.get(), *mode) != 0) || !writeAll(fd.get(), bytes) || ::fdatasync(fd.get()) != 0
        || ::fstat(fd.get(), &written) != 0)
        return fail();
    if (written.st_size != bytes.size()) {
        errno = EIO;
        return fail();
    }
    // Closing comes first because some file systems report a write error only then, while the old
    // file is still in place.
    if (fd.close() != 0 || std::rename(temporary.constData(), target.constData()) != 0)
        return fail();
    // The file is already replaced, so a failure here is not reported.
    syncFolder(path);
    return {};
}

} // namespace kelvara::platform
