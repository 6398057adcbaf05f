#pragma once
// One https download at a time, streamed with a byte cap: the feed into memory, an archive into a
// file. Every redirect must stay on https; only status 200 counts.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

class QIODevice;

namespace kelvara::app {

class UpdateFetch final : public QObject {
    Q_OBJECT
public:
    // What stopped the last fetch, for callers that word it themselves.
    enum class Failure { none, insecure, unreachable, certificate, status, tooLarge, wrongSize, sink };

    explicit UpdateFetch(QSslConfiguration tls, QObject* parent = nullptr);
    ~UpdateFetch() override;

    // Fetches `url` into `sink` (into body() when null). More than `cap` bytes stop it; with
    // `exactSize` a body of any other length fails. Ends with finished().
    void get(const QUrl& url, qint64 cap, QIODevice* sink = nullptr, std::optional<qint64> exactSize = {});
    // Stops quietly: no finished() follows.
    void cancel();
    bool busy() const { return reply_ != nullptr; }
    Failure failure() const { return failure_; }
    const QByteArray& body() const { return body_; }

signals:
    void progress(qint64 received);
    // Empty error: the whole body arrived.
    void finished(const QString& error);

private:
    void readSome();
    void complete();
    void fail(Failure failure, const QString& error);

    QNetworkAccessManager network_;
    QSslConfiguration tls_;
    QPointer<QNetworkReply> reply_;
    QIODevice* sink_ = nullptr;
    QByteArray body_;
    qint64 cap_ = 0;
    std::optional<qint64> exactSize_;
    qint64 received_ = 0;
    Failure failure_ = Failure::none;
};

} // namespace kelvara::app
