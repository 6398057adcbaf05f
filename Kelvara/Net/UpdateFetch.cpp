#include "Kelvara/Net/UpdateFetch.hpp"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace kelvara::app {

bool isSecureAddress(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

namespace {

constexpr int transferTimeout = 30'000;
constexpr int maxRedirects = 10;

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

} // namespace

UpdateFetch::UpdateFetch(QSslConfiguration tls, QObject* parent)
    : QObject(parent)
    , tls_(std::move(tls))
{
    network_.setCookieJar(nullptr);
    network_.setCache(nullptr);
    deadline_.setSingleShot(true);
    deadline_.setInterval(defaultDeadline);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            fail(Failure::timedOut, QStringLiteral("The download took too long, so it was stopped."));
    });
}

UpdateFetch::~UpdateFetch()
{
    cancel();
}

void UpdateFetch::get(const QUrl& url, qint64 cap, QIODevice* sink, std::optional<qint64> exactSize)
{
    cancel();
    body_.clear();
    received_ = 0;
    skipped_ = 0;
    redirects_ = 0;
    cap_ = cap;
    sink_ = sink;
    exactSize_ = exactSize;
    failure_ = Failure::none;
    if (!isSecureAddress(url)) {
        failure_ = Failure::insecure;
        // Reported after the caller's own bookkeeping, as a network answer would be.
        QMetaObject::invokeMethod(
            this, [this] { emit finished(QStringLiteral("The update address is not secure (https).")); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeout);
    request.setMaximumRedirectsAllowed(maxRedirects + 1);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    reply_ = network_.get(request);
    reply_->setReadBufferSize(readBufferBytes);
    deadline_.start();
    QNetworkReply* reply = reply_;
    // Judged once the reply's own handling of its head is over: Qt must not be aborted from within it.
    connect(
        reply, &QNetworkReply::metaDataChanged, this,
        [this, reply] {
            if (reply == reply_)
                judgeStatus(false);
        },
        Qt::QueuedConnection);
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (reply != reply_)
            return;
        if (!isSecureAddress(target))
            fail(Failure::insecure,
                QStringLiteral("The update address sent Kelvara to an address that is not secure."));
        else if (++redirects_ > maxRedirects)
            fail(Failure::redirectLoop, QStringLiteral("The update address redirects in a loop."));
        else {
            skipped_ = 0;
            emit reply->redirectAllowed();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == reply_)
            readSome();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == reply_)
            complete();
    });
}

void UpdateFetch::cancel()
{
    if (!reply_)
        return;
    deadline_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->abort();
    reply->deleteLater();
}

// Any answer but 200 ends the fetch: before its body is read where its status comes first, and
// otherwise when it ends. Redirects are Qt's to follow until then, and an interim status (1xx, which Qt
// also shows while it follows a redirect) says nothing yet.
bool UpdateFetch::judgeStatus(bool ended)
{
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt follows a redirect only once its body has passed, and does not hand that body over: one larger than
    // the fetch may be would hold the fetch until its deadline. Its announced length is judged at once.
    if (!ended && status.isValid() && isRedirect(status.toInt())) {
        bool known = false;
        const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > cap_) {
            failRedirectTooLarge();
            return true;
        }
    }
    if (!status.isValid() || status.toInt() == 200
        || (!ended && (status.toInt() < 200 || isRedirect(status.toInt()))))
        return false;
    fail(Failure::status, QStringLiteral("The update address answered with status %1.").arg(status.toInt()));
    return true;
}

void UpdateFetch::readSome()
{
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // A redirect's body is not ours to keep; one that comes without a length is counted as it passes.
        if (const qint64 passed = reply_->skip(reply_->bytesAvailable()); passed > 0) // -1 on an error
            skipped_ += passed;
        if (isRedirect(status) && skipped_ > cap_)
            failRedirectTooLarge();
        return;
    }
    const QByteArray chunk = reply_->readAll();
    received_ += chunk.size();
    if (received_ > cap_) {
        fail(Failure::tooLarge, QStringLiteral("The download was larger than announced, so it was stopped."));
        return;
    }
    if (sink_) {
        if (sink_->write(chunk) != chunk.size())
            fail(Failure::sink, QStringLiteral("The update could not be saved beside Kelvara."));
        else
            emit progress(received_);
    } else {
        body_ += chunk;
    }
}

void UpdateFetch::complete()
{
    // Qt ends a reply that comes back to an address it was sent from without an error, on the status of
    // no final answer.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (redirects_ > 0 && (status < 200 || isRedirect(status))) {
        fail(Failure::redirectLoop, QStringLiteral("The update address redirects in a loop."));
        return;
    }
    // An answer other than 200 says more than the transfer error Qt makes of it.
    if (judgeStatus(true))
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        const bool certificate = reply_->error() == QNetworkReply::SslHandshakeFailedError;
        fail(certificate ? Failure::certificate : Failure::unreachable,
            QStringLiteral("Kelvara couldn't reach its update address (%1).").arg(reply_->errorString()));
        return;
    }
    readSome();
    if (!reply_)
        return;
    if (exactSize_ && received_ != *exactSize_) {
        fail(Failure::wrongSize,
            QStringLiteral("The download is not the size announced, so it was not installed."));
        return;
    }
    deadline_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    emit finished({});
}

void UpdateFetch::failRedirectTooLarge()
{
    fail(Failure::redirectTooLarge,
        QStringLiteral(
            "The update address sent Kelvara on with an answer too large for a redirect, so it was "
            "refused."));
}

void UpdateFetch::fail(Failure failure, const QString& error)
{
    failure_ = failure;
    cancel();
    emit finished(error);
}

} // namespace kelvara::app
