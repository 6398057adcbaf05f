/*
 * Builds an AppDelegate whose desktop services are fakes that the test can steer and inspect. A
 * test first sets the fields that shape the start, such as the instance role or desktopPicture,
 * then calls makeDelegate, which gathers them into AppServices, and then finishLaunching, which
 * starts the application or refuses to. The screens, settings store, clock and panels come from
 * the overlay controller's fixture.
 */
#pragma once
// An application delegate over fake desktop services, with the overlay controller's fakes.

#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Shell/AppDelegate.hpp"
#include "Platform/Fakes/FakeGlobalShortcuts.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakePointer.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/Fakes/FakeSingleInstance.hpp"
#include "Platform/Fakes/FakeUserNotices.hpp"
#include "Platform/Trash.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <QTemporaryDir>

#include <memory>

namespace kelvara::app::testing {

// Refuses every move, so a test with processes enabled cannot touch the real trash.
class NoTrash final : public platform::Trash {
public:
    bool moveToTrash(const std::string&) override { return false; }
};

class AppDelegateTest : public OverlayControllerTest {
protected:
    enum class User { returning, firstRun };

    // A returning user by default: the welcome was done on an earlier run.
    AppDelegate& makeDelegate(bool withProcesses = false, User user = User::returning)
    {
        // Written before the delegate is made, so it is in the store from the start.
        if (user == User::returning)
            defaults.setObject("hasOnboarded", true);
        // Tests begin without a pointer position; one that needs it calls pointer.moveTo.
        pointer.state.known = false;
        // The casts give both branches the same type, which the conditional needs to bind a
        // reference.
        FloatingPanels& overlayPanels = desktopPanels ? static_cast<FloatingPanels&>(*desktopPanels)
                                                      : static_cast<FloatingPanels&>(panels);
        OverlayServices overlay { scheduler, clock, notices, session, screens, defaults, factory,
            overlayPanels, folder() };
        overlay.pointer = &pointer;
        overlay.userNotices = &userNotices;
        AppServices services { defaults, motion, powerSource, loginItems, instance, shortcuts, overlay,
            [this] { ++snowCardFolderCleared; }, &userNotices };
        services.clearSnowCardLeftovers = [this] { ++snowCardLeftoversCleared; };
        // The launcher and trash go in together; without them the delegate has no updater.
        if (withProcesses) {
            services.launcher = &launcher;
            services.trash = &trash;
        }
        services.desktopPicture = desktopPicture;
        services.snowCardPanels = desktopPanels;
        services.wallpaperFolder = wallpapers.path();
        // A second call replaces the first delegate, so references to that one end here.
        delegate = std::make_unique<AppDelegate>(services);
        return *delegate;
    }

    // Valid only after finishLaunching has made the overlay controller. An unknown key fails the
    // test, and the first overlay is returned just so there is a reference to give.
    Overlay& appOverlay(const std::string& key)
    {
        for (Overlay& overlay : delegate->overlayController()->overlays())
            if (overlay.screenKey == key)
                return overlay;
        ADD_FAILURE() << "no overlay for " << key;
        return delegate->overlayController()->overlays().front();
    }

    platform::FakeLoginItemService loginItems;
    platform::FakeSingleInstance instance;
    platform::FakeGlobalShortcuts shortcuts;
    platform::FakePointer pointer;
    platform::FakeProcessLauncher launcher;
    NoTrash trash;
    platform::FakeUserNotices userNotices;
    int snowCardFolderCleared = 0;
    int snowCardLeftoversCleared = 0;
    platform::DesktopPicture* desktopPicture = nullptr; // none: no wallpaper manager
    DesktopPanels* desktopPanels = nullptr; // the desktop's real panels in place of the fake ones
    QTemporaryDir wallpapers;
    // Declared last and so destroyed first, while the fakes above that it was given are still
    // alive.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace kelvara::app::testing
