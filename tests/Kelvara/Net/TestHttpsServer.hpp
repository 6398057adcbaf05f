#pragma once
// A loopback HTTPS server for the updater's tests: a self-signed certificate made at start, trusted
// only through the configuration tests hand to the updater, and answers set per path.

#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>

namespace kelvara::test {

struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray location; // a redirect's target
    qint64 stopAfter = -1; // close the connection after this many body bytes
};

class TestHttpsServer {
public:
    TestHttpsServer();
    ~TestHttpsServer();

    QString url(const QString& path) const;
    void answer(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
    // The path's body goes out one byte at a time, this far apart, as a peer that never quite stops.
    void trickle(const QString& path, int everyMilliseconds) { trickles_[path] = everyMilliseconds; }
    // The client side: trusts this server's certificate and nothing else.
    QSslConfiguration clientConfiguration() const;
    int requests() const { return requests_; }

private:
    void serve(QSslSocket* socket);

    QSslServer server_;
    QSslCertificate certificate_;
    QMap<QString, Answer> answers_;
    QMap<QString, int> trickles_;
    int requests_ = 0;
};

// An Ed25519 key pair made for one test.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    QByteArray publicKey() const; // 32 raw bytes
    QByteArray sign(const QByteArray& data) const; // 64 raw bytes

private:
    void* key_;
};

// A gzip'd tar of the folders under `tree`, as a release archive is made.
QByteArray makeArchive(const QString& tree);

} // namespace kelvara::test
