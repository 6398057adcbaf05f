/*
 * Saves a card so that the target changes only through one final rename. The bytes go into a
 * partial file in the same folder, are forced to disk, and only then take the target's name; a
 * failure after that file is opened removes it.
 */
#include "Kelvara/Cards/CardFiles.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kelvara::app {

namespace {
const QString partialSuffix = QStringLiteral(".kelvara-saving");
}

// For example, "a/card.png" becomes "a/.card.png.kelvara-saving".
QString partialCardPath(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + partialSuffix);
}

bool isPartialCardPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1Char('.')) && name.endsWith(partialSuffix);
}

CardWrite writeCardFile(const QString& target, const QByteArray& bytes)
{
    if (target.isEmpty() || isPartialCardPath(target) || QFileInfo(target).isDir())
        return CardWrite::refused;
    const QString partial = partialCardPath(target);
    // A leftover partial file of an earlier failed save is ours to replace; a link there is not followed.
    const int descriptor = ::open(
        QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return CardWrite::failed;
    QFile file;
    // The QFile owns the descriptor only once this open succeeds; until then it has to be closed
    // by hand.
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return CardWrite::failed;
    }
    // Order matters: flush empties QFile's own buffer, and fsync can only push out what the system
    // has received.
    const bool whole = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!whole
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return CardWrite::failed;
    }
    return CardWrite::written;
}

} // namespace kelvara::app
