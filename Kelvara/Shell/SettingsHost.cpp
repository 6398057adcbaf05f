/*
 * Opens the one settings window on demand. The constructor gives the delegate a callback that
 * leads to open(), which builds the window on the first call and reuses it afterwards. The
 * destructor clears that callback through the stored reference, so the delegate must outlive the
 * host.
 */
#include "Kelvara/Shell/SettingsHost.hpp"

#include "Kelvara/SettingsWindow/SettingsWindow.hpp"
#include "Kelvara/Shell/AppDelegate.hpp"

#include <utility>

namespace kelvara::app {

SettingsHost::SettingsHost(AppDelegate& delegate, JoinWorkspace joinWorkspace, QObject* parent)
    : QObject(parent)
    , delegate_(delegate)
    , joinWorkspace_(std::move(joinWorkspace))
{
    delegate_.openSettings = [self = QPointer(this)] {
        if (self)
            self->open();
    };
}

SettingsHost::~SettingsHost()
{
    delegate_.openSettings = nullptr;
}

void SettingsHost::open()
{
    if (!window_) {
        window_ = std::make_unique<SettingsWindow>(
            SettingsModels { delegate_.settings(), delegate_.playState(), delegate_.settingsNavigation(),
                delegate_.scheduler(), delegate_.loginItem(), delegate_.shortcuts(), delegate_.screenSource(),
                delegate_.makeActions(), delegate_.updater(), &delegate_.motion(), &delegate_.defaults() });
    }
    SettingsWindow& window = *window_;
    // Read before show(), after which it would be true even for a window that was hidden.
    const bool mapped = window.isVisible();
    if (joinWorkspace_)
        joinWorkspace_(window, mapped);
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

} // namespace kelvara::app
