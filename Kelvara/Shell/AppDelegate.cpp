#include "Kelvara/Shell/AppDelegate.hpp"

#include "Kelvara/Overlay/ScreenLookup.hpp"
#include "Kelvara/Shell/SnowCardFolder.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/SingleInstance.hpp"
#include "Platform/UserNotices.hpp"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

} // namespace

FirstWindow chooseFirstWindow(const StartFacts& facts)
{
    if (facts.shouldMove && facts.hasOnboarded && facts.moveWindowBuilt)
        return FirstWindow::moveToApplications;
    if (!facts.hasOnboarded && facts.onboardingBuilt)
        return FirstWindow::onboarding;
    return FirstWindow::overlay;
}

AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : CommandTarget(parent)
    , services_(std::move(services))
    , settings_(services_.defaults, services_.motion)
    , power_(services_.power)
    , loginItem_(services_.loginItems)
    , playState_(services_.overlay.scheduler)
    , settingsNavigation_(services_.defaults)
    , shortcutStore_(services_.defaults)
    , shortcuts_(services_.shortcuts, shortcutStore_)
    , launchedAt_(services_.overlay.clock.now())
{
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::finishLaunching()
{
    if (services_.instance.claim() == platform::InstanceRole::secondary) {
        qCInfo(logShell) << "Kelvara already runs: it was asked to show itself; this copy quits";
        return false;
    }
    services_.instance.setShowHandler([self = QPointer(this)] {
        if (self)
            self->bringForward();
    });
    power_.start();
    registerShortcuts();

    // Neither the move window nor the onboarding exists yet: both count as done.
    StartFacts facts;
    facts.hasOnboarded = settings_.hasOnboarded();
    firstWindow_ = chooseFirstWindow(facts);
    if (*firstWindow_ == FirstWindow::overlay)
        startOverlay();
    qCInfo(logShell) << "Kelvara started";
    return true;
}

void AppDelegate::registerShortcuts()
{
    shortcuts_.registerShortcuts({
        [self = QPointer(this)] {
            if (self && self->overlayController_)
                self->overlayController_->launchFirework();
        },
        [self = QPointer(this)] {
            if (self)
                self->toggleSnow();
        },
    });
    tellShortcutFailures();
}

void AppDelegate::tellShortcutFailures()
{
    if (services_.userNotices == nullptr)
        return;
    for (const char* name : { AppShortcuts::toggleKelvara, AppShortcuts::launchFirework }) {
        const QString failure = shortcuts_.failure(name);
        if (failure.isEmpty())
            continue;
        services_.userNotices->tell(
            std::string("shortcut ") + name, "A Kelvara shortcut does not work", failure.toStdString());
    }
}

void AppDelegate::bringForward()
{
    qCInfo(logShell) << "another launch asked Kelvara to show itself";
    emit showRequested();
    // A double launch right at start (a login item and a click) opens nothing.
    if (services_.overlay.clock.now() - launchedAt_ <= bringForwardAfter)
        return;
    if (openSettings)
        openSettings();
}

void AppDelegate::startOverlay()
{
    if (overlayController_)
        return;
    overlayController_
        = std::make_unique<OverlayController>(debug_, settings_, power_, playState_, services_.overlay);
    overlayController_->startWatching();
}

void AppDelegate::toggleSnow()
{
    settings_.setIsOn(!settings_.isOn());
}

void AppDelegate::prepareToQuit()
{
    if (std::exchange(quitPrepared_, true))
        return;
    if (overlayController_) {
        overlayController_->saveSnowmen();
        overlayController_->rememberOpenGifts();
    }
    if (services_.clearSnowCardFolder)
        services_.clearSnowCardFolder();
    else
        clearSnowCardTempFolder();
}

std::optional<Vec2> AppDelegate::pointerLocation()
{
    return pointerIn(services_.overlay.pointer);
}

// The onboarding, the tips and the updater come later; until then their commands do nothing.
void AppDelegate::showOnboarding()
{
    qCInfo(logShell) << "the welcome is not part of this version yet";
}

void AppDelegate::showTipsAgain()
{
    qCInfo(logShell) << "the tips are not part of this version yet";
}

void AppDelegate::checkForUpdates()
{
    qCInfo(logShell) << "checking for updates is not part of this version yet";
}

} // namespace kelvara::app
