#pragma once
// The settings window: one normal top-level window named "settings", 860×700 at first and never
// smaller than 780×600, titled by the page it shows. Closing it only hides it.

#include "Kelvara/SettingsWindow/SettingsView.hpp"

#include <QWidget>

namespace kelvara::app {

class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize startSize { 860, 700 };
    static constexpr QSize smallestSize { 780, 600 };

    explicit SettingsWindow(SettingsModels models, QWidget* parent = nullptr);

    SettingsView& view() { return *view_; }

private:
    SettingsView* view_;
};

} // namespace kelvara::app
