#pragma once
// The settings window's sidebar: General, then the offered effects under "Effects", then Snow Play and
// Wallpaper under "Extras". Its selection is the navigation's page both ways; a page without a row
// (fireflies, starfall) selects nothing.

#include "Kelvara/State/SettingsPage.hpp"

#include <QTreeWidget>

#include <optional>

namespace kelvara::app {

class SettingsNavigation;

class SettingsSidebar final : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int pageRole = Qt::UserRole + 1;

    explicit SettingsSidebar(SettingsNavigation& navigation, QWidget* parent = nullptr);

    // None for a page without a row.
    QTreeWidgetItem* itemFor(SettingsPage page) const;
    std::optional<SettingsPage> selectedPage() const;
    // The pages in row order, and the section headers.
    QList<SettingsPage> pages() const;
    QStringList headers() const;

private:
    void showPage(SettingsPage page);
    QTreeWidgetItem* addPage(SettingsPage page, QTreeWidgetItem* parent);

    SettingsNavigation& navigation_;
    bool syncing_ = false;
};

} // namespace kelvara::app
