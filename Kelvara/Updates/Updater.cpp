/*
 * Carries an update from the feed check to the folder swap. start() decides whether this copy may
 * update at all and arms a timer; a check then runs through feedArrived(), download(),
 * downloadFinished() and unpacked() to a staged folder, which install() swaps in at a quiet moment
 * or when the user asks. stage_ says what the one shared fetch is busy with, byHand_ whether the
 * outcome is shown or just logged, and window_ what the update window displays. Both windowChanged
 * and stateChanged tell listeners to read the state again.
 */
#include "Kelvara/Updates/Updater.hpp"

#include "Kelvara/Net/UpdateFetch.hpp"
#include "Kelvara/State/QuietMoment.hpp"
#include "Kelvara/Updates/FolderCopy.hpp"
#include "Kelvara/Updates/MoveToApplications.hpp"
#include "Kelvara/Updates/UpdateArchive.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/ProcessLauncher.hpp"
#include "Platform/Scheduler.hpp"
#include "Platform/SessionNotices.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logUpdates, "kelvara.updates")

const std::string checkKey = "updates.checkAutomatically";
const std::string downloadKey = "updates.downloadAutomatically";
const std::string lastCheckedKey = "updates.lastChecked";

// A rename moves the whole folder in one step or fails. It doesn't fall back to copying, so no
// half-filled folder is left behind.
bool renamed(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

UpdateConfig UpdateConfig::fromBuild()
{
    UpdateConfig config;
    config.feedUrl = QUrl(buildFacts().feedUrl, QUrl::StrictMode);
    const auto key = QByteArray::fromBase64Encoding(
        buildFacts().publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A key that doesn't decode is not taken over, and start() turns updates off unless it finds
    // 32 bytes.
    if (key)
        config.publicKey = key.decoded;
    config.tls = QSslConfiguration::defaultConfiguration();
    return config;
}

Updater::Updater(UpdateConfig config, RunningCopy copy, AppLocation::Verdict verdict,
    UpdaterServices services, QObject* parent)
    : QObject(parent)
    , config_(std::move(config))
    , copy_(std::move(copy))
    , verdict_(verdict)
    , services_(services)
{
    // Done in the constructor because start() reads both switches.
    services_.defaults.registerDefaults({ { checkKey, true }, { downloadKey, true } });
}

Updater::~Updater()
{
    for (const auto watcher : watchers_)
        services_.notices.unwatch(watcher);
    if (archive_)
        archive_->remove();
}

// "1.2" and "45" give "1.2 (45)"; an empty build gives "1.2 (?)".
QString Updater::versionText(const QString& version, const QString& build)
{
    return QStringLiteral("%1 (%2)").arg(
        version.isEmpty() ? QStringLiteral("?") : version, build.isEmpty() ? QStringLiteral("?") : build);
}

// Works once; later calls return at once. Each early return leaves fetch_ unmade and no check
// scheduled, and checkByHand() relies on status_ being running before it goes near the fetch.
void Updater::start()
{
    if (started_)
        return;
    started_ = true;
    if (config_.feedUrl.isEmpty() || !isSecureAddress(config_.feedUrl) || config_.publicKey.size() != 32) {
        qCInfo(logUpdates) << "this build has no update address: updates are off";
        return;
    }
    if (!copy_.portable) {
        status_ = UpdateStatus::managedBySystem;
        emit stateChanged();
        return;
    }
    if (!verdict_.isFine()) {
        status_ = UpdateStatus::notInApplications;
        emit stateChanged();
        return;
    }
    // The swap renames the installed folder, which needs write permission on the folder around it,
    // not just on Kelvara's own.
    const QString parent = QFileInfo(copy_.folder).absolutePath();
    if (!QFileInfo(parent).isWritable()) {
        qCWarning(logUpdates) << "the folder holding Kelvara is not writable; updates cannot go in";
        status_ = UpdateStatus::failed;
        emit stateChanged();
        return;
    }
    status_ = UpdateStatus::running;
    fetch_ = std::make_unique<UpdateFetch>(config_.tls);
    connect(fetch_.get(), &UpdateFetch::progress, this, [this](qint64 received) {
        received_ = received;
        emit windowChanged();
    });
    // The feed and the archive share this fetch and its one finished signal, so stage_ decides who
    // gets the result.
    connect(fetch_.get(), &UpdateFetch::finished, this, [this](const QString& error) {
        if (stage_ == Stage::checking)
            feedArrived(error);
        else if (stage_ == Stage::downloading)
            downloadFinished(error);
    });
    canCheck_ = true;
    // Reading must not write back. With checking on and downloading off the switch reads as off,
    // and without this guard the setter would store checking as off too.
    readingSettings_ = true;
    setInstallsAutomatically(
        services_.defaults.boolValue(checkKey) && services_.defaults.boolValue(downloadKey));
    readingSettings_ = false;
    // A stored time that doesn't parse is ignored.
    if (const auto stored = services_.defaults.stringValue(lastCheckedKey)) {
        const QDateTime when = QDateTime::fromString(QString::fromStdString(*stored), Qt::ISODate);
        if (when.isValid())
            lastChecked_ = when;
    }
    // Three signs that the user has stepped away. They may come when nothing is staged;
    // installAtQuietMoment() sorts that out.
    for (const auto notice : { platform::SessionNotice::screenIsLocked,
             platform::SessionNotice::screensDidSleep, platform::SessionNotice::sessionDidResignActive }) {
        watchers_.push_back(services_.notices.watch(notice, [self = QPointer(this)] {
            if (self)
                self->installAtQuietMoment();
        }));
    }
    scheduleCheck(firstCheckAfter);
    emit stateChanged();
}

void Updater::setInstallsAutomatically(bool on)
{
    const bool changed = installsAutomatically_ != on;
    installsAutomatically_ = on;
    // Runs even when the value is unchanged, so a mixed pair is levelled: checking on with
    // downloading off already reads as off, and setting it off again stores both as off.
    if (!readingSettings_)
        pushAutomaticSettings();
    if (changed)
        emit stateChanged();
}

QString Updater::whenItGoesIn() const
{
    // With automatic installs off no quiet moment installs it: only the button does.
    return installsAutomatically_
        ? QStringLiteral("It goes in quietly the next time your computer is locked.")
        : QStringLiteral("Automatic installs are off, so it waits for you to choose Restart to Update.");
}

void Updater::pushAutomaticSettings()
{
    if (services_.defaults.boolValue(checkKey) != installsAutomatically_)
        services_.defaults.setObject(checkKey, installsAutomatically_);
    if (services_.defaults.boolValue(downloadKey) != installsAutomatically_)
        services_.defaults.setObject(downloadKey, installsAutomatically_);
}

void Updater::scheduleCheck(double after)
{
    // The timer may fire after the updater is gone; the QPointer is then null and nothing happens.
    services_.scheduler.startOneShot(after, [self = QPointer(this)] {
        if (self)
            self->scheduledCheck();
    });
}

void Updater::scheduledCheck()
{
    // The next check is booked before any of the returns below, or one skipped check would end the
    // whole series.
    scheduleCheck(checkEvery);
    // Once an update is staged and waiting, scheduled checks look no further.
    if (!services_.defaults.boolValue(checkKey) || stage_ != Stage::idle || waitingVersion_)
        return;
    if (isBusy()) {
        qCInfo(logUpdates) << "scheduled check refused: The welcome is open.";
        return;
    }
    byHand_ = false;
    check();
}

// The user asked, so every path but one answers at once: a notice, or the window of work already
// under way. Otherwise the check starts and its result is shown when it arrives.
void Updater::checkByHand()
{
    if (status_ != UpdateStatus::running) {
        showUnavailableNotice();
        return;
    }
    if (waitingVersion_) {
        showNotice(QStringLiteral("Kelvara %1 is ready").arg(*waitingVersion_),
            whenItGoesIn()
                + QStringLiteral(" To have it now, use Restart to Update in Kelvara Settings › General."));
        return;
    }
    // Set before looking at the stage, so that a scheduled check already running becomes one whose
    // result is shown, without a second request.
    byHand_ = true;
    if (stage_ == Stage::downloading || stage_ == Stage::unpacking) {
        setWindow(Window::downloading);
        return;
    }
    if (stage_ == Stage::idle)
        check();
}

void Updater::check()
{
    // Comes before get(), because the finished handler drops a result that arrives in another
    // stage.
    stage_ = Stage::checking;
    setCanCheck(false);
    fetch_->setDeadline(feedDeadline);
    fetch_->get(config_.feedUrl, feedLimit);
}

void Updater::feedArrived(const QString& error)
{
    // Back to idle first, so that each return below leaves a new check possible and download() can
    // set its own stage.
    stage_ = Stage::idle;
    setCanCheck(true);
    if (!error.isEmpty()) {
        qCWarning(logUpdates) << "update check failed:" << error;
        // Reads the flag and clears it in one step, so a later scheduled check stays silent.
        if (std::exchange(byHand_, false))
            showCouldNotCheck(error);
        return;
    }
    const FeedReading reading = readFeed(fetch_->body());
    // A feed that arrived counts as a check even if it can't be read; a failed fetch does not.
    lastChecked_ = QDateTime::currentDateTimeUtc();
    services_.defaults.setObject(lastCheckedKey, lastChecked_->toString(Qt::ISODate).toStdString());
    emit stateChanged();
    if (!reading.offer) {
        qCWarning(logUpdates) << reading.error;
        if (std::exchange(byHand_, false))
            showCouldNotCheck(reading.error);
        return;
    }
    if (!isNewer(*reading.offer, copy_.version, copy_.build)) {
        if (std::exchange(byHand_, false))
            showNotice(QStringLiteral("You're up to date!"),
                QStringLiteral("Kelvara %1 is the newest version.").arg(copy_.version));
        return;
    }
    offer_ = reading.offer;
    qCInfo(logUpdates) << "Kelvara" << offer_->version << "is available";
    // The quiet path needs both a scheduled check and the download switch on. In the other case
    // the user is asked first, and the flag is set so that later steps show themselves too.
    if (byHand_ || !services_.defaults.boolValue(downloadKey)) {
        byHand_ = true;
        setWindow(Window::found);
    } else {
        download();
    }
}

void Updater::installFound()
{
    // A second press finds the stage no longer idle and does nothing.
    if (!offer_ || stage_ != Stage::idle || status_ != UpdateStatus::running)
        return;
    byHand_ = true;
    download();
}

void Updater::download()
{
    const QString parent = QFileInfo(copy_.folder).absolutePath();
    // The file lies beside the installed folder under a hidden name, with the X's replaced to make
    // it unique.
    archive_ = std::make_unique<QTemporaryFile>(parent + QStringLiteral("/.Kelvara-download-XXXXXX"));
    if (!archive_->open()) {
        archive_.reset();
        failed(QStringLiteral("There is no room beside Kelvara to download the update."));
        return;
    }
    stage_ = Stage::downloading;
    received_ = 0;
    setCanCheck(false);
    if (byHand_)
        setWindow(Window::downloading);
    fetch_->setDeadline(archiveDeadline);
    // The offered size is both cap and exact length: for 5000000 bytes, one byte more stops the
    // fetch and one fewer fails it.
    fetch_->get(offer_->url, offer_->size, archive_.get(), offer_->size);
}

void Updater::cancelDownload()
{
    if (stage_ == Stage::downloading) {
        // The fetch writes into archive_ through a plain pointer, so it has to stop before the
        // file is destroyed.
        fetch_->cancel();
        archive_.reset();
        stage_ = Stage::idle;
        setCanCheck(true);
    }
    // While unpacking, just this part runs: the window closes, the work goes on unseen and its
    // result is still staged.
    byHand_ = false;
    setWindow(Window::closed);
}

void Updater::downloadFinished(const QString& error)
{
    QString problem = error;
    // The worker opens the archive by name, so bytes still in this object's buffer would be
    // missing there.
    if (problem.isEmpty() && !archive_->flush())
        problem = QStringLiteral("The update could not be saved beside Kelvara.");
    if (!problem.isEmpty()) {
        // Failures take the same way as results, so stage, check button and temporary file are
        // reset in one place.
        unpacked(Staged { {}, {}, problem });
        return;
    }
    // Reading the whole archive, tar and the checks of what it unpacked take long: they run off the
    // interface thread, on copies of what they need.
    stage_ = Stage::unpacking;
    // The finished signal brings the result back to this object's thread. It is connected before
    // setFuture() so that a quick end can't be missed.
    auto* watcher = new QFutureWatcher<Staged>(this);
    connect(watcher, &QFutureWatcher<Staged>::finished, this, [this, watcher] {
        watcher->deleteLater();
        unpacked(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([archive = archive_->fileName(), offer = *offer_, key = config_.publicKey,
                              parent = QFileInfo(copy_.folder).absolutePath()] {
            // Nothing in the archive is opened before its signature holds.
            const QString refused = verifyArchive(archive, offer, key);
            return refused.isEmpty() ? stageArchive(archive, parent, offer) : Staged { {}, {}, refused };
        }));
}

void Updater::unpacked(const Staged& staged)
{
    stage_ = Stage::idle;
    setCanCheck(true);
    // Deletes the downloaded file. It had to exist until now, because the worker was reading it by
    // name.
    archive_.reset();
    if (!staged.error.isEmpty()) {
        failed(staged.error);
        return;
    }
    staged_ = staged.folder;
    // The build is added when the version alone would look unchanged: running 1.2 (45) and offered
    // 1.2 (46) gives "1.2 (46)", while an offered 1.3 stays "1.3".
    waitingVersion_ = offer_->version == copy_.version
        ? QStringLiteral("%1 (%2)").arg(offer_->version, offer_->build)
        : offer_->version;
    qCInfo(logUpdates) << "Update" << *waitingVersion_ << "is ready; waiting for a quiet moment";
    emit stateChanged();
    if (byHand_)
        setWindow(Window::ready);
    // If the screen is already locked, its notice has passed and won't come again for this lock,
    // so the moment is tested here as well.
    if (isQuietMoment(quietMomentFlags(services_.session)))
        installAtQuietMoment();
}

void Updater::failed(const QString& reason)
{
    qCWarning(logUpdates) << "update stopped:" << reason;
    if (!std::exchange(byHand_, false))
        return;
    // Set before setWindow(), whose signal makes the window read it.
    errorText_ = reason;
    setWindow(Window::error);
}

void Updater::installAtQuietMoment()
{
    // Returning here loses nothing: the staged folder stays for the next quiet moment.
    if (staged_.isEmpty() || installing_ || !installsAutomatically_ || isBusy())
        return;
    qCInfo(logUpdates) << "Installing" << waitingVersion_.value_or(QStringLiteral("?"))
                       << "at a quiet moment";
    install(false);
}

// The user's own choice, so neither the automatic switch nor isBusy() holds it back.
void Updater::restartToUpdate()
{
    if (staged_.isEmpty() || installing_)
        return;
    qCInfo(logUpdates) << "Installing" << waitingVersion_.value_or(QStringLiteral("?"))
                       << "now (asked in Settings)";
    install(true);
}

void Updater::install(bool askedInSettings)
{
    installing_ = true;
    emit stateChanged();
    // Lets go of the latch if the program is still here after installLatch, be it from a failed
    // swap or a quit that didn't happen. Until then further requests are ignored.
    services_.scheduler.startOneShot(installLatch, [self = QPointer(this)] {
        if (self && self->installing_) {
            self->installing_ = false;
            emit self->stateChanged();
        }
    });
    const QString problem = swapIntoPlace();
    if (problem.isEmpty()) {
        if (quit)
            quit();
        return;
    }
    qCWarning(logUpdates) << "the update could not go in:" << problem;
    // A failure at a quiet moment is just logged, as nobody is there to read it.
    if (askedInSettings) {
        byHand_ = true;
        failed(problem);
    }
}

// For the case where a rename back has failed too. The sentence gives both full paths, since the
// user has to finish by hand.
QString Updater::leftAside(const QString& previous) const
{
    qCCritical(logUpdates) << "the old copy could not go back from" << previous << "to" << copy_.folder;
    return QStringLiteral("Kelvara couldn't put itself back after the update failed. Your copy is safe in "
                          "\"%1\": rename it to \"%2\".")
        .arg(previous, copy_.folder);
}

// Two renames, each undone if a later step fails. For /opt/Kelvara at 1.2 and an offered 1.3, the
// old folder becomes /opt/.Kelvara-previous-1.2, then /opt/.Kelvara-staged-1.3/Kelvara becomes
// /opt/Kelvara. Returns an empty string once the new copy is started. A slash in the version turns
// into an underscore, because it would otherwise name a subfolder.
QString Updater::swapIntoPlace()
{
    const QString parent = QFileInfo(copy_.folder).absolutePath();
    const QString previous
        = parent + QStringLiteral("/.Kelvara-previous-") + QString(copy_.version).replace(u'/', u'_');
    // A previous folder left by an earlier swap that never finished is ours to clear.
    if (QFileInfo::exists(previous) && !(isKelvaraFolder(previous) && removeFolder(previous)))
        return QStringLiteral("An earlier update left a folder beside Kelvara that is in the way.");
    if (!renamed(copy_.folder, previous))
        return QStringLiteral("Kelvara couldn't make room for the update.");
    if (!renamed(staged_, copy_.folder)) {
        if (!renamed(previous, copy_.folder))
            return leftAside(previous);
        return QStringLiteral("Kelvara couldn't put the update in place.");
    }
    // The old folder is not removed here; the new copy is given its path and this process's
    // number.
    const std::vector<std::string> arguments { afterMoveFlag, std::to_string(services_.launcher.processId()),
        updatedFromFlag, previous.toStdString() };
    if (!services_.launcher.startDetached(
            (copy_.folder + QStringLiteral("/bin/kelvara")).toStdString(), arguments)) {
        // The new copy goes back to wait; only then is there room for the old one.
        if (!renamed(copy_.folder, staged_) || !renamed(previous, copy_.folder))
            return leftAside(previous);
        return QStringLiteral("The new Kelvara couldn't be started, so this one stays.");
    }
    syncFolder(parent);
    // Takes away the stage folder, which the rename has emptied; rmdir leaves a folder that still
    // holds something. It needs staged_, so the clearing comes after.
    QDir().rmdir(QFileInfo(staged_).absolutePath());
    // With nothing staged, both ways into install() now return early.
    staged_.clear();
    return {};
}

void Updater::closeWindow()
{
    if (window_ == Window::downloading)
        return cancelDownload();
    // Later on a finished update just hides the window: the staged folder stays and can still go
    // in.
    byHand_ = false;
    setWindow(Window::closed);
}

void Updater::showNotice(const QString& title, const QString& message)
{
    // An earlier notice is overwritten, and the signal goes out even if one is already showing.
    notice_ = Notice { title, message };
    emit noticeChanged();
}

// We keep no support address: the README says where a problem goes.
void Updater::showCouldNotCheck(const QString& why)
{
    showNotice(QStringLiteral("Kelvara couldn't check for updates"),
        why
            + QStringLiteral(
                " Please try again later. If it keeps happening, the \"Reporting a problem\" part "
                "of Kelvara's README says where to tell us."));
}

void Updater::showUnavailableNotice()
{
    switch (status_) {
    case UpdateStatus::notInApplications:
        showNotice(QStringLiteral("Kelvara updates itself from Applications"),
            QStringLiteral(
                "Move Kelvara into your Applications folder, and it will keep itself up to date quietly."));
        return;
    case UpdateStatus::testBuild:
        showNotice(QStringLiteral("Updates are off in this test build"),
            QStringLiteral(
                "This copy was built without an update address, so it doesn't look for new versions."));
        return;
    case UpdateStatus::managedBySystem:
        showNotice(QStringLiteral("Your system keeps Kelvara up to date"),
            QStringLiteral(
                "Kelvara came with your system's packages, so new versions arrive with its software "
                "updates."));
        return;
    case UpdateStatus::failed:
    case UpdateStatus::running:
        showCouldNotCheck(
            QStringLiteral("Kelvara can't write to the folder it lies in, so it can't update itself there."));
        return;
    }
}

void Updater::closeNotice()
{
    // Silent when there is nothing to close, so listeners hear of real changes alone.
    if (!notice_)
        return;
    notice_.reset();
    emit noticeChanged();
}

void Updater::setWindow(Window window)
{
    // Just closed to closed is dropped. Asking for the window already on show signals again, so
    // its text is read afresh.
    if (window == Window::closed && window_ == Window::closed)
        return;
    window_ = window;
    emit windowChanged();
}

void Updater::setCanCheck(bool can)
{
    if (can == canCheck_)
        return;
    canCheck_ = can;
    emit stateChanged();
}

} // namespace kelvara::app
