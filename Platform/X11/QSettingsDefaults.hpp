#pragma once

#include "Platform/Defaults.hpp"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::platform {

class UserNotices;

// User defaults in one QSettings INI file (~/.config/Kelvara/Kelvara.conf unless a path is given).
// Scalars are written as plain text (numbers in their shortest exact form, non-finite ones as "inf",
// "-inf" and "nan"); a string array is written as a QSettings array group so that empty and one-item
// lists read back as lists. Values written by hand read back as text and go through the usual conversions.
//
// Only a regular file of a settings file's size is opened: anything else at the name (a FIFO would hold
// start-up for good, a folder, a device, a huge file) is renamed aside first. A list reads at most
// `maxListItems` items, whatever size the file claims. What goes wrong (a file set aside, a file that
// cannot be written) is told to the user once, once there is somewhere to tell it.
class QSettingsDefaults final : public Defaults {
public:
    static constexpr qint64 maxFileBytes = 16LL * 1024 * 1024;
    static constexpr int maxListItems = 4096;

    QSettingsDefaults();
    explicit QSettingsDefaults(const QString& filePath);

    std::optional<DefaultsValue> storedObject(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;
    void removeObject(const std::string& key) override;

    // Writes pending changes to the file now; QSettings otherwise does so shortly after a change.
    void sync();
    QString fileName() const { return settings_.fileName(); }

    // Where the unusable file was set aside at start; none when nothing was.
    const std::optional<QString>& setAside() const { return setAside_; }
    // Whether a write of the file has failed.
    bool unwritable() const { return unwritable_; }
    // Tells the user what went wrong so far, and from now on what goes wrong later.
    void reportProblemsTo(UserNotices* notices);

private:
    struct Opened {
        QString wanted;
        QString path; // the wanted path, or a temporary file where the wanted one cannot be used
        std::optional<QString> setAside;
        std::shared_ptr<QTemporaryDir> temporary;
    };
    static Opened usablePath(const QString& filePath);
    explicit QSettingsDefaults(Opened opened);
    void changed();
    void checkWritten();
    void tellProblems();

    QString wanted_;
    std::optional<QString> setAside_;
    std::shared_ptr<QTemporaryDir> temporary_;
    mutable QSettings settings_;
    bool written_ = false;
    bool unwritable_ = false;
    UserNotices* notices_ = nullptr;
};

} // namespace kelvara::platform
