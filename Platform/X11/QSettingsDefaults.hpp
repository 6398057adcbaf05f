#pragma once

#include "Platform/Defaults.hpp"

#include <QElapsedTimer>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvara::platform {

class UserNotices;

// User defaults in one QSettings INI file (~/.config/Kelvara/Kelvara.conf unless a path is given).
// Scalars are written as plain text (numbers in their shortest exact form, non-finite ones as "inf",
// "-inf" and "nan"); a string array is written as a QSettings array group so that empty and one-item
// lists read back as lists. Values written by hand read back as text and go through the usual conversions.
//
// QSettings never touches the user's file: it works on a private copy (in a folder of this run's own), whose
// bytes Kelvara then writes over the file itself, atomically and checked. QSettings' own file handling would
// open a FIFO at the name and wait on it, wait for good on its lock file, and fail in a posted sync nobody
// reads; here every read is non-blocking and every write is checked.
//
// Before each write the file and its lock ("Kelvara.conf.lock", kept for other QSettings users of the file)
// are looked at without opening them: anything but a regular file (a FIFO, a folder, a link, a device, a huge
// file at start) is renamed aside and the user is told. The lock is waited for at most `lockWait`. A write
// that fails keeps the file as it was; the user is told once, and it is tried again at the next change and
// at least every `retryInterval`. A list reads at most `maxListItems` items, whatever size the file claims.
class QSettingsDefaults final : public Defaults {
public:
    static constexpr qint64 maxFileBytes = 16LL * 1024 * 1024;
    static constexpr int maxListItems = 4096;
    static constexpr std::chrono::milliseconds lockWait { 300 };
    static constexpr std::chrono::milliseconds retryInterval { 60'000 };
    // Changes after the first are written together this long after the last one.
    static constexpr std::chrono::milliseconds writeDelay { 200 };

    QSettingsDefaults();
    explicit QSettingsDefaults(const QString& filePath);
    ~QSettingsDefaults() override;
    QSettingsDefaults(const QSettingsDefaults&) = delete;
    QSettingsDefaults& operator=(const QSettingsDefaults&) = delete;

    std::optional<DefaultsValue> storedObject(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;
    void removeObject(const std::string& key) override;

    // Writes pending changes to the file now; true when the file holds every change.
    bool sync();
    QString fileName() const { return wanted_; }
    // Whether changes wait to be written (a write failed or is due shortly).
    bool pending() const { return dirty_; }

    // Where something unusable at the file's name was last set aside; none when nothing was.
    const std::optional<QString>& setAside() const { return setAside_; }
    // Whether the last write of the file failed (the changes still wait).
    bool unwritable() const { return unwritable_; }
    // Tells the user what went wrong so far, and from now on what goes wrong later.
    void reportProblemsTo(UserNotices* notices);

private:
    struct Stamp {
        ino_t inode = 0;
        off_t size = -1;
        std::int64_t modified = 0; // ns
        bool operator==(const Stamp&) const = default;
    };
    struct SetAside {
        QString from;
        QString to;
        QString what; // "a folder, not a file Kelvara can use", ...
        bool whileRunning = false;
    };

    void openWorkingCopy(const QString& filePath);
    void changed();
    void scheduleWrite(std::chrono::milliseconds delay);
    bool writeFile();
    bool clearName(const QString& path, std::optional<QString> what = std::nullopt);
    void takeOutsideChanges();
    bool holdsEverything(const QByteArray& bytes);
    bool failed(const QString& body);
    void tellProblems();
    std::optional<Stamp> stampOf() const;

    QString wanted_;
    QString lockPath_;
    bool usable_ = true; // false: the name cannot be used this run, settings live only in the copy
    QString unusableWhy_; // "is a FIFO (...) and cannot be moved aside", ...
    std::unique_ptr<QTemporaryDir> working_;
    QString copyPath_;
    mutable std::unique_ptr<QSettings> settings_;
    std::optional<Stamp> lastSeen_; // the file as last read or written
    std::optional<QString> setAside_;
    std::vector<SetAside> untold_;
    std::optional<QString> failure_; // what the last failed write tells the user
    bool dirty_ = false;
    bool firstWritten_ = false;
    bool unwritable_ = false;
    quint64 checks_ = 0; // names each check of the copy afresh
    std::unique_ptr<QTimer> writeTimer_; // made at the first wait, where there is an event loop
    UserNotices* notices_ = nullptr;
};

} // namespace kelvara::platform
