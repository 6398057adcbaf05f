/*
 * Puts together the form of a settings page from a newly made banner or stage and that page's
 * section builder, all working on the models the view hands out. The General banner listens to the
 * settings and rewrites itself. A banner's picture asks the banner for its effect at each paint,
 * so setting the effect on the banner is enough to change the picture too.
 */
#include "Kelvara/SettingsWindow/SettingsPages.hpp"

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/ShowEffectPill.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/SnowPlayStage.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/EffectPages.hpp"
#include "Kelvara/SettingsWindow/GeneralPage.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Kelvara/SettingsWindow/SettingsView.hpp"
#include "Kelvara/SettingsWindow/SnowPlayPage.hpp"
#include "Kelvara/SettingsWindow/WallpaperPage.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/Settings.hpp"

namespace kelvara::app {

namespace {

// Each phrase has to read well in front of the ending that generalBannerSubtitle adds: rain gives
// "Raining on your desktop".
QString effectPhrase(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        return QStringLiteral("Snowing");
    case WeatherEffect::fireworks:
        return QStringLiteral("Fireworks");
    case WeatherEffect::rain:
        return QStringLiteral("Raining");
    case WeatherEffect::sakura:
        return QStringLiteral("Sakura");
    case WeatherEffect::leaves:
        return QStringLiteral("Autumn leaves");
    case WeatherEffect::fireflies:
        return QStringLiteral("Fireflies");
    case WeatherEffect::starfall:
        return QStringLiteral("Starfall");
    case WeatherEffect::aurora:
        return QStringLiteral("Northern lights");
    }
    return QStringLiteral("Snowing");
}

// The banner's slot shows its effect live; the Snow page's adds the sample window.
EffectBanner* withPreview(EffectBanner* banner, Settings& settings, bool showsWindow = false)
{
    auto* live = new LivePreview(*banner, settings, showsWindow);
    // The effect is read from the banner at each paint, not captured, so a later setEffect also
    // switches the preview. The pointers are raw: live has to last for as long as the banner may
    // paint.
    banner->setPreviewPainter([banner, live](QPainter& painter, const QRectF& rect) {
        live->paint(painter, rect, banner->effect());
    });
    return banner;
}

EffectBanner* generalBanner(SettingsView& view)
{
    Settings& settings = view.models().settings;
    auto* onSwitch = new SwitchButton(ControlSize::large);
    onSwitch->setAccessibleName(QStringLiteral("On"));
    bindSwitch(*onSwitch, settings, SettingKey::isOn);
    auto* banner = new EffectBanner(
        settings.effect(), QStringLiteral("Kelvara"), generalBannerSubtitle(settings), onSwitch);
    // Reads the settings when called, not when made, so one slot serves both signals and sets
    // picture and text together.
    auto follow = [banner, &settings] {
        banner->setEffect(settings.effect());
        banner->setSubtitle(generalBannerSubtitle(settings));
    };
    // The banner is the context object, so these connections end with it when the page is
    // replaced.
    QObject::connect(&settings, &Settings::isOnChanged, banner, follow);
    QObject::connect(&settings, &Settings::effectChanged, banner, follow);
    return withPreview(banner, settings);
}

// Takes the effect that is chosen while the page is built and connects to nothing here;
// buildSettingsPage passes the banner on to WallpaperPage::build.
EffectBanner* wallpaperBanner(SettingsView& view)
{
    Settings& settings = view.models().settings;
    // The page writes the subtitle from the paintings it offers.
    return withPreview(
        new EffectBanner(settings.effect(), QStringLiteral("Wallpaper"), QString(), nullptr), settings);
}

// Tied to the effect of its page, not to the one chosen in the settings, so it has nothing to
// follow.
EffectBanner* effectBanner(WeatherEffect effect, SettingsView& view)
{
    return withPreview(new EffectBanner(effect, effectTitle(effect), effectBannerSubtitle(effect),
                           view.effectPill(effect, false)),
        view.models().settings, effect == WeatherEffect::snow);
}

} // namespace

// Effects whose text may mention the dock give dockText two whole sentences, one naming the dock
// and one the bottom of the screen, so no wording is pieced together from parts.
QString effectBannerSubtitle(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        return dockText(QStringLiteral("Falls at three depths and piles up on your windows and the dock."),
            QStringLiteral(
                "Falls at three depths and piles up on your windows and the bottom of the screen."));
    case WeatherEffect::fireworks:
        return QStringLiteral("Shells rise, burst into stars and fade to embers.");
    case WeatherEffect::rain:
        return dockText(QStringLiteral("Streaks down and splashes on window tops and the dock."),
            QStringLiteral("Streaks down and splashes on window tops and the bottom of the screen."));
    case WeatherEffect::sakura:
        return QStringLiteral("Cherry blossom petals flutter down and rest on your windows.");
    case WeatherEffect::leaves:
        return dockText(QStringLiteral("Autumn leaves flutter and tumble, and gather on the dock."),
            QStringLiteral("Autumn leaves flutter and tumble, and gather at the bottom of the screen."));
    case WeatherEffect::fireflies:
        return QStringLiteral("Drift low over the screen, flashing now and then.");
    case WeatherEffect::starfall:
        return QStringLiteral("Meteors streak across the sky and burst on your windows.");
    case WeatherEffect::aurora:
        return QStringLiteral("Curtains of light ripple behind your windows.");
    }
    return {};
}

QString generalBannerSubtitle(const Settings& settings)
{
    // The settings still name an effect while the weather is off, so without this test the line
    // would say that it is falling.
    if (!settings.isOn())
        return QStringLiteral("Off");
    return effectPhrase(settings.effect()) + QStringLiteral(" on your desktop");
}

QString wallpaperBannerSubtitle(const Settings& settings, WeatherEffect effect, bool hasPaintings)
{
    if (!hasPaintings)
        return QStringLiteral("A picture drawn to match ") + effectTitle(effect).toLower();
    const std::optional<QString> chosen = settings.wallpaper(effect);
    // The line ends up empty in two cases: no wallpaper is chosen for this effect, or the chosen
    // id matches no painting and the lookup gives null.
    const PaintedWallpaper* painting = chosen ? PaintedWallpapers::wallpaper(chosen->toStdString()) : nullptr;
    return painting ? QString::fromStdString(painting->name) : QString();
}

QWidget* buildSettingsPage(SettingsPage page, SettingsView& view)
{
    // Made without a parent, so the caller owns it; SettingsView::showPage gives it to the scroll
    // area, which takes it over.
    auto* form = new FormPage;
    form->setObjectName(QStringLiteral("page-") + modelText(rawValue(page)));
    if (page == SettingsPage::general) {
        form->addWidget(generalBanner(view));
        addGeneralSections(*form, view);
    } else if (page == SettingsPage::wallpaper) {
        EffectBanner* banner = wallpaperBanner(view);
        form->addWidget(banner);
        WallpaperPage::build(*form, view, *banner);
    } else if (page == SettingsPage::snowPlay) {
        form->addWidget(new SnowPlayStage(view.models().settings, nullptr, nullptr, view.models().motion));
        addSnowPlaySections(*form, view);
    } else if (const std::optional<WeatherEffect> effect = pageEffect(page)) {
        // The page's own effect feeds both banner and sections. A page that matches none of the
        // branches would get the restore section alone.
        form->addWidget(effectBanner(*effect, view));
        addEffectSections(*form, *effect, view);
    }
    // Comes after the branches so that it is the last section, whichever builder ran.
    if (page != SettingsPage::wallpaper)
        view.addRestoreSection(*form, page);
    return form;
}

} // namespace kelvara::app
