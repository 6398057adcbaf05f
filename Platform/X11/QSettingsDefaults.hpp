#pragma once

#include "Platform/Defaults.hpp"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kelvara::platform {

class UserNotices;
struct FileWrite;

// User defaults in one INI file in QSettings' format (~/.config/Kelvara/Kelvara.conf unless a path is given).
// Scalars are written as plain text (numbers in their shortest exact form, non-finite ones as "inf", "-inf"
// and "nan"); a string array is written as a QSettings array group so that empty and one-item lists read
// back as lists. Values written by hand read back as text and go through the usual conversions.
//
// The settings live in a map of this object's own, with the keys changed since the last write. QSettings
// only turns bytes into values and back, on files of a private folder, each under a fresh name and each
// synced by hand: it never holds the settings between two calls, so no update it posts can write anything
// later, and it never opens the user's file (a FIFO there would hold it). Kelvara writes the file itself,
// atomically, and checks each write.
//
// Before each write the file is looked at again. When another program changed it since Kelvara last read or
// wrote it, the two are merged key by key: the keys this run changed keep this run's values, every other key
// takes the file's. A file emptied (or left with no key) while Kelvara holds settings is never taken as the
// truth: everything held is written back and the user is told once. A damaged file (one QSettings cannot
// parse, or that is no text) is copied aside as "Kelvara-damaged-<date>.conf" before anything overwrites it;
// while that copy cannot be made, the file is left as it is.
//
// A link at the name whose final target is a regular file (a dotfiles set-up) is read through, and a write
// replaces the target in its own folder, the link staying. Anything else at the name or at its lock
// ("Kelvara.conf.lock", kept for other QSettings users of the file): a FIFO, a folder, a link to anything
// else, a device, a file too large at start, is renamed aside and the user is told. The lock is waited for
// at most `lockWait`. A write that fails keeps the file as it was; the user is told once, and it is tried
// again at the next change and at least every `retryInterval`. A list reads at most `maxListItems` items,
// whatever size the file claims.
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
    // The same as the program ends: a write that fails now is told as final, with no later try promised.
    bool syncAtEnd();
    QString fileName() const { return wanted_; }
    // Whether changes wait to be written (a write failed or is due shortly).
    bool pending() const { return dirty_; }

    // Where something unusable at the file's name (or a damaged file's copy) was last set aside; none when
    // nothing was.
    const std::optional<QString>& setAside() const { return setAside_; }
    // Whether the last write of the file failed (the changes still wait).
    bool unwritable() const { return unwritable_; }
    // Tells the user what went wrong so far, and from now on what goes wrong later.
    void reportProblemsTo(UserNotices* notices);

private:
    // What a file's bytes hold.
    struct Parsed {
        enum class Kind : int { settings, blank, damaged };
        Kind kind = Kind::blank;
        QVariantMap values; // QSettings' keys ("group/key", "list/1/value") and values
        bool text = true; // UTF-8 without NUL bytes: what could be parsed of a damaged file is worth reading
    };
    struct Notice {
        std::string title;
        QString body;
    };

    void readAtStart(const QString& filePath);
    void changed(const QString& key);
    void scheduleWrite(std::chrono::milliseconds delay);
    bool writeFile();
    bool clearName(const QString& path, std::optional<QString> what = std::nullopt);
    bool takeOutsideChanges();
    FileWrite keepDamaged(const QByteArray& bytes);
    QString freshWorkingName();
    std::optional<Parsed> parse(const QByteArray& bytes);
    std::optional<QByteArray> serialized();
    bool failed(const QString& body);
    void tell(const std::string& kind, const std::string& title, const QString& body);
    void tellProblems();

    QString wanted_;
    QString lockPath_;
    bool usable_ = true; // false: the name cannot be used this run, settings live only in memory
    QString unusableWhy_; // "is a FIFO (...) and cannot be moved aside", ...
    std::unique_ptr<QTemporaryDir> working_; // where QSettings parses and writes, each time afresh
    QVariantMap values_;
    std::set<QString> changedKeys_; // Defaults keys changed since the last write
    // The file's bytes as this run last read or wrote them; none when there was no file. Compared whole, not
    // by size and time: an edit of the same size within one tick of the file system's clock is seen too.
    std::optional<QByteArray> lastSeen_;
    std::optional<QString> setAside_;
    std::map<std::string, Notice> untold_; // by kind
    std::optional<QString> failure_; // what the last failed write tells the user
    bool dirty_ = false;
    bool firstWritten_ = false;
    bool unwritable_ = false;
    bool asideOwed_ = false; // a damaged file waits to be copied aside before it may be replaced
    bool ending_ = false;
    quint64 names_ = 0; // names each file in the working folder afresh
    std::unique_ptr<QTimer> writeTimer_; // made at the first wait, where there is an event loop
    UserNotices* notices_ = nullptr;
};

} // namespace kelvara::platform
