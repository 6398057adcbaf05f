#pragma once
// Things other than a regular file, put at a name a program means to read, write or lock. Each returns false
// where it cannot be made here (a device needs the right to make one).
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kelvara::testing {

inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeFolder(const QString& path)
{
    return QDir().mkdir(path);
}

// A link to a file that reads for ever.
inline bool makeLink(const QString& path)
{
    return QFile::link(QStringLiteral("/dev/zero"), path);
}

// The zero device itself.
inline bool makeDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
}

} // namespace kelvara::testing
