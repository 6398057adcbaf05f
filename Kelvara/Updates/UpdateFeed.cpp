/*
 * Turns the bytes of the update feed into an UpdateOffer, or into one sentence saying why they
 * can't be used. readFeed() takes the fields in turn and stops at the first bad one through
 * refuse(), so an offer comes out only when the whole feed has passed. isNewer() then weighs that
 * offer against the running copy.
 */
#include "Kelvara/Updates/UpdateFeed.hpp"

#include "Engine/Rules/AppLocation.hpp"
#include "Kelvara/Net/UpdateFetch.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace kelvara::app {

namespace {

FeedReading refuse(const QString& detail)
{
    return { std::nullopt, QStringLiteral("The update information could not be read (%1).").arg(detail) };
}

} // namespace

FeedReading readFeed(const QByteArray& body)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Broken JSON gives a null document, which is no object either, so this one test covers bad
    // syntax as well as a bare array.
    if (!document.isObject())
        return refuse(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    UpdateOffer offer;
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue build = object.value(QStringLiteral("build"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    const QJsonValue signature = object.value(QStringLiteral("ed25519"));
    const QJsonValue notes = object.value(QStringLiteral("notes"));

    if (!version.isString() || version.toString().trimmed().isEmpty())
        return refuse(QStringLiteral("no version"));
    offer.version = version.toString().trimmed();
    // 45 passes and is kept as the text "45"; 45.5 differs from its floor and is refused, and so
    // is -1.
    if (!build.isDouble() || build.toDouble() != std::floor(build.toDouble()) || build.toDouble() < 0)
        return refuse(QStringLiteral("no build number"));
    offer.build = QString::number(build.toInteger());
    if (!url.isString())
        return refuse(QStringLiteral("no archive address"));
    offer.url = QUrl(url.toString(), QUrl::StrictMode);
    if (!isSecureAddress(offer.url))
        return refuse(QStringLiteral("the archive address is not https"));
    // A missing or non-number size reads as -1. 0.5 fails the floor test, 0 is below 1, and
    // 209715200 is the largest size let through.
    const double bytes = size.toDouble(-1);
    if (!size.isDouble() || bytes != std::floor(bytes) || bytes < 1 || bytes > double(archiveLimit))
        return refuse(QStringLiteral("the archive size is missing or out of range"));
    offer.size = static_cast<qint64>(bytes);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!sha256.isString() || !hex.match(sha256.toString()).hasMatch())
        return refuse(QStringLiteral("no SHA-256 digest"));
    offer.sha256 = QByteArray::fromHex(sha256.toString().toLatin1());
    if (!signature.isString())
        return refuse(QStringLiteral("no signature"));
    // Strict decoding refuses a stray character instead of skipping over it.
    const auto decoded = QByteArray::fromBase64Encoding(
        signature.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return refuse(QStringLiteral("the signature is not 64 bytes of base64"));
    offer.signature = decoded.decoded;
    // Missing or null notes leave the field empty; long ones are cut, not refused.
    if (!notes.isUndefined() && !notes.isNull()) {
        if (!notes.isString())
            return refuse(QStringLiteral("the notes are not text"));
        offer.notes = notes.toString().left(notesLimit);
    }
    return { offer, {} };
}

bool isNewer(const UpdateOffer& offer, const QString& runningVersion, const QString& runningBuild)
{
    // The running copy goes first, as the installed side; swapping the pairs would turn the answer
    // round.
    return AppLocation::installedState(runningVersion.toStdString(), runningBuild.toStdString(),
               offer.version.toStdString(), offer.build.toStdString())
        == AppLocation::Installed::older;
}

} // namespace kelvara::app
