/*
 * Holds the current settings page in memory, starting from the stored value and writing each page
 * it is given back under the same key.
 */
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"

#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Platform/Defaults.hpp"

namespace kelvara::app {

SettingsNavigation::SettingsNavigation(platform::Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
    const std::string stored = defaults_.stringValue(key).value_or(std::string());
    const SettingsPage page = settingsPageFromRawValue(stored).value_or(SettingsPage::general);
    const std::optional<WeatherEffect> effect = pageEffect(page);
    // A page with no effect behind it skips the offered test and is kept.
    page_ = effect && !isOffered(*effect) ? SettingsPage::general : page;
}

void SettingsNavigation::setPage(SettingsPage page)
{
    const bool changed = page != page_;
    // Assigned before the signal, so a slot that reads page() already gets the new page.
    page_ = page;
    if (changed)
        emit pageChanged(page);
    defaults_.setObject(key, std::string(rawValue(page)));
}

} // namespace kelvara::app
