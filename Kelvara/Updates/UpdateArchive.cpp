/*
 * Checks a downloaded update and unpacks it into a stage folder beside the installed one.
 * verifyArchive compares size, SHA-256 and signature on one in-memory read of the file.
 * stageArchive repeats none of these checks, so the caller has to run verifyArchive on the archive
 * first. After unpacking, the stage's contents are compared with the offer, and a stage that fails
 * is removed. Errors travel as text, with an empty string meaning success.
 */
#include "Kelvara/Updates/UpdateArchive.hpp"

#include "Kelvara/Updates/AppFolder.hpp"
#include "Kelvara/Updates/FolderCopy.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kelvara::app {

namespace {

const QString damaged = QStringLiteral("The downloaded update is damaged, so it was not installed.");

bool signatureHolds(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    // The calls below pass the lengths 32 and 64 along with raw pointers, so a shorter array would
    // be read past its end.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 hashes the message itself. For the same reason
    // the data is verified in one call and cannot be fed in pieces.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match. A wrong signature gives 0 and other errors may be negative, so a plain
    // truth test would accept some failures.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()), 64,
               reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
}

// A link whose target, resolved by the file system (links within it followed, ".." taken after them), leaves
// `top` or leads nowhere.
bool leadsOutside(const std::filesystem::path& link, const std::filesystem::path& top)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(link, error);
    if (error)
        return true;
    // Paths are compared part by part, and the link is inside when every part of top was matched.
    // With top /a/Kelvara, /a/Kelvara/lib passes but /a/Kelvara2 does not, although a comparison
    // of plain strings would see a common prefix.
    const auto [mismatch, rest] = std::mismatch(top.begin(), top.end(), resolved.begin(), resolved.end());
    return mismatch != top.end();
}

// Only regular files, folders and links that stay inside may come in: a device node, a FIFO or a socket
// (tar makes them when it runs as root) never does.
QString checkEntries(const QString& folder)
{
    std::error_code error;
    // Resolved link targets are compared with this path, so it has to be canonical too; a link in
    // one of its parents would otherwise make each inner link seem to lead outside.
    const std::filesystem::path top = std::filesystem::canonical(folder.toStdString(), error);
    if (error)
        return QStringLiteral("The update is not a Kelvara folder.");
    // The iterator does not descend into linked folders, and symlink_status looks at the link and
    // not its target. Errors end the loop without throwing, and the last line turns them into a
    // message.
    for (auto it = std::filesystem::recursive_directory_iterator(top, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (std::filesystem::is_symlink(status)) {
            if (leadsOutside(it->path(), top))
                return QStringLiteral("The update has a link leading out of its folder.");
        } else if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status)) {
            return QStringLiteral("The update holds something that is neither a file nor a folder.");
        }
    }
    return error ? QStringLiteral("The update could not be read after unpacking.") : QString();
}

QString checkStage(const QString& stage, const UpdateOffer& offer)
{
    // Hidden and system entries are listed as well, so a stray dot file or a dangling link beside
    // the Kelvara folder is enough to refuse the update.
    const QStringList top
        = QDir(stage).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (top != QStringList { QStringLiteral("Kelvara") })
        return QStringLiteral("The update does not hold one Kelvara folder.");
    const QString folder = stage + QStringLiteral("/Kelvara");
    if (const QString odd = checkEntries(folder); !odd.isEmpty())
        return odd;
    if (!isKelvaraFolder(folder))
        return QStringLiteral("The update is not a Kelvara folder.");
    // As the folder passed isKelvaraFolder, the marker is used without a further test. Version and
    // build must both equal the offer's, so a genuine archive of another release is refused.
    const auto marker = readFolderMarker(folder);
    if (marker->version != offer.version || marker->build != offer.build)
        return QStringLiteral("The update's version is not the one announced.");
    const QFileInfo program(folder + QStringLiteral("/bin/kelvara"));
    // Links inside the folder are allowed in general, but the program itself has to be a regular
    // file.
    if (program.isSymLink() || !program.isFile() || !program.isExecutable())
        return QStringLiteral("The update has no Kelvara program.");
    return {};
}

} // namespace

QString verifyArchive(const QString& path, const UpdateOffer& offer, const QByteArray& publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The downloaded update could not be read.");
    if (file.size() != offer.size)
        return QStringLiteral("The download is not the size announced, so it was not installed.");
    // Read once, within the size cap the download already enforced.
    const QByteArray data = file.read(offer.size + 1);
    // One byte more than announced was asked for, so a file that grew after the size test gives a
    // longer result and is refused here.
    if (data.size() != offer.size)
        return QStringLiteral("The download is not the size announced, so it was not installed.");
    if (QCryptographicHash::hash(data, QCryptographicHash::Sha256) != offer.sha256)
        return damaged;
    if (!signatureHolds(data, offer.signature, publicKey))
        return QStringLiteral("The update's signature does not match, so it was not installed.");
    return {};
}

Staged stageArchive(const QString& archive, const QString& parent, const UpdateOffer& offer)
{
    Staged staged;
    // A slash in the version would add a folder level, so "2.0/1" becomes ".Kelvara-staged-2.0_1".
    staged.stage = parent + QStringLiteral("/.Kelvara-staged-") + QString(offer.version).replace(u'/', u'_');
    // A stage left by an earlier try is ours to replace.
    removeFolder(staged.stage);
    if (!QDir().mkpath(staged.stage)) {
        staged.error = QStringLiteral("There is no room beside Kelvara to unpack the update.");
        return staged;
    }
    QProcess tar;
    tar.start(QStringLiteral("tar"),
        { QStringLiteral("-xzf"), archive, QStringLiteral("-C"), staged.stage,
            QStringLiteral("--no-same-owner") });
    // The wait is false if tar could not be started or needs more than two minutes. The exit code
    // means something only after a normal exit, so that is tested before it.
    const bool unpacked
        = tar.waitForFinished(120'000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    staged.error = unpacked ? checkStage(staged.stage, offer) : damaged;
    if (!staged.error.isEmpty()) {
        removeFolder(staged.stage);
        return staged;
    }
    // The folder is set only on success, so a caller can tell the outcome from it or from the
    // empty error. It lies inside the stage, which stays on disk after this returns.
    staged.folder = staged.stage + QStringLiteral("/Kelvara");
    return staged;
}

} // namespace kelvara::app
