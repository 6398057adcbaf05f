#pragma once
// Reading and writing the program's own files without hanging and without losing what was there: reads take
// only regular files of a bounded size and never wait on a FIFO or a device; a write replaces a file only
// once every byte of the new one is on the disk.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace kelvara::platform {

struct FileRead {
    enum class Kind : int {
        absent, // nothing at the name (or a folder on the way is missing)
        read,
        notRegular, // a FIFO, a device, a folder, or a link where links are not followed
        tooLarge,
        failed, // it exists but could not be opened or read
    };
    Kind kind = Kind::absent;
    QByteArray bytes; // of `read` only
    int error = 0; // errno of `failed`

    bool ok() const { return kind == Kind::read; }
};

enum class Links : bool { follow, refuse };

// Reads the whole file when it is a regular file of at most `maxBytes`. It is opened without blocking, so a
// FIFO or a device at the name is refused at once; with `Links::refuse` a link at the name is refused too
// (never read through).
FileRead readRegularFile(const QString& path, qint64 maxBytes, Links links = Links::follow);

struct FileWrite {
    int error = 0; // errno of the step that failed; 0 when the file was replaced

    explicit operator bool() const { return error == 0; }
    QString message() const;
};

// Writes `bytes` to a new file in the same folder, checks every write, syncs it to the disk, checks its size
// and only then renames it over `path`. On any failure the old file stays as it was and nothing new is left
// behind. A link at `path` is replaced by the file, never written through. `mode` is the new file's
// permissions; without it a regular file's are kept, and a new file gets 0666 less the umask.
FileWrite writeFileAtomically(
    const QString& path, QByteArrayView bytes, std::optional<mode_t> mode = std::nullopt);

// What is at a name, seen without following a link and without opening it (which a FIFO would hold).
enum class NodeKind : int { absent, regular, folder, link, fifo, device, socket, unknown };
NodeKind nodeKind(const QString& path);

// Where a read or a write of `path` goes when links to regular files are followed (a dotfiles set-up): the
// final target of the link, or chain of links, at `path` when that is a regular file; else `path` itself, so
// that a link to anything else (a folder, a FIFO, a device, nothing) is seen at the name as a link.
QString followedFile(const QString& path);
// "a folder", "a link", "a FIFO (a named pipe)", ...: for telling the user what was found.
QString describeNode(NodeKind kind);

// Moves whatever is at `path` to a free dated name beside it (see datedAsidePath); the new name, or none when
// it could not be moved.
std::optional<QString> moveAside(const QString& path, const QString& label);

// Something other than a regular file found at a name, and where it was moved; no `movedTo` when it could
// not be moved.
struct OddNode {
    NodeKind kind = NodeKind::unknown;
    std::optional<QString> movedTo;
};
// Moves anything but a regular file at `path` aside with `label` (see moveAside); none when the name is free
// or holds a regular file.
std::optional<OddNode> moveOddNodeAside(const QString& path, const QString& label);

// A free name beside `path` for setting it aside, dated: "snowmen.json" with "unreadable" becomes
// "snowmen-unreadable-20261217-131922.json", and a second one within the same second "...-131922-2.json".
QString datedAsidePath(const QString& path, const QString& label);

} // namespace kelvara::platform
