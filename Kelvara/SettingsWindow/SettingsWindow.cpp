/*
 * Wraps one SettingsView in a top-level window, without margins, and keeps the window title in
 * step with the page the view shows.
 */
#include "Kelvara/SettingsWindow/SettingsWindow.hpp"

#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"

#include <QVBoxLayout>

#include <utility>

namespace kelvara::app {

SettingsWindow::SettingsWindow(SettingsModels models, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , view_(new SettingsView(std::move(models), this))
{
    setObjectName(QStringLiteral("settings"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(smallestSize);
    resize(startSize);
    auto name = [this](SettingsPage page) { setWindowTitle(settingsWindowTitle(page)); };
    connect(view_, &SettingsView::pageShown, this, name);
    // The view was built before the connection existed, so the first title is set by a direct
    // call.
    name(view_->models().navigation.page());
}

} // namespace kelvara::app
