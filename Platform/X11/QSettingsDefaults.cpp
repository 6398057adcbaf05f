#include "Platform/X11/QSettingsDefaults.hpp"

#include "Platform/SafeFiles.hpp"
#include "Platform/UserNotices.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// A key of the defaults covers its scalar and the array group of its list.
bool covers(const QString& key, const QString& stored)
{
    return stored == key
        || (stored.startsWith(key) && stored.size() > key.size() && stored[key.size()] == u'/');
}

void eraseCovered(QVariantMap& values, const QString& key)
{
    for (auto it = values.lowerBound(key); it != values.end() && it.key().startsWith(key);)
        it = covers(key, it.key()) ? values.erase(it) : std::next(it);
}

bool isText(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

// Nothing but blank lines, comments and group headers: what an editor or a sync tool that died mid-write
// leaves, or an emptied file.
bool holdsNoSetting(const QByteArray& bytes)
{
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray bare = line.trimmed();
        if (!bare.isEmpty() && !bare.startsWith(';') && !bare.startsWith('#')
            && !(bare.startsWith('[') && bare.endsWith(']')))
            return false;
    }
    return true;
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
    readAtStart(filePath);
}

QSettingsDefaults::~QSettingsDefaults()
{
    notices_ = nullptr; // whatever it was may be gone already, and no one is left to read a message
    ending_ = true;
    if (dirty_)
        writeFile();
}

// QSettings parses in a folder of this run's own: the temporary folder, else the runtime folder. Where
// neither can be used, the stored settings are read straight from the user's file (a regular file, read
// only) and kept in memory: the file is never written from a run that could not check what it writes.
void QSettingsDefaults::readAtStart(const QString& filePath)
{
    working_ = std::make_unique<QTemporaryDir>();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!working_->isValid() && !runtime.isEmpty()) // an empty one would put the folder at the root
        working_ = std::make_unique<QTemporaryDir>(runtime + QStringLiteral("/kelvara-settings-XXXXXX"));

    const QString file = followedFile(filePath);
    QByteArray bytes;
    const NodeKind kind = nodeKind(file);
    if (kind == NodeKind::regular) {
        const FileRead read = readRegularFile(file, maxFileBytes, Links::refuse);
        if (read.ok()) {
            bytes = read.bytes;
            lastSeen_ = read.bytes; // an empty file too: emptied by no one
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
    std::optional<Parsed> parsed;
    if (!working_->isValid()) {
        usable_ = false;
        unusableWhy_ = QStringLiteral("cannot be kept: Kelvara finds no folder for its working copy of it "
                                      "(neither the temporary folder nor the runtime folder can be used)");
    } else if (!bytes.isEmpty() && !(parsed = parse(bytes))) {
        usable_ = false;
        unusableWhy_ = QStringLiteral("cannot be kept: Kelvara's working copy of it in %1 cannot be written, "
                                      "and it is left as it is")
                           .arg(working_->path());
    }
    if (!bytes.isEmpty() && !parsed) {
        QSettings stored(file, QSettings::IniFormat);
        parsed = Parsed {};
        for (const QString& key : stored.allKeys())
            parsed->values.insert(key, stored.value(key));
    }
    if (!parsed)
        return;
    // What can be read of a damaged text is better than nothing; its bytes are kept aside all the same.
    if (parsed->kind != Parsed::Kind::damaged || parsed->text)
        values_ = std::move(parsed->values);
    if (usable_ && parsed->kind == Parsed::Kind::damaged)
        keepDamaged(bytes);
}

// Anything but a regular file (or a link to one) at the name is renamed aside; false when it is there and
// cannot be.
bool QSettingsDefaults::clearName(const QString& path, std::optional<QString> what)
{
    const QString label = QStringLiteral("unusable");
    // A file too large to use is regular, and is moved aside all the same.
    const std::optional<OddNode> odd = what ? OddNode { nodeKind(path), moveAside(path, label) }
                                            : moveOddNodeAside(followedFile(path), label);
    if (!odd)
        return true;
    // The description of something unknown says already that it is no file.
    const QString found = what.value_or(describeNode(odd->kind)
        + (odd->kind == NodeKind::link           ? QStringLiteral(" to something that is not a file")
                : odd->kind == NodeKind::unknown ? QString()
                                                 : QStringLiteral(", not a file Kelvara can use")));
    const std::optional<QString>& aside = odd->movedTo;
    if (!aside) {
        if (path == wanted_)
            unusableWhy_ = QStringLiteral("is %1 and cannot be moved aside").arg(found);
        return false;
    }
    if (path == wanted_) {
        setAside_ = aside;
        tell("settings set aside " + aside->toStdString(), "Kelvara set its settings file aside",
            QStringLiteral("%1 was %2, so Kelvara moved it to %3 and %4")
                .arg(path, found, *aside,
                    firstWritten_ ? QStringLiteral("keeps its settings in a new file in its place.")
                                  : QStringLiteral("starts with its usual settings.")));
    } else {
        tell("settings lock set aside " + aside->toStdString(), "Kelvara moved a lock file aside",
            QStringLiteral("%1, the lock of Kelvara's settings file, was %2, so Kelvara moved it to %3.")
                .arg(path, found, *aside));
    }
    return true;
}

// The file changed by someone else since this run last read or wrote it: merged into what this run holds,
// key by key, unless it was emptied or damaged. False when the write must wait (a damaged file that cannot
// be kept aside yet).
bool QSettingsDefaults::takeOutsideChanges()
{
    const FileRead read = readRegularFile(followedFile(wanted_), maxFileBytes, Links::refuse);
    if (read.kind == FileRead::Kind::tooLarge) {
        asideOwed_ = false; // renamed aside whole
        if (clearName(wanted_, QStringLiteral("a file too large to be a settings file")))
            return true;
        return failed(
            QStringLiteral("%1 %2, so your settings changes are not saved.").arg(wanted_, unusableWhy_));
    }
    if (read.kind == FileRead::Kind::absent) {
        asideOwed_ = false; // gone: the write puts everything this run holds in its place
        return true;
    }
    if (!read.ok() && asideOwed_)
        return failed(
            QStringLiteral("%1 is damaged, and Kelvara cannot read it to keep a copy aside (%2), "
                           "so it leaves the file as it is and your settings changes are not saved.")
                .arg(wanted_, QString::fromLocal8Bit(std::strerror(read.error))));
    // Not readable (its permissions): replaced whole by what this run holds, as a file of its own would be.
    if (!read.ok() || (!asideOwed_ && lastSeen_ == read.bytes))
        return true;
    const std::optional<Parsed> parsed = parse(read.bytes);
    if (!parsed)
        return true; // the working folder fails: so does the write, and nothing is replaced
    if (parsed->kind != Parsed::Kind::damaged)
        asideOwed_ = false; // mended by someone else
    switch (parsed->kind) {
    case Parsed::Kind::damaged:
        if (const FileWrite kept = keepDamaged(read.bytes); !kept)
            return failed(QStringLiteral("%1 is damaged, and Kelvara cannot keep a copy of it aside (%2), so "
                                         "it leaves the file as it is and your settings changes are not "
                                         "saved.")
                              .arg(wanted_, kept.message()));
        return true;
    case Parsed::Kind::blank:
        if (!values_.isEmpty())
            tell("settings emptied", "Kelvara wrote its settings file again",
                QStringLiteral("%1 had been emptied by another program. Kelvara wrote back every setting it "
                               "holds, so none is lost.")
                    .arg(wanted_));
        return true;
    case Parsed::Kind::settings:
        break;
    }
    QVariantMap merged = parsed->values;
    for (const QString& key : changedKeys_) {
        eraseCovered(merged, key);
        for (auto it = values_.lowerBound(key); it != values_.end() && it.key().startsWith(key); ++it)
            if (covers(key, it.key()))
                merged.insert(it.key(), it.value());
    }
    values_ = std::move(merged);
    return true;
}

FileWrite QSettingsDefaults::keepDamaged(const QByteArray& bytes)
{
    const QString aside = datedAsidePath(wanted_, QStringLiteral("damaged"));
    const FileWrite kept = writeFileAtomically(aside, bytes, 0600);
    asideOwed_ = !kept;
    if (!kept)
        return kept;
    setAside_ = aside;
    tell("settings damaged " + aside.toStdString(), "Kelvara kept a damaged settings file aside",
        firstWritten_ ? QStringLiteral(
            "%1 had been damaged by another program: it was no longer a settings file Kelvara "
            "can read. Kelvara kept it as %2 and wrote every setting it holds in its place.")
                            .arg(wanted_, aside)
                      : QStringLiteral(
                          "%1 was damaged: it is not a settings file Kelvara can read. Kelvara kept it as %2 "
                          "and starts with %3.")
                            .arg(wanted_, aside,
                                values_.isEmpty() ? QStringLiteral("its usual settings")
                                                  : QStringLiteral("the settings it could read from it")));
    return kept;
}

void QSettingsDefaults::reportProblemsTo(UserNotices* notices)
{
    notices_ = notices;
    tellProblems();
}

void QSettingsDefaults::tell(const std::string& kind, const std::string& title, const QString& body)
{
    untold_.insert_or_assign(kind, Notice { title, body });
    tellProblems();
}

void QSettingsDefaults::tellProblems()
{
    if (notices_ == nullptr)
        return;
    std::erase_if(untold_, [this](const auto& notice) {
        return notices_->tell(notice.first, notice.second.title, notice.second.body.toStdString());
    });
    if (!usable_)
        notices_->tell("settings not kept", "Kelvara cannot keep your settings",
            QStringLiteral("%1 %2, so the settings you change are kept only until Kelvara ends.")
                .arg(wanted_, unusableWhy_)
                .toStdString());
    if (unwritable_ && failure_) {
        if (ending_)
            notices_->tell("settings not saved at quit", "Kelvara could not save your settings",
                failure_->toStdString());
        else
            notices_->tell(
                "settings not saved", "Kelvara cannot save your settings", failure_->toStdString());
    }
}

// The first change is written at once, so that a file that cannot be written is found while the user is
// still changing settings, not after the program has ended; later ones are gathered for a moment.
void QSettingsDefaults::changed(const QString& key)
{
    changedKeys_.insert(key);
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
    if (QCoreApplication::instance() == nullptr || ending_) {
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

bool QSettingsDefaults::syncAtEnd()
{
    ending_ = true;
    return sync();
}

// A fresh name each time: QSettings keeps parsed files by name and takes one of the same size and time for
// unchanged, so two parses within one tick of the clock would otherwise read the first one's.
QString QSettingsDefaults::freshWorkingName()
{
    return working_->filePath(QStringLiteral("settings-%1.conf").arg(++names_));
}

// The bytes as QSettings reads them, through a file of the working folder; none when it cannot be written.
std::optional<QSettingsDefaults::Parsed> QSettingsDefaults::parse(const QByteArray& bytes)
{
    if (!working_->isValid())
        return std::nullopt;
    const QString name = freshWorkingName();
    if (!writeFileAtomically(name, bytes, 0600))
        return std::nullopt;
    Parsed parsed;
    QSettings::Status status = QSettings::NoError;
    {
        const QSettings settings(name, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            parsed.values.insert(key, settings.value(key));
        status = settings.status();
    }
    QFile::remove(name);
    parsed.text = isText(bytes);
    if (status == QSettings::FormatError || !parsed.text)
        parsed.kind = Parsed::Kind::damaged;
    else if (!parsed.values.isEmpty())
        parsed.kind = Parsed::Kind::settings;
    else
        parsed.kind = holdsNoSetting(bytes) ? Parsed::Kind::blank : Parsed::Kind::damaged;
    return parsed;
}

// Every setting held, in QSettings' INI format. QSettings does not check every write of its file: a disk
// that fills up part-way leaves a cut file that it takes for written. So its bytes are parsed afresh and must
// give back every value; none when they do not.
std::optional<QByteArray> QSettingsDefaults::serialized()
{
    if (!working_->isValid())
        return std::nullopt;
    const QString name = freshWorkingName();
    bool written = false;
    {
        QSettings settings(name, QSettings::IniFormat);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        written = settings.status() == QSettings::NoError;
    }
    FileRead copy = readRegularFile(name, 4 * maxFileBytes, Links::refuse);
    QFile::remove(name);
    if (!written || (copy.kind != FileRead::Kind::read && copy.kind != FileRead::Kind::absent))
        return std::nullopt;
    const std::optional<Parsed> parsed = parse(copy.bytes);
    const bool same = parsed && parsed->values.size() == values_.size()
        && std::all_of(values_.keyValueBegin(), values_.keyValueEnd(), [&parsed](const auto& item) {
               const auto found = parsed->values.constFind(item.first);
               return found != parsed->values.cend() && found->toString() == item.second.toString();
           });
    if (!same)
        return std::nullopt;
    return std::move(copy.bytes);
}

bool QSettingsDefaults::failed(const QString& body)
{
    unwritable_ = true;
    if (ending_) {
        failure_ = body
            + QStringLiteral(" The file stays as it was, and the changes Kelvara could not write are lost as "
                             "it ends.");
    } else {
        failure_ = body
            + QStringLiteral(" The file stays as it was; Kelvara tries again at the next change and "
                             "every minute.");
        scheduleWrite(retryInterval);
    }
    tellProblems();
    return false;
}

bool QSettingsDefaults::writeFile()
{
    if (writeTimer_)
        writeTimer_->stop();
    firstWritten_ = true;
    if (!usable_) {
        dirty_ = false;
        return false;
    }
    if (!clearName(wanted_))
        return failed(
            QStringLiteral("%1 %2, so your settings changes are not saved.").arg(wanted_, unusableWhy_));
    if (!takeOutsideChanges())
        return false;
    const std::optional<QByteArray> bytes = serialized();
    if (!bytes)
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
    // Whatever else kept the lock from being taken, the write itself says what is wrong. A link to a file is
    // written through: the file it leads to is replaced in its own folder.
    const FileWrite written = writeFileAtomically(followedFile(wanted_), *bytes);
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
    lastSeen_ = *bytes;
    changedKeys_.clear();
    dirty_ = false;
    unwritable_ = false;
    return true;
}

std::optional<DefaultsValue> QSettingsDefaults::storedObject(const std::string& key) const
{
    const QString name = QString::fromStdString(key);
    if (const auto found = values_.constFind(name); found != values_.cend())
        return fromVariant(*found);
    const auto size = values_.constFind(name + QLatin1Char('/') + arraySize);
    if (size == values_.cend())
        return std::nullopt;
    std::vector<std::string> list;
    // The size is the file's word: a hand-edited two billion must not be read item by item.
    const int count = std::clamp(size->toInt(), 0, maxListItems);
    for (int i = 0; i < count; ++i)
        list.push_back(
            values_.value(name + QLatin1Char('/') + QString::number(i + 1) + QLatin1Char('/') + arrayItem)
                .toString()
                .toStdString());
    return DefaultsValue(std::move(list));
}

void QSettingsDefaults::setObject(const std::string& key, const DefaultsValue& value)
{
    const QString name = QString::fromStdString(key);
    eraseCovered(values_, name); // the key's scalar and its array group alike
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        // QSettings' array group: "name/size", and items from 1 on.
        values_.insert(name + QLatin1Char('/') + arraySize, int(list->size()));
        for (std::size_t i = 0; i < list->size(); ++i)
            values_.insert(name + QLatin1Char('/') + QString::number(i + 1) + QLatin1Char('/') + arrayItem,
                QString::fromStdString((*list)[i]));
    } else if (const auto* number = std::get_if<double>(&value)) {
        values_.insert(name, QString::fromStdString(DefaultsConversion::formatDouble(*number)));
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        values_.insert(name, *flag);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        values_.insert(name, static_cast<qlonglong>(*integer));
    } else {
        values_.insert(name, QString::fromStdString(std::get<std::string>(value)));
    }
    changed(name);
}

void QSettingsDefaults::removeObject(const std::string& key)
{
    const QString name = QString::fromStdString(key);
    eraseCovered(values_, name);
    changed(name);
}

} // namespace kelvara::platform
