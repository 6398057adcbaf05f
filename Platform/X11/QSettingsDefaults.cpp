#include "Platform/X11/QSettingsDefaults.hpp"

#include "Platform/SafeFiles.hpp"
#include "Platform/UserNotices.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kelvara::platform {

namespace {

const QString arraySize = QStringLiteral("size");
const QString arrayItem = QStringLiteral("value");

std::optional<DefaultsValue> fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return std::nullopt;
    case QMetaType::Bool:
        return DefaultsValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return DefaultsValue(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return DefaultsValue(value.toDouble());
    case QMetaType::QStringList: {
        std::vector<std::string> list;
        for (const QString& item : value.toStringList())
            list.push_back(item.toStdString());
        return DefaultsValue(std::move(list));
    }
    default:
        return DefaultsValue(value.toString().toStdString());
    }
}

} // namespace

QSettingsDefaults::QSettingsDefaults()
    : QSettingsDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kelvara/Kelvara.conf"))
{
}

QSettingsDefaults::QSettingsDefaults(const QString& filePath)
    : wanted_(filePath)
    , lockPath_(filePath + QStringLiteral(".lock"))
{
    openWorkingCopy(filePath);
}

QSettingsDefaults::~QSettingsDefaults()
{
    notices_ = nullptr; // whatever it was may be gone already, and no one is left to read a message
    if (dirty_)
        writeFile();
}

// The working copy lives in a folder of this run's own: the temporary folder, else the runtime folder. Where
// neither can be made, or the copy of the user's file cannot be written there, the stored settings are read
// into memory and kept there: a copy that lacks them must never be written over the user's file.
void QSettingsDefaults::openWorkingCopy(const QString& filePath)
{
    working_ = std::make_unique<QTemporaryDir>();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!working_->isValid() && !runtime.isEmpty()) // an empty one would put the folder at the root
        working_ = std::make_unique<QTemporaryDir>(runtime + QStringLiteral("/kelvara-settings-XXXXXX"));
    copyPath_ = working_->isValid() ? working_->filePath(QStringLiteral("Kelvara.conf"))
                                    : QStringLiteral("/dev/null/Kelvara.conf");

    QByteArray bytes;
    std::optional<Stamp> stamp;
    const NodeKind kind = nodeKind(filePath);
    if (kind == NodeKind::regular) {
        const FileRead read = readRegularFile(filePath, maxFileBytes, Links::refuse);
        if (read.ok()) {
            bytes = read.bytes;
            stamp = stampOf();
        } else if (read.kind == FileRead::Kind::tooLarge) {
            usable_ = clearName(filePath, QStringLiteral("a file too large to be a settings file"));
        } else {
            // Unreadable here (its permissions, a disk error): never overwritten, since it may be all right.
            usable_ = false;
            unusableWhy_ = QStringLiteral("cannot be read (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(read.error)));
        }
    } else if (kind != NodeKind::absent) {
        usable_ = clearName(filePath);
    }
    if (!working_->isValid()) {
        usable_ = false;
        unusableWhy_ = QStringLiteral("cannot be kept: Kelvara finds no folder for its working copy of it "
                                      "(neither the temporary folder nor the runtime folder can be used)");
    } else if (!bytes.isEmpty()) {
        const FileWrite copied = writeFileAtomically(copyPath_, bytes, 0600);
        if (!copied) {
            usable_ = false;
            unusableWhy_ = QStringLiteral("cannot be kept: Kelvara's working copy of it in %1 cannot be "
                                          "written (%2), and it is left as it is")
                               .arg(working_->path(), copied.message());
        }
    }
    settings_ = std::make_unique<QSettings>(copyPath_, QSettings::IniFormat);
    if (usable_) {
        lastSeen_ = stamp; // only now does the copy hold what the file holds
    } else if (!bytes.isEmpty() && settings_->allKeys().isEmpty()) {
        // Read the stored settings into memory; the user's file itself is only read here, never written.
        const QSettings stored(filePath, QSettings::IniFormat);
        for (const QString& key : stored.allKeys())
            settings_->setValue(key, stored.value(key));
    }
}

std::optional<QSettingsDefaults::Stamp> QSettingsDefaults::stampOf() const
{
    struct stat info { };
    if (::lstat(QFile::encodeName(wanted_).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Stamp { info.st_ino, info.st_size,
        std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

// Anything but a regular file at the name is renamed aside; false when it is there and cannot be.
bool QSettingsDefaults::clearName(const QString& path, std::optional<QString> what)
{
    const QString label = QStringLiteral("unusable");
    // A file too large to use is regular, and is moved aside all the same.
    const std::optional<OddNode> odd
        = what ? OddNode { nodeKind(path), moveAside(path, label) } : moveOddNodeAside(path, label);
    if (!odd)
        return true;
    // The description of something unknown says already that it is no file.
    const QString found = what.value_or(describeNode(odd->kind)
        + (odd->kind == NodeKind::link           ? QStringLiteral(", which Kelvara does not follow")
                : odd->kind == NodeKind::unknown ? QString()
                                                 : QStringLiteral(", not a file Kelvara can use")));
    const std::optional<QString>& aside = odd->movedTo;
    if (!aside) {
        if (path == wanted_)
            unusableWhy_ = QStringLiteral("is %1 and cannot be moved aside").arg(found);
        return false;
    }
    if (path == wanted_)
        setAside_ = aside;
    untold_.push_back({ path, *aside, found, firstWritten_ });
    tellProblems();
    return true;
}

// A file changed by someone else since it was last read or written becomes the copy's base again; QSettings
// then lays this run's changes over it at its next sync.
void QSettingsDefaults::takeOutsideChanges()
{
    const std::optional<Stamp> now = stampOf();
    if (!now || now == lastSeen_)
        return;
    const FileRead read = readRegularFile(wanted_, maxFileBytes, Links::refuse);
    if (read.ok() && writeFileAtomically(copyPath_, read.bytes, 0600))
        lastSeen_ = now;
}

void QSettingsDefaults::reportProblemsTo(UserNotices* notices)
{
    notices_ = notices;
    tellProblems();
}

void QSettingsDefaults::tellProblems()
{
    if (notices_ == nullptr)
        return;
    std::erase_if(untold_, [this](const SetAside& aside) {
        if (aside.from == wanted_)
            return notices_->tell("settings set aside " + aside.to.toStdString(),
                "Kelvara set its settings file aside",
                QStringLiteral("%1 was %2, so Kelvara moved it to %3 and %4")
                    .arg(aside.from, aside.what, aside.to,
                        aside.whileRunning ? QStringLiteral("keeps its settings in a new file in its place.")
                                           : QStringLiteral("starts with its usual settings."))
                    .toStdString());
        return notices_->tell("settings lock set aside " + aside.to.toStdString(),
            "Kelvara moved a lock file aside",
            QStringLiteral("%1, the lock of Kelvara's settings file, was %2, so Kelvara moved it to %3.")
                .arg(aside.from, aside.what, aside.to)
                .toStdString());
    });
    if (!usable_)
        notices_->tell("settings not kept", "Kelvara cannot keep your settings",
            QStringLiteral("%1 %2, so the settings you change are kept only until Kelvara ends.")
                .arg(wanted_, unusableWhy_)
                .toStdString());
    if (unwritable_ && failure_)
        notices_->tell("settings not saved", "Kelvara cannot save your settings", failure_->toStdString());
}

// The first change is written at once, so that a file that cannot be written is found while the user is
// still changing settings, not after the program has ended; later ones are gathered for a moment.
void QSettingsDefaults::changed()
{
    dirty_ = true;
    if (!firstWritten_) {
        sync();
        return;
    }
    scheduleWrite(writeDelay);
}

// Without an event loop (a tool, a test) there is nothing to wait in: a change is written at once, and a
// failed write is tried again at the next change.
void QSettingsDefaults::scheduleWrite(std::chrono::milliseconds delay)
{
    if (QCoreApplication::instance() == nullptr) {
        if (delay < retryInterval)
            writeFile();
        return;
    }
    if (!writeTimer_) {
        writeTimer_ = std::make_unique<QTimer>();
        writeTimer_->setSingleShot(true);
        writeTimer_->callOnTimeout([this] { sync(); });
    }
    if (!writeTimer_->isActive() || writeTimer_->remainingTimeAsDuration() > delay)
        writeTimer_->start(delay);
}

bool QSettingsDefaults::sync()
{
    if (!dirty_)
        return usable_;
    return writeFile();
}

// QSettings does not check every write of its file: a disk that fills up part-way leaves a cut file that it
// takes for written. The copy's bytes are parsed afresh and must give back every value. When they do not,
// every value is marked changed again, so that QSettings writes all of them next time rather than read the
// cut copy back.
bool QSettingsDefaults::holdsEverything(const QByteArray& bytes)
{
    // A fresh name each time: QSettings keeps parsed files by name and takes one of the same size and time
    // for unchanged, so two checks within one tick of the clock would read the first one's parse.
    const QString check = working_->filePath(QStringLiteral("check-%1.conf").arg(++checks_));
    bool same = working_->isValid() && writeFileAtomically(check, bytes, 0600);
    const QStringList keys = settings_->allKeys();
    if (same) {
        const QSettings parsed(check, QSettings::IniFormat);
        same = parsed.allKeys().size() == keys.size()
            && std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
                   return parsed.value(key).toString() == settings_->value(key).toString();
               });
    }
    QFile::remove(check);
    if (!same) {
        for (const QString& key : keys)
            settings_->setValue(key, settings_->value(key));
    }
    return same;
}

bool QSettingsDefaults::failed(const QString& body)
{
    unwritable_ = true;
    failure_ = body
        + QStringLiteral(" The file stays as it was; Kelvara tries again at the next change and "
                         "every minute.");
    scheduleWrite(retryInterval);
    tellProblems();
    return false;
}

bool QSettingsDefaults::writeFile()
{
    if (writeTimer_)
        writeTimer_->stop();
    firstWritten_ = true;
    if (!usable_) {
        settings_->sync();
        dirty_ = false;
        return false;
    }
    if (!clearName(wanted_))
        return failed(
            QStringLiteral("%1 %2, so your settings changes are not saved.").arg(wanted_, unusableWhy_));
    takeOutsideChanges();
    settings_->sync();
    const bool copied = settings_->status() == QSettings::NoError;
    if (!copied) {
        // QSettings keeps an error for good. A fresh one on the same copy shares the changes not yet written
        // (QSettings keeps one set per file), so the next write may succeed again.
        auto fresh = std::make_unique<QSettings>(copyPath_, QSettings::IniFormat);
        settings_ = std::move(fresh);
    }
    const FileRead copy = copied ? readRegularFile(copyPath_, 4 * maxFileBytes, Links::refuse)
                                 : FileRead { FileRead::Kind::failed, {}, EIO };
    if ((copy.kind != FileRead::Kind::read && copy.kind != FileRead::Kind::absent)
        || !holdsEverything(copy.bytes))
        return failed(QStringLiteral("%1 cannot be written: Kelvara's working copy of it in %2 cannot be "
                                     "written or read, so your settings changes are not saved.")
                          .arg(wanted_, working_->path()));
    if (!clearName(lockPath_))
        return failed(QStringLiteral("%1 cannot be written: its lock %2 is in the way and cannot be moved "
                                     "aside, so your settings changes are not saved.")
                          .arg(wanted_, lockPath_));
    QDir().mkpath(QFileInfo(wanted_).path());
    QLockFile lock(lockPath_);
    if (!lock.tryLock(int(lockWait.count())) && lock.error() == QLockFile::LockFailedError)
        return failed(QStringLiteral("%1 is locked by another program, so your settings changes are not "
                                     "saved yet.")
                          .arg(wanted_));
    // Whatever else kept the lock from being taken, the write itself says what is wrong.
    const FileWrite written = writeFileAtomically(wanted_, copy.bytes);
    lock.unlock();
    if (!written) {
        const bool full = written.error == ENOSPC || written.error == EDQUOT || written.error == EFBIG;
        return failed(full
                ? QStringLiteral("The disk that holds %1 is full, so your settings changes are not "
                                 "saved.")
                      .arg(wanted_)
                : QStringLiteral("%1 cannot be written (%2), so your settings changes are not "
                                 "saved. Is it read-only, or is its folder?")
                      .arg(wanted_, written.message()));
    }
    lastSeen_ = stampOf();
    dirty_ = false;
    unwritable_ = false;
    return true;
}

std::optional<DefaultsValue> QSettingsDefaults::storedObject(const std::string& key) const
{
    const QString name = QString::fromStdString(key);
    if (settings_->contains(name))
        return fromVariant(settings_->value(name));
    if (!settings_->contains(name + QLatin1Char('/') + arraySize))
        return std::nullopt;
    std::vector<std::string> list;
    // The size is the file's word: a hand-edited two billion must not be read item by item.
    const int size = std::clamp(settings_->beginReadArray(name), 0, maxListItems);
    for (int i = 0; i < size; ++i) {
        settings_->setArrayIndex(i);
        list.push_back(settings_->value(arrayItem).toString().toStdString());
    }
    settings_->endArray();
    return DefaultsValue(std::move(list));
}

void QSettingsDefaults::setObject(const std::string& key, const DefaultsValue& value)
{
    const QString name = QString::fromStdString(key);
    settings_->remove(name); // the key's scalar and its array group alike
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        settings_->beginWriteArray(name, static_cast<int>(list->size()));
        for (std::size_t i = 0; i < list->size(); ++i) {
            settings_->setArrayIndex(static_cast<int>(i));
            settings_->setValue(arrayItem, QString::fromStdString((*list)[i]));
        }
        settings_->endArray();
        changed();
        return;
    }
    if (const auto* number = std::get_if<double>(&value))
        settings_->setValue(name, QString::fromStdString(DefaultsConversion::formatDouble(*number)));
    else if (const auto* flag = std::get_if<bool>(&value))
        settings_->setValue(name, *flag);
    else if (const auto* integer = std::get_if<std::int64_t>(&value))
        settings_->setValue(name, static_cast<qlonglong>(*integer));
    else
        settings_->setValue(name, QString::fromStdString(std::get<std::string>(value)));
    changed();
}

void QSettingsDefaults::removeObject(const std::string& key)
{
    settings_->remove(QString::fromStdString(key));
    changed();
}

} // namespace kelvara::platform
