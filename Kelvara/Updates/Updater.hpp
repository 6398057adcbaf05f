#pragma once
// The one update state of the program: whether this copy updates itself, the check by hand and the
// scheduled checks against the signed feed, the silent download and staging, and the swap into
// place at a quiet moment (screen locked, screens asleep, session away) or on "Restart to Update".
// Main thread only.

#include "Engine/Rules/AppLocation.hpp"
#include "Kelvara/Updates/AppFolder.hpp"
#include "Kelvara/Updates/UpdateArchive.hpp"
#include "Kelvara/Updates/UpdateFeed.hpp"

#include <QDateTime>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryFile;

namespace kelvara::platform {
class Defaults;
class ProcessLauncher;
class Scheduler;
class SessionNotices;
class SessionSource;
} // namespace kelvara::platform

namespace kelvara::app {

class UpdateFetch;

enum class UpdateStatus { running, notInApplications, testBuild, failed, managedBySystem };

struct UpdateConfig {
    QUrl feedUrl; // https only; empty: no updates in this build
    QByteArray publicKey; // the raw 32-byte Ed25519 key releases are signed with
    QSslConfiguration tls;
    // From the build settings, with the system's certificate authorities.
    static UpdateConfig fromBuild();
};

struct UpdaterServices {
    platform::Scheduler& scheduler;
    platform::SessionNotices& notices;
    platform::SessionSource& session;
    platform::ProcessLauncher& launcher;
    platform::Defaults& defaults;
};

class Updater final : public QObject {
    Q_OBJECT
public:
    static constexpr double firstCheckAfter = 120;
    static constexpr double checkEvery = 24 * 60 * 60;
    static constexpr double installLatch = 60;
    // The whole of a fetch ends within these, however slowly the answer trickles in.
    static constexpr std::chrono::milliseconds feedDeadline { 60'000 };
    static constexpr std::chrono::milliseconds archiveDeadline { 300'000 };

    enum class Window { closed, found, downloading, ready, error };
    struct Notice {
        QString title;
        QString message;
    };

    Updater(UpdateConfig config, RunningCopy copy, AppLocation::Verdict verdict, UpdaterServices services,
        QObject* parent = nullptr);
    ~Updater() override;

    // True while a walk-through window is open: scheduled checks and quiet installs wait.
    std::function<bool()> isBusy = [] { return false; };
    // The normal quit path, after the updated copy was started.
    std::function<void()> quit;

    void start();
    void checkByHand();
    void restartToUpdate();
    void installAtQuietMoment();

    UpdateStatus status() const { return status_; }
    bool canCheck() const { return canCheck_; }
    bool installsAutomatically() const { return installsAutomatically_; }
    // When a waiting update goes in, as the automatic-install switch stands.
    QString whenItGoesIn() const;
    // The switch: drives both the automatic checks and the automatic downloads.
    void setInstallsAutomatically(bool on);
    std::optional<QDateTime> lastChecked() const { return lastChecked_; }
    std::optional<QString> waitingVersion() const { return waitingVersion_; }
    bool installing() const { return installing_; }
    static QString versionText(const QString& version, const QString& build);
    QString versionText() const { return versionText(copy_.version, copy_.build); }
    const RunningCopy& runningCopy() const { return copy_; }

    // ---- The update window
    Window window() const { return window_; }
    const std::optional<UpdateOffer>& offer() const { return offer_; }
    qint64 received() const { return received_; }
    const QString& errorText() const { return errorText_; }
    void installFound(); // "Install Update"
    void cancelDownload(); // "Cancel"
    void closeWindow(); // "Later", "OK"

    // ---- The notice: a small modeless message; a new one replaces the old
    const std::optional<Notice>& notice() const { return notice_; }
    void closeNotice();

signals:
    void stateChanged();
    void windowChanged();
    void noticeChanged();

private:
    enum class Stage { idle, checking, downloading, unpacking };

    void scheduleCheck(double after);
    void scheduledCheck();
    void check();
    void feedArrived(const QString& error);
    void download();
    void downloadFinished(const QString& error);
    void unpacked(const Staged& staged);
    void failed(const QString& reason);
    void install(bool askedInSettings);
    QString swapIntoPlace();
    // "Couldn't check" with the reason, then where to turn when it keeps happening.
    void showCouldNotCheck(const QString& why);
    // The old copy could not go back to its place: where it is and what to do.
    QString leftAside(const QString& previous) const;
    void showNotice(const QString& title, const QString& message);
    void showUnavailableNotice();
    void setWindow(Window window);
    void setCanCheck(bool can);
    void pushAutomaticSettings();

    UpdateConfig config_;
    RunningCopy copy_;
    AppLocation::Verdict verdict_;
    UpdaterServices services_;
    std::unique_ptr<UpdateFetch> fetch_;
    std::unique_ptr<QTemporaryFile> archive_;
    std::vector<std::uint64_t> watchers_;

    bool started_ = false;
    UpdateStatus status_ = UpdateStatus::testBuild;
    bool canCheck_ = false;
    bool installsAutomatically_ = true;
    bool readingSettings_ = false;
    std::optional<QDateTime> lastChecked_;
    std::optional<QString> waitingVersion_;
    bool installing_ = false;
    Stage stage_ = Stage::idle;
    bool byHand_ = false; // the running cycle shows itself in the window
    std::optional<UpdateOffer> offer_;
    QString staged_;
    qint64 received_ = 0;
    QString errorText_;
    Window window_ = Window::closed;
    std::optional<Notice> notice_;
};

} // namespace kelvara::app
