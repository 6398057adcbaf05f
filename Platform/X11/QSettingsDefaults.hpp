#pragma once

#include "Platform/Defaults.hpp"

#include <QSettings>
#include <QString>

namespace kelvara::platform {

// User defaults in one QSettings INI file (~/.config/Kelvara/Kelvara.conf unless a path is given).
// Scalars are written as plain text (numbers in their shortest exact form, non-finite ones as "inf",
// "-inf" and "nan"); a string array is written as a QSettings array group so that empty and one-item
// lists read back as lists. Values written by hand read back as text and go through the usual conversions.
class QSettingsDefaults final : public Defaults {
public:
    QSettingsDefaults();
    explicit QSettingsDefaults(const QString& filePath);

    std::optional<DefaultsValue> storedObject(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;
    void removeObject(const std::string& key) override;

    // Writes pending changes to the file now; QSettings otherwise does so shortly after a change.
    void sync();
    QString fileName() const { return settings_.fileName(); }

private:
    mutable QSettings settings_;
};

} // namespace kelvara::platform
