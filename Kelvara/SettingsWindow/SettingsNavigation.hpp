#pragma once
// The page the settings window shows, remembered under "settingsPage". One per process, made by the
// shell before any window opens. Main thread only.

#include "Kelvara/State/SettingsPage.hpp"

#include <QObject>

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

class SettingsNavigation final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "settingsPage";

    // Restores the remembered page: General when there is none, it is unknown, or it is the page of an
    // effect that is not offered. Writes nothing.
    explicit SettingsNavigation(platform::Defaults& defaults, QObject* parent = nullptr);

    SettingsPage page() const { return page_; }
    // Writes the page on every call; announces only a real change.
    void setPage(SettingsPage page);

signals:
    void pageChanged(kelvara::app::SettingsPage page);

private:
    platform::Defaults& defaults_;
    SettingsPage page_ = SettingsPage::general;
};

} // namespace kelvara::app
