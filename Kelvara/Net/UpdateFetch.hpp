#pragma once
// One https download at a time, streamed with a byte cap: the feed into memory, an archive into a
// file. Every redirect must stay on https; only status 200 counts, and another answer's body is never
// read. Each fetch has an overall deadline, so a peer that sends a byte now and then cannot hold it.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include <optional>

class QIODevice;

namespace kelvara::app {

// An https address; nothing else is ever fetched.
bool isSecureAddress(const QUrl& url);

class UpdateFetch final : public QObject {
    Q_OBJECT
public:
    // What stopped the last fetch, for callers that word it themselves.
    enum class Failure {
        none,
        insecure,
        unreachable,
        certificate,
        status,
        tooLarge,
        wrongSize,
        sink,
        redirectLoop,
        redirectTooLarge, // a redirect whose body is over the cap
        timedOut,
    };
    static constexpr std::chrono::milliseconds defaultDeadline { 180'000 };
    // What Qt holds of a body before it is read.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    explicit UpdateFetch(QSslConfiguration tls, QObject* parent = nullptr);
    ~UpdateFetch() override;

    // Fetches `url` into `sink` (into body() when null). More than `cap` bytes stop it; with
    // `exactSize` a body of any other length fails. Ends with finished().
    void get(const QUrl& url, qint64 cap, QIODevice* sink = nullptr, std::optional<qint64> exactSize = {});
    // Stops quietly: no finished() follows.
    void cancel();
    // The whole of each later fetch must end within this.
    void setDeadline(std::chrono::milliseconds deadline) { deadline_.setInterval(deadline); }
    bool busy() const { return reply_ != nullptr; }
    Failure failure() const { return failure_; }
    const QByteArray& body() const { return body_; }

signals:
    void progress(qint64 received);
    // Empty error: the whole body arrived.
    void finished(const QString& error);

private:
    void readSome();
    bool judgeStatus(bool ended);
    void complete();
    void fail(Failure failure, const QString& error);
    void failRedirectTooLarge();

    QNetworkAccessManager network_;
    QSslConfiguration tls_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QIODevice* sink_ = nullptr;
    QByteArray body_;
    qint64 cap_ = 0;
    std::optional<qint64> exactSize_;
    qint64 received_ = 0;
    qint64 skipped_ = 0; // of the body of the answer that is not 200
    int redirects_ = 0;
    Failure failure_ = Failure::none;
};

} // namespace kelvara::app
