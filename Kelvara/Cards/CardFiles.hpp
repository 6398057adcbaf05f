#pragma once
// Writing a finished card where the user chose: the bytes go to a hidden name beside the target first and
// are renamed over it only when complete, so the user's existing file stays whole until the new one is.

#include <QByteArray>
#include <QString>

namespace kelvara::app {

// The hidden name a card is written under before it takes the target's place.
QString partialCardPath(const QString& target);
// Whether the path is such a hidden name (saving onto it is refused).
bool isPartialCardPath(const QString& path);

enum class CardWrite { written, refused, failed };
// Writes the bytes to the partial name, flushes them to disk and renames over the target.
CardWrite writeCardFile(const QString& target, const QByteArray& bytes);

} // namespace kelvara::app
