/*
 * Owns the program's long-lived objects and decides the order in which they come to life.
 * finishLaunching claims the single instance, starts power monitoring, shortcuts, updater and
 * wallpapers, and then takes one of three branches: the move window, the welcome or the overlay.
 * Both windows lead on to startOverlay when they are closed without a move or a quit. Many
 * callbacks hold a QPointer to the delegate, so one that fires after it is gone does nothing.
 * prepareToQuit saves the play, and its flag also keeps a welcome closed by the quit from counting
 * as finished.
 */
#include "Kelvara/Shell/AppDelegate.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Onboarding/OnboardingWindow.hpp"
#include "Kelvara/Overlay/ScreenLookup.hpp"
#include "Kelvara/Shell/SnowCardFolder.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/Screens.hpp"
#include "Kelvara/Tips/TipBubble.hpp"
#include "Kelvara/Updates/MoveWindow.hpp"
#include "Kelvara/Updates/UpdateWindow.hpp"
#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/DockSource.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/SingleInstance.hpp"
#include "Platform/UserNotices.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

} // namespace

FirstWindow chooseFirstWindow(const StartFacts& facts)
{
    // A new copy started from Downloads has shouldMove true but hasOnboarded false, so this test
    // fails and the welcome is chosen. Once onboarded, the same copy gets the move window.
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
    // The card is given functions rather than values, so it reads the settings as they are when it
    // asks. They capture this directly, which is why the destructor has to unplug them.
    if (services_.snowCardPanels)
        services_.snowCardPanels->plugSnowCard(
            { [this] { return settings_.santaName(); }, [this] { return settings_.snowWallpaper(); },
                [this] { return settings_.cardFooter(); }, [this] { clearSnowCardFolder(); },
                services_.snowCardOutlets ? services_.snowCardOutlets() : SnowCardController::Outlets {} });
    // Texts name the dock from the desktop's latest reading: a bottom dock on any screen.
    if (platform::DockSource* dock = services_.overlay.dock)
        setDockShownQuery([dock] { return dock->dockRect(0).has_value(); });
}

// The windows go before the updater they show.
AppDelegate::~AppDelegate()
{
    // The query and the panels live outside the delegate, so both are emptied before any of its
    // members go.
    setDockShownQuery({});
    if (services_.snowCardPanels)
        services_.snowCardPanels->plugSnowCard({});
    if (OnboardingWindow* window = onboarding_) {
        // Cleared first, so that deleting the window cannot lead into finishOnboarding on a
        // delegate that is being destroyed.
        window->onDone = {};
        delete window;
    }
    // The manager's callbacks read settings_ and overlayController_, so it goes while both still
    // exist. The welcome went before it because its model was given a pointer to this manager.
    wallpapers_.reset();
    moveWindow_.reset();
    updateWindows_.reset();
}

bool AppDelegate::finishLaunching()
{
    // This has to come first: a second copy must return before it removes card leftovers or
    // registers shortcuts that belong to the running one.
    if (services_.instance.claim() == platform::InstanceRole::secondary) {
        qCInfo(logShell) << "Kelvara already runs; this copy quits";
        return false;
    }
    services_.instance.setShowHandler([self = QPointer(this)] {
        if (self)
            self->bringForward();
    });
    // Cards an earlier run handed to other programs are left over only until this start.
    if (services_.clearSnowCardLeftovers)
        services_.clearSnowCardLeftovers();
    else
        clearSnowCardTempFolder();
    power_.start();
    registerShortcuts();
    startUpdater();
    // Runs before the first window is chosen, because the welcome's model takes the manager's
    // pointer when it is made.
    startWallpapers();

    // A first run from Downloads is offered the move on the welcome's own install page.
    StartFacts facts;
    facts.onboardingBuilt = true;
    facts.hasOnboarded = settings_.hasOnboarded();
    facts.moveWindowBuilt = services_.launcher && services_.trash;
    // The location is looked at only when a move could be carried out. Without a launcher or a
    // trash the copy counts as well placed.
    facts.shouldMove = facts.moveWindowBuilt && !appLocation(app::runningCopy(), userPlaces()).isFine();
    firstWindow_ = chooseFirstWindow(facts);
    if (*firstWindow_ == FirstWindow::overlay)
        startOverlay();
    else if (*firstWindow_ == FirstWindow::moveToApplications)
        showMoveToApplications();
    else
        showOnboarding();
    qCInfo(logShell) << "Kelvara started";
    return true;
}

void AppDelegate::startUpdater()
{
    // updater_ stays null then, and checkForUpdates does nothing.
    if (!services_.launcher)
        return;
    const RunningCopy copy = app::runningCopy();
    updater_ = std::make_unique<Updater>(UpdateConfig::fromBuild(), copy, appLocation(copy, userPlaces()),
        UpdaterServices { services_.overlay.scheduler, services_.overlay.notices, services_.overlay.session,
            *services_.launcher, services_.defaults });
    // Nothing updates while the move window or the welcome is open.
    updater_->isBusy = [self = QPointer(this)] { return self && (self->moveWindow_ || self->onboarding_); };
    updater_->quit = [] { QCoreApplication::quit(); };
    updateWindows_ = std::make_unique<UpdateWindows>(*updater_);
    // Started last, so the busy test, the quit hook and the windows are in place before the
    // updater begins its work.
    updater_->start();
}

void AppDelegate::startWallpapers()
{
    // No picture service means no manager at all. The second test keeps a repeated call from
    // replacing a manager that others already point to.
    if (!services_.desktopPicture || wallpapers_)
        return;
    const QString folder
        = services_.wallpaperFolder.isEmpty() ? WallpaperManager::defaultFolder() : services_.wallpaperFolder;
    wallpapers_ = std::make_unique<WallpaperManager>(services_.defaults, services_.overlay.screens,
        *services_.desktopPicture, WallpaperManager::Places { folder, resources::folder() });
    // The switched-off screens are read again at each call, so the manager needs no word when that
    // setting changes. Capturing this is enough here, since the destructor resets the manager.
    wallpapers_->setWeatherScreens([this] {
        const QStringList off = settings_.screensOff();
        std::set<std::string> keys;
        for (const QString& key : off)
            keys.insert(key.toStdString());
        return ConnectedScreens::screensForWeather(services_.overlay.screens.screens(), keys);
    });
    // Until the snow runs nothing is known of full-screen windows: no screen counts as covered.
    wallpapers_->setFullScreenSpaces([self = QPointer(this)]() -> std::optional<FullScreenSpaces> {
        if (!self || !self->overlayController_)
            return std::nullopt;
        return self->overlayController_->fullScreenSpaces();
    });
    // Comes after both questions are set, so the manager can ask them from its first moment.
    wallpapers_->start(services_.overlay.scheduler, services_.overlay.notices);
}

void AppDelegate::moveIntoApplications(std::function<void()> opening, std::function<void(MoveOutcome)> done)
{
    // Gathered here and copied into the worker, so the other thread never reads from the delegate.
    const MoveRequest request { app::runningCopy().folder, userPlaces(), buildFacts().version,
        buildFacts().build };
    // The copy runs off the main thread; the hand-over to the copy runs back on it.
    auto* watcher = new QFutureWatcher<Placed>(this);
    // Connected before setFuture, so a copy that ends quickly cannot finish unheard. With this as
    // the context, the handler is not run once the delegate is gone.
    connect(watcher, &QFutureWatcher<Placed>::finished, this, [this, watcher, request, opening, done] {
        // The watcher is still sending its signal, so it is deleted later, and its result can be
        // read on the next line.
        watcher->deleteLater();
        const Placed placed = watcher->result();
        // A failed copy is never launched. A failure to place the copy and the result of launching
        // it reach the caller through the same outcome.
        const MoveOutcome outcome = placed.failure
            ? MoveOutcome::failed(*placed.failure)
            : relaunchMoved(placed.folder, request.source, *services_.launcher);
        if (outcome.opening()) {
            // Start-up does not go on: this copy quits.
            if (opening)
                opening();
            QCoreApplication::quit();
        }
        done(outcome);
    });
    // Taken out of services_ here so that the worker captures the pointer alone and not the
    // delegate.
    platform::Trash* trash = services_.trash;
    watcher->setFuture(QtConcurrent::run([request, trash] { return placeInApplications(request, *trash); }));
}

void AppDelegate::showMoveToApplications()
{
    const auto move = [self = QPointer(this)](std::function<void(MoveOutcome)> done) {
        if (!self)
            return;
        // The window goes without its "not now" (a quit waits for every window to agree to close, and
        // a moving window does not).
        self->moveIntoApplications(
            [self] {
                if (self)
                    self->moveWindow_.reset();
            },
            std::move(done));
    };
    const auto notNow = [self = QPointer(this)] {
        if (!self)
            return;
        // release() empties moveWindow_ at once, so the updater no longer counts as busy, while
        // deleteLater lets the window finish the call it is in.
        self->moveWindow_.release()->deleteLater();
        // On the next turn: a window closed by a quit must not start the snow (nor save an empty play).
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->startOverlay();
        });
    };
    moveWindow_ = std::make_unique<MoveWindow>(
        move, notNow, [] { QCoreApplication::quit(); }, &services_.motion);
    presentCentred(*moveWindow_);
}

void AppDelegate::registerShortcuts()
{
    shortcuts_.registerShortcuts({
        [self = QPointer(this)] {
            // Before the overlay runs, for example during the welcome, this shortcut does nothing.
            // The other one changes a setting and works at any time.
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
        // An empty text means the shortcut was registered. Each failure is told under its own
        // name, so two failing shortcuts give two separate notices.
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
    // A walk-through window open comes forward instead of the settings.
    if (moveWindow_) {
        presentCentred(*moveWindow_);
        return;
    }
    if (onboarding_) {
        presentCentred(*onboarding_);
        return;
    }
    // A double launch right at start (a login item and a click) opens nothing.
    if (services_.overlay.clock.now() - launchedAt_ <= bringForwardAfter)
        return;
    // With launchedAt_ at 100, a call at 108 has already returned above and one at 109 opens the
    // settings.
    if (openSettings)
        openSettings();
    tips().showMenuBarTip(false);
}

void AppDelegate::startOverlay()
{
    // A welcome opened again from a command also ends here, and must not replace the controller
    // that is already running.
    if (overlayController_)
        return;
    overlayController_
        = std::make_unique<OverlayController>(debug_, settings_, power_, playState_, services_.overlay);
    overlayController_->startWatching();
    tips().setScene([self = QPointer(this)] {
        if (!self || !self->overlayController_) {
            // Without a controller there is nothing to point a tip at, so the empty scene is
            // marked busy to hold the tips back.
            TipScene empty;
            empty.busy = true;
            return empty;
        }
        TipScene scene = self->overlayController_->tipScene();
        // No tip speaks over the welcome.
        if (self->onboarding_)
            scene.busy = true;
        return scene;
    });
    tips().start();
}

FirstTipsController& AppDelegate::tips()
{
    if (tips_)
        return *tips_;
    // Made before the controller, which keeps a reference to it. tipBubble_ is also declared
    // before tips_, so it is destroyed after it.
    tipBubble_ = std::make_unique<TipBubble>();
    tips_ = std::make_unique<FirstTipsController>(
        FirstTipsController::Services { services_.defaults, services_.overlay.scheduler, *tipBubble_,
            [this] { return services_.overlay.clock.now(); }, [this] { return settings_.snowmenBuilt(); },
            [this] { return trayIconPlace ? trayIconPlace() : StatusItemPlace {}; }, &TipBubble::defaultPoint,
            [this] { return shortcuts_.displayText(AppShortcuts::toggleKelvara).toStdString(); } });
    return *tips_;
}

void AppDelegate::toggleSnow()
{
    settings_.setIsOn(!settings_.isOn());
}

void AppDelegate::prepareToQuit()
{
    // The flag is set before any work, so a call that arrives during the save returns at once. The
    // welcome's delayed handler reads it too.
    if (std::exchange(quitPrepared_, true))
        return;
    // A quit from the welcome or the move window may come before any overlay exists. There is no
    // play to save then, but the cards are still cleared.
    if (overlayController_) {
        overlayController_->saveSnowmen(OverlayController::SaveMoment::atQuit);
        overlayController_->rememberOpenGifts();
    }
    clearSnowCardFolder();
}

void AppDelegate::clearSnowCardFolder()
{
    // A card pasted or attached elsewhere stays until it is a day old or the next start.
    if (services_.clearSnowCardFolder)
        services_.clearSnowCardFolder();
    else
        sweepSnowCardTempFolder();
}

std::optional<Vec2> AppDelegate::pointerLocation()
{
    return pointerIn(services_.overlay.pointer);
}

void AppDelegate::showOnboarding()
{
    // One welcome at a time: a second request brings the open window forward and keeps its
    // progress.
    if (onboarding_) {
        presentCentred(*onboarding_);
        return;
    }
    const bool canMove = services_.launcher && services_.trash;
    const RunningCopy copy = app::runningCopy();
    const UserPlaces places = userPlaces();
    OnboardingModel::Place place;
    // Without a way to start the moved copy, this copy counts as well placed.
    place.verdict = canMove ? appLocation(copy, places) : AppLocation::Verdict::fine();
    place.looksForUpdates = !buildFacts().feedUrl.isEmpty();
    // True only during a first run whose command line carries the process id left by a move, which
    // means this is the moved copy.
    place.movedIn = !settings_.hasOnboarded() && afterMovePid(QCoreApplication::arguments()).has_value();
    if (!place.verdict.isFine()) {
        std::optional<std::string> downloads;
        // An unknown Downloads folder is passed on as no value instead of an empty path.
        if (!places.downloads.isEmpty())
            downloads = places.downloads.toStdString();
        place.leftover = AppLocation::leftover(copy.folder.toStdString(), false, false, downloads,
            installedFolder(places).toStdString(), AppLocation::firstCleanupMajor, linuxLayout());
    }
    auto* model
        = new OnboardingModel(settings_, loginItem_, wallpapers_.get(), place, services_.overlay.scheduler);

    OnboardingWindow::Services services;
    services.pages.toggleShortcut = [self = QPointer(this)] {
        return self ? self->shortcuts_.displayText(AppShortcuts::toggleKelvara) : QString();
    };
    services.pages.inSeason = [] {
        return ChristmasSeason::isSeason(
            static_cast<double>(QDateTime::currentSecsSinceEpoch()), Calendar {});
    };
    services.pages.trayAtBottom = [self = QPointer(this)]() -> std::optional<bool> {
        if (!self || !self->trayIconPlace)
            return std::nullopt;
        const StatusItemPlace icon = self->trayIconPlace();
        // Unless the icon is visible its edge is not known, so the answer is "no value" and not
        // "at the top".
        if (icon.kind != StatusItemPlace::Kind::visible)
            return std::nullopt;
        return icon.atBottom;
    };
    services.motion = &services_.motion;
    services.openApplications
        = [] { MoveWindow::openApplicationsFolder(QDir::homePath() + QStringLiteral("/Applications")); };
    services.quit = [] { QCoreApplication::quit(); };
    onboarding_ = new OnboardingWindow(model, std::move(services));
    // Closing must leave the object alive, because finishOnboarding or the destructor deletes it
    // later.
    onboarding_->setAttribute(Qt::WA_DeleteOnClose, false);

    // Offered only with both services present, since moveIntoApplications uses the launcher and
    // the trash without checking them.
    if (canMove)
        model->setMove([self = QPointer(this)](std::function<void(MoveOutcome)> done) {
            if (!self)
                return;
            // The welcome must not finish while this copy quits for the moved one.
            self->moveIntoApplications(
                [self] {
                    if (self && self->onboarding_)
                        self->onboarding_->onDone = {};
                },
                std::move(done));
        });
    // Read now, because finishOnboarding marks the onboarding as done and the answer would then be
    // lost.
    const bool firstRun = !settings_.hasOnboarded();
    onboarding_->onDone = [self = QPointer(this), model = QPointer(model), firstRun] {
        if (!self)
            return;
        // On the next turn: a window closed by a quit must not start the snow, and the walk is not
        // finished then (it runs again next time).
        QTimer::singleShot(0, self.data(), [self, model, firstRun] {
            if (self && model && !self->quitPrepared_)
                self->finishOnboarding(*model, firstRun);
        });
    };
    presentCentred(*onboarding_);
}

OnboardingWindow* AppDelegate::onboarding()
{
    return onboarding_;
}

void AppDelegate::finishOnboarding(OnboardingModel& model, bool firstRun)
{
    model.finish();
    settings_.setHasOnboarded(true);
    if (OnboardingWindow* window = onboarding_) {
        // Cleared before startOverlay, so the tips no longer see an open welcome and the updater
        // is not held back by a window waiting for its deletion.
        onboarding_ = nullptr;
        window->deleteLater();
    }
    startOverlay();
    // A welcome opened again later brings neither the flurry nor a fresh round of tips.
    if (firstRun) {
        if (overlayController_)
            overlayController_->startFlurry(welcomeFlurrySeconds);
        tips().restart();
    }
    // The full-screen state is asked when the delay ends, not now, so the tip goes by what the
    // screen shows at that moment.
    services_.overlay.scheduler.startOneShot(menuBarTipDelay, [self = QPointer(this)] {
        if (!self)
            return;
        self->tips().showMenuBarTip(
            self->overlayController_ && self->overlayController_->mainScreenInFullScreen());
    });
}

void AppDelegate::showTipsAgain()
{
    tips().restart();
}

void AppDelegate::checkForUpdates()
{
    if (updater_)
        updater_->checkByHand();
}

} // namespace kelvara::app
