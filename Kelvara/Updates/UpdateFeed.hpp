#pragma once
// The update feed: one JSON object naming the newest version and its signed archive.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelvara::app {

struct UpdateOffer {
    QString version;
    QString build;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256; // 32 raw bytes
    QByteArray signature; // 64 raw bytes, Ed25519 over the whole archive
    QString notes;
};

inline constexpr qint64 feedLimit = 64 * 1024;
inline constexpr qint64 archiveLimit = 200LL * 1024 * 1024;
inline constexpr qsizetype notesLimit = 2000;

struct FeedReading {
    std::optional<UpdateOffer> offer;
    QString error; // why the feed could not be used, when there is no offer
};

// Every field but the notes is required and typed; the archive's address must be https.
FeedReading readFeed(const QByteArray& body);

// Whether the offer is newer than the running copy (the running copy compared with it is older).
bool isNewer(const UpdateOffer& offer, const QString& runningVersion, const QString& runningBuild);

} // namespace kelvara::app
