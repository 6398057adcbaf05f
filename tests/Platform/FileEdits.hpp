#pragma once
// What other programs do to a file the program keeps: an editor's or a sync tool's atomic rename, a write in
// place, a truncation, a dotfiles link. Each returns false where it cannot be done.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace kelvara::testing {

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The INI file's bytes with "outsideKey=outside" added under its [General] header.
inline QByteArray withOutsideKey(const QString& path)
{
    QByteArray bytes = fileBytes(path);
    const qsizetype header = bytes.indexOf("[General]\n");
    return header < 0 ? "[General]\noutsideKey=outside\n" + bytes
                      : bytes.insert(header + qsizetype(sizeof "[General]\n" - 1), "outsideKey=outside\n");
}

inline bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool replaceByRename(const QString& path, const QByteArray& bytes)
{
    const QString next = path + QStringLiteral(".next");
    return rewriteInPlace(next, bytes)
        && std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

// `path` becomes a link to `elsewhere`, which gets `bytes`.
inline bool linkElsewhere(const QString& path, const QString& elsewhere, const QByteArray& bytes)
{
    return rewriteInPlace(elsewhere, bytes) && QFile::remove(path) && QFile::link(elsewhere, path);
}

// 64 KB that are no settings file: bytes of every value, NUL among them.
inline QByteArray noiseBytes()
{
    QByteArray bytes(64 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + (i >> 3) * 104729) & 0xff);
    return bytes;
}

} // namespace kelvara::testing
