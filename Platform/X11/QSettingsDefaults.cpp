#include "Platform/X11/QSettingsDefaults.hpp"

#include "Platform/SafeFiles.hpp"
#include "Platform/UserNotices.hpp"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>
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
    : QSettingsDefaults(usablePath(filePath))
{
}

QSettingsDefaults::QSettingsDefaults(Opened opened)
    : wanted_(opened.wanted)
    , setAside_(std::move(opened.setAside))
    , temporary_(std::move(opened.temporary))
    , settings_(opened.path, QSettings::IniFormat)
{
}

// QSettings opens the file with a plain blocking read: a FIFO there would hold start-up for good. Whatever
// is not a regular file of a settings file's size is renamed aside; what cannot be renamed leaves this run
// with settings in a private temporary folder.
QSettingsDefaults::Opened QSettingsDefaults::usablePath(const QString& filePath)
{
    const QByteArray name = QFile::encodeName(filePath);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_size <= maxFileBytes))
        return { filePath, filePath, std::nullopt, nullptr };
    const QString aside = datedAsidePath(filePath, QStringLiteral("unusable"));
    if (std::rename(name.constData(), QFile::encodeName(aside).constData()) == 0)
        return { filePath, filePath, aside, nullptr };
    auto temporary = std::make_shared<QTemporaryDir>();
    return { filePath, temporary->filePath(QStringLiteral("Kelvara.conf")), std::nullopt, temporary };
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
    if (setAside_)
        notices_->tell("settings set aside", "Kelvara set its settings file aside",
            QStringLiteral("%1 was not a settings file Kelvara could read, so it was moved to %2 and Kelvara "
                           "starts with its usual settings.")
                .arg(wanted_, *setAside_)
                .toStdString());
    if (temporary_)
        notices_->tell("settings not kept", "Kelvara cannot keep your settings",
            QStringLiteral("%1 is not a settings file and cannot be moved aside, so the settings you change "
                           "are kept only until Kelvara ends.")
                .arg(wanted_)
                .toStdString());
    if (unwritable_)
        notices_->tell("settings not saved", "Kelvara cannot save your settings",
            QStringLiteral("%1 cannot be written, so the settings you change are lost when Kelvara ends. Is "
                           "it read-only, or is its folder?")
                .arg(wanted_)
                .toStdString());
}

// The first change is written at once, so that a file that cannot be written is found while the user is
// still changing settings, not after the program has ended.
void QSettingsDefaults::changed()
{
    if (written_)
        return;
    written_ = true;
    sync();
}

void QSettingsDefaults::checkWritten()
{
    if (settings_.status() != QSettings::AccessError || unwritable_)
        return;
    unwritable_ = true;
    tellProblems();
}

std::optional<DefaultsValue> QSettingsDefaults::storedObject(const std::string& key) const
{
    const QString name = QString::fromStdString(key);
    if (settings_.contains(name))
        return fromVariant(settings_.value(name));
    if (!settings_.contains(name + QLatin1Char('/') + arraySize))
        return std::nullopt;
    std::vector<std::string> list;
    // The size is the file's word: a hand-edited two billion must not be read item by item.
    const int size = std::clamp(settings_.beginReadArray(name), 0, maxListItems);
    for (int i = 0; i < size; ++i) {
        settings_.setArrayIndex(i);
        list.push_back(settings_.value(arrayItem).toString().toStdString());
    }
    settings_.endArray();
    return DefaultsValue(std::move(list));
}

void QSettingsDefaults::setObject(const std::string& key, const DefaultsValue& value)
{
    const QString name = QString::fromStdString(key);
    settings_.remove(name); // the key's scalar and its array group alike
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        settings_.beginWriteArray(name, static_cast<int>(list->size()));
        for (std::size_t i = 0; i < list->size(); ++i) {
            settings_.setArrayIndex(static_cast<int>(i));
            settings_.setValue(arrayItem, QString::fromStdString((*list)[i]));
        }
        settings_.endArray();
        changed();
        return;
    }
    if (const auto* number = std::get_if<double>(&value))
        settings_.setValue(name, QString::fromStdString(DefaultsConversion::formatDouble(*number)));
    else if (const auto* flag = std::get_if<bool>(&value))
        settings_.setValue(name, *flag);
    else if (const auto* integer = std::get_if<std::int64_t>(&value))
        settings_.setValue(name, static_cast<qlonglong>(*integer));
    else
        settings_.setValue(name, QString::fromStdString(std::get<std::string>(value)));
    changed();
}

void QSettingsDefaults::removeObject(const std::string& key)
{
    settings_.remove(QString::fromStdString(key));
    changed();
}

void QSettingsDefaults::sync()
{
    settings_.sync();
    checkWritten();
}

} // namespace kelvara::platform
