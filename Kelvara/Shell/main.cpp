// The kelvara program: one tray application per session that lets the weather fall over every screen.

#include "Kelvara/Drawers/CastDrawers.hpp"
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/SnowmenFile.hpp"
#include "Kelvara/Overlay/WindowOverlay.hpp"
#include "Kelvara/Shell/AbruptEnd.hpp"
#include "Kelvara/Shell/AppDelegate.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "Kelvara/Shell/QuitSignals.hpp"
#include "Kelvara/Shell/SettingsHost.hpp"
#include "Kelvara/Shell/SnowCardOutlets.hpp"
#include "Kelvara/Updates/MoveToApplications.hpp"
#include "Kelvara/View/FrameLog.hpp"
#include "Kelvara/View/ViewDefaults.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/X11/DesktopPictures.hpp"
#include "Platform/X11/FreedesktopPowerSource.hpp"
#include "Platform/X11/FreedesktopSessionSource.hpp"
#include "Platform/X11/FreedesktopUserNotices.hpp"
#include "Platform/X11/GSettingsMotionPreference.hpp"
#include "Platform/X11/QSettingsDefaults.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/QtModifierKeys.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/QtScreenSource.hpp"
#include "Platform/X11/SessionSingleInstance.hpp"
#include "Platform/X11/SystemProcesses.hpp"
#include "Platform/X11/X11ClickMonitor.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "Platform/X11/X11GlobalShortcuts.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11SessionNotices.hpp"
#include "Platform/X11/XcbPointer.hpp"
#include "Platform/X11/XdgAutostart.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <malloc.h>

namespace {

using namespace kelvara;
using namespace kelvara::app;

// The software drawing path allocates a multi-megabyte image per frame; served by fresh mmaps each
// time it faults every page in again. Keeping such blocks in the heap costs far less. Before any GL call.
void keepLargeBlocksInTheHeap()
{
    constexpr int threshold = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, threshold);
}

constexpr const char* waylandTitle = "Kelvara's snow settles only on X11 windows";
constexpr const char* waylandBody = "This is a Wayland session: Kelvara runs through XWayland and its snow "
                                    "settles only on X11 windows. Log in to an X11 session to have it on "
                                    "every window.";

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The overlay needs an X11 display; Wayland's own windows cannot be covered.
bool checkDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("kelvara: no X11 display (DISPLAY is not set). Kelvara runs on an X11 desktop.\n", stderr);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (waylandSession())
        std::fprintf(stderr, "kelvara: %s\n", waylandBody);
    return true;
}

// Every real desktop service the application runs on, made once for the whole run.
struct Desktop {
    QDBusConnection systemBus = QDBusConnection::systemBus();
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    double scale
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;

    platform::QSettingsDefaults defaults;
    platform::GSettingsMotionPreference motion;
    platform::FreedesktopPowerSource power { systemBus };
    platform::XdgAutostart loginItems = platform::XdgAutostart::forThisProgram();
    platform::SessionSingleInstance instance;
    platform::X11GlobalShortcuts shortcuts;
    platform::QtScheduler scheduler;
    platform::QtFrameClock clock;
    platform::X11SessionNotices notices { systemBus, sessionBus, motion };
    platform::FreedesktopSessionSource session { systemBus };
    platform::QtScreenSource screens;
    platform::x11::X11Desktop windows;
    platform::XcbPointer pointerSource { scale };
    platform::SharedPointer pointer { pointerSource };
    platform::X11ClickMonitor clicks { scale };
    WindowOverlayFactory overlays { WindowOverlay::Services {
        clock, pointer, ViewDefaults::shared(defaults), FrameLog::shared(defaults), installAllDrawers } };
    // The floating panels hear left and right presses, each on a monitor of its own.
    platform::X11ClickMonitor quoteCardClicks { scale, {}, platform::PressButtons::leftAndRight };
    platform::X11ClickMonitor treePanelClicks { scale, {}, platform::PressButtons::leftAndRight };
    platform::X11ClickMonitor letterClicks { scale, {}, platform::PressButtons::leftAndRight };
    platform::X11ClickMonitor wishSlipClicks { scale, {}, platform::PressButtons::leftAndRight };
    DesktopPanels panels { screens, scheduler,
        { &quoteCardClicks, &treePanelClicks, &letterClicks, &wishSlipClicks }, &motion };
    platform::QtProcessLauncher launcher;
    platform::FreedesktopTrash trash;
    platform::FreedesktopUserNotices userNotices { sessionBus };
    platform::QtModifierKeys modifierKeys;
    // GNOME's family, Plasma, XFCE or the bare root window, as the session says.
    std::unique_ptr<platform::DesktopPicture> desktopPicture = platform::makeDesktopPicture(
        platform::desktopPictureKind(qgetenv("XDG_CURRENT_DESKTOP").toStdString()),
        { screens, sessionBus, WallpaperManager::defaultFolder(), &launcher });

    AppServices services()
    {
        OverlayServices overlay { scheduler, clock, notices, session, screens, defaults, overlays, panels,
            SnowmenFile::defaultFolder() };
        overlay.windows = &windows;
        overlay.dock = &windows;
        overlay.pointer = &pointerSource;
        overlay.clicks = &clicks;
        overlay.slingshotArt = slingshotArtLoads;
        overlay.treeArt = treeArtLoads;
        overlay.santaArt = santaArtLoads;
        overlay.foxArt = foxArtLoads;
        overlay.motion = &motion;
        overlay.userNotices = &userNotices;
        AppServices services { defaults, motion, power, loginItems, instance, shortcuts, overlay, {},
            &userNotices };
        services.launcher = &launcher;
        services.trash = &trash;
        services.modifierKeys = &modifierKeys;
        services.desktopPicture = desktopPicture.get();
        services.snowCardPanels = &panels;
        services.snowCardOutlets = snowCardOutlets;
        return services;
    }
};

// A copy started by a move or an update first waits for the copy it replaces to quit: that one holds
// the single-instance name until it exits. Then the folder it came from is tidied away.
void settleAfterMove(Desktop& desktop)
{
    const QStringList arguments = QCoreApplication::arguments();
    const auto pid = afterMovePid(arguments);
    if (!pid)
        return;
    // A pid of 1 or less names no single process: such an argument is ignored, and so is a copy that
    // never quits (its folder stays).
    if (!isWaitablePid(*pid) || !waitForProcessToEnd(*pid))
        return;
    finishAfterMove(arguments, runningCopy().folder, userPlaces(), desktop.trash);
    desktop.loginItems.repointToThisProgram();
}

// The folder an update replaced is kept for recovery until this copy has started; then it goes.
void finishUpdateOnceStarted()
{
    QTimer::singleShot(0, [] { finishAfterUpdate(QCoreApplication::arguments(), runningCopy().folder); });
}

} // namespace

int main(int argc, char** argv)
{
    keepLargeBlocksInTheHeap();
    if (!checkDisplay())
        return 1;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara"));
    QApplication::setDesktopFileName(QStringLiteral("kelvara"));
    QApplication::setQuitOnLastWindowClosed(false);

    // From here on a quit signal is held until the event loop runs, then quits the normal way. A main thread
    // stuck before then (in a file call of the start-up: a FIFO read as a settings file, a hung network home)
    // never reads it, so the watch is armed at once: it ends the program, and saves the snow play once a save
    // of it has failed (before the play is loaded there is nothing to save).
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    quitSignals.setLastResort([] { SnowmenFile::writeUnsavedPlay(); });

    Desktop desktop;
    settleAfterMove(desktop);
    OverlayWindow::setUserNotices(&desktop.userNotices);
    AppDelegate delegate(desktop.services());
    // Every way out (the menu, a signal, the end of the session) goes through the same quit.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::prepareToQuit);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate,
        [](QSessionManager&) { QCoreApplication::quit(); });
    if (!delegate.finishLaunching())
        return 0;
    finishUpdateOnceStarted();
    // A lost X connection ends the process with exit(), a fault with qFatal; the quit path's save still
    // runs first. A write to the vanished server must reach that path rather than end the process by
    // signal.
    std::signal(SIGPIPE, SIG_IGN);
    const SaveOnAbruptEnd saveOnAbruptEnd([&delegate, &desktop] {
        delegate.prepareToQuit();
        desktop.defaults.syncAtEnd();
    });

    // The settings window opens on the workspace the user is on, wherever it was last shown.
    SettingsHost settingsHost(delegate, [](QWidget& window, bool mapped) {
        platform::joinCurrentWorkspace(static_cast<std::uintptr_t>(window.winId()), mapped);
    });
    AppTray tray(delegate, AppTray::loadPicture());
    delegate.trayIconPlace = [&tray] { return tray.iconPlace(); };
    // Without a notification service the tray icon's balloon carries the messages, where there is a tray.
    desktop.userNotices.setFallback([&tray](const std::string& title, const std::string& body) {
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !tray.icon().isVisible())
            return false;
        tray.icon().showMessage(QString::fromStdString(title), QString::fromStdString(body));
        return true;
    });
    if (!tray.show())
        desktop.userNotices.tell("no tray", "Kelvara has no tray icon here",
            QStringLiteral("This desktop shows no tray icons: switch Kelvara on or off with %1, and end the "
                           "program to quit it.")
                .arg(delegate.shortcuts().displayText(AppShortcuts::toggleKelvara))
                .toStdString());
    if (waylandSession())
        desktop.userNotices.tell("wayland", waylandTitle, waylandBody);
    delegate.tellShortcutFailures(); // again, now that the tray can carry the message
    desktop.defaults.reportProblemsTo(&desktop.userNotices);
    const int status = QApplication::exec();
    desktop.defaults.syncAtEnd(); // the last changes, before anything is taken down
    OverlayWindow::setUserNotices(nullptr);
    desktop.defaults.reportProblemsTo(nullptr);
    desktop.userNotices.setFallback(nullptr);
    delegate.trayIconPlace = nullptr;
    return status;
}
