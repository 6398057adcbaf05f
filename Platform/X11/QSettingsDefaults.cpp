#include "Platform/X11/QSettingsDefaults.hpp"

#include <QStandardPaths>
#include <QStringList>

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
    : settings_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Kelvara/Kelvara.conf"),
        QSettings::IniFormat)
{
}

QSettingsDefaults::QSettingsDefaults(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat)
{
}

std::optional<DefaultsValue> QSettingsDefaults::storedObject(const std::string& key) const
{
    const QString name = QString::fromStdString(key);
    if (settings_.contains(name))
        return fromVariant(settings_.value(name));
    if (!settings_.contains(name + QLatin1Char('/') + arraySize))
        return std::nullopt;
    std::vector<std::string> list;
    const int size = settings_.beginReadArray(name);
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
        return;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        settings_.setValue(name, QString::fromStdString(DefaultsConversion::formatDouble(*number)));
        return;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        settings_.setValue(name, *flag);
        return;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        settings_.setValue(name, static_cast<qlonglong>(*integer));
        return;
    }
    settings_.setValue(name, QString::fromStdString(std::get<std::string>(value)));
}

void QSettingsDefaults::removeObject(const std::string& key)
{
    settings_.remove(QString::fromStdString(key));
}

void QSettingsDefaults::sync()
{
    settings_.sync();
}

} // namespace kelvara::platform
