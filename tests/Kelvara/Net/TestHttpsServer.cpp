/*
 * Serves prepared answers over TLS on the loopback address, and makes the keys, signatures and
 * archives that go with them. The constructor creates a certificate, installs it and starts
 * listening; each connection then goes to serve, which gathers the request, looks its path up and
 * replies whole, byte by byte or cut short. The server runs on Qt signals, so the event loop of
 * its thread must turn for a request to be answered. Paths are looked up when a request arrives,
 * so a test may set answers after the server has started.
 */
#include "TestHttpsServer.hpp"

#include <QProcess>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace kelvara::test {

namespace {

// The pointer leads into the BIO's own memory. QByteArray copies it, so the BIO can be freed
// afterwards.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// A P-256 key and a certificate for 127.0.0.1 signed by itself, valid for a day.
std::pair<QSslCertificate, QSslKey> makeCertificate()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The validity opens 3600 seconds in the past, so a handshake made right after the start falls
    // inside it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    // This name belongs to the certificate, so adding an entry changes the subject in place and it
    // is not freed here. It must be filled before it is copied as the issuer.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address against the alternative names, so the address has to stand there
    // too. CA:TRUE lets the certificate act as its own issuer when it is the trusted root.
    for (const auto& [nid, value] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" },
             std::pair { NID_basic_constraints, "critical,CA:TRUE" } }) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(cert, key, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    BIO* keyBio = BIO_new(BIO_s_mem());
    // No cipher is given, so the key is written unencrypted and QSslKey can read it without a
    // passphrase.
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::pair result { QSslCertificate(bioText(certBio), QSsl::Pem),
        QSslKey(bioText(keyBio), QSsl::Ec, QSsl::Pem) };
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
}

} // namespace

TestHttpsServer::TestHttpsServer()
{
    auto [certificate, key] = makeCertificate();
    certificate_ = certificate;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    server_.setSslConfiguration(configuration);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        // QSslServer queues QSslSocket objects, which makes the static cast valid.
        while (server_.hasPendingConnections())
            serve(static_cast<QSslSocket*>(server_.nextPendingConnection()));
    });
    // Port 0 lets the system pick a free port; url reads the actual one back.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
}

TestHttpsServer::~TestHttpsServer() = default;

QString TestHttpsServer::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

QSslConfiguration TestHttpsServer::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({ certificate_ });
    return configuration;
}

void TestHttpsServer::serve(QSslSocket* socket)
{
    // Shared with the handler below, so a request that arrives in several pieces is gathered
    // across its calls.
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n"))
            return;
        ++requests_;
        // "GET /feed HTTP/1.1" splits into three words and the second is the path. A line without
        // a space leaves the path empty.
        const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
        const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        request->clear();
        const Answer answer = answers_.value(path, Answer { 404, "not here", {}, -1 });
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        // The length announced is that of the whole body, even when stopAfter cuts it: with 1000
        // bytes and stopAfter 400, the client can tell that 600 are missing.
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        // Trickling is looked at before stopAfter, so a path with both set is trickled. The timer
        // is the socket's child and goes away with it.
        if (const int every = trickles_.value(path, 0); every > 0) {
            auto* timer = new QTimer(socket);
            QObject::connect(
                timer, &QTimer::timeout, socket, [socket, timer, body = answer.body, sent = 0]() mutable {
                    if (sent == body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(body.mid(sent++, 1));
                });
            timer->start(every);
            return;
        }
        // 0 counts as set and sends the head alone; the default of -1 goes on to the full body.
        if (answer.stopAfter >= 0) {
            socket->write(answer.body.left(answer.stopAfter));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->write(answer.body);
        socket->disconnectFromHost();
    });
}

TestSigningKey::TestSigningKey()
    : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
{
}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

QByteArray TestSigningKey::publicKey() const
{
    QByteArray raw(32, '\0');
    // Tells OpenSSL the buffer's size on the way in and receives the number of bytes written.
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(
        static_cast<EVP_PKEY*>(key_), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return raw;
}

QByteArray TestSigningKey::sign(const QByteArray& data) const
{
    QByteArray signature(64, '\0');
    size_t length = 64;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the whole message is signed in one
    // call.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_));
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
        reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

QByteArray makeArchive(const QString& tree)
{
    QTemporaryFile archive;
    EXPECT_TRUE(archive.open());
    QProcess tar;
    tar.setWorkingDirectory(tree);
    // With sh -c, the first argument after the script becomes $0, so the archive's path needs no
    // quoting into the script text. The shell expands the star, which leaves out top-level names
    // that start with a dot.
    tar.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("tar -czf \"$0\" *"), archive.fileName() });
    EXPECT_TRUE(tar.waitForFinished(30'000));
    EXPECT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    archive.seek(0);
    return archive.readAll();
}

} // namespace kelvara::test
