#pragma once
// Fetching one catalogue painting from the build's wallpaper server: https only (redirects too), the
// body capped while it streams at the entry's size and 20 MiB, size and SHA-256 checked before the
// file is written in one go under the catalogue's name. A copy already in the folder that checks out
// is used without the network.

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Kelvara/Net/UpdateFetch.hpp"

#include <QFileDevice>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace kelvara::app {

class WallpaperDownload final : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        offline, // no answer: no connection, no server, a time-out
        badFile, // a wrong answer: status, size, digest, or a file that could not be saved
        noSpace, // the disk is full
        insecure, // the server's certificate was not trusted, or it sent us to a plain address
    };
    static constexpr qint64 maxBytes = 20LL * 1024 * 1024;

    explicit WallpaperDownload(QSslConfiguration tls, QObject* parent = nullptr);

    // Ends with finished(); `file` is the verified picture in the folder, else `failure` says why.
    void fetch(const PaintedWallpaper& entry, const QString& folder);

    static QString message(Failure failure, const QString& title);
    // What a failed save (its errno) means to the user: a full disk or not.
    static Failure saveFailure(int error);

signals:
    void finished(
        std::optional<QString> file, std::optional<kelvara::app::WallpaperDownload::Failure> failure);

private:
    void received(const QString& error);
    void finish(std::optional<QString> file, std::optional<Failure> failure);

    UpdateFetch fetch_;
    PaintedWallpaper entry_;
    QString local_;
    QString folder_;
};

} // namespace kelvara::app
