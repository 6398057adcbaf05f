// Messages for the user through a stand-in notification service on a private bus, and the fallback
// where no service runs.
#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Platform/X11/FreedesktopUserNotices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara::platform {

namespace {

using testing::PrivateBusConnection;
using testing::PrivateDesktop;
using testing::StandInService;

// Plays the tray. The callback points back at this object, which must be alive whenever a message
// can reach it. It records the title even when it answers false, so a refused message can be told
// from one never offered.
struct Recorded {
    std::vector<std::string> titles;
    FreedesktopUserNotices::Fallback fallback(bool shows = true)
    {
        return [this, shows](const std::string& title, const std::string&) {
            titles.push_back(title);
            return shows;
        };
    }
};

} // namespace

TEST(FreedesktopUserNotices, ShowEachKindOnceThroughTheNotificationService)
{
    StandInService service(PrivateDesktop::shared().busAddress(),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.isRegistered());
    // Notify returns the id of the notification as an unsigned integer, hence the uint.
    service.answerMethod(QStringLiteral("Notify"), QVariant::fromValue(uint(7)));
    PrivateBusConnection client(PrivateDesktop::shared().busAddress(), QStringLiteral("notices client"));
    FreedesktopUserNotices notices(client.connection());
    Recorded tray;
    notices.setFallback(tray.fallback());

    EXPECT_TRUE(notices.tell("no-tray", "No tray icon", "Switch Kelvara with its key chord."));
    // The body differs but the key is the same, and the key alone decides whether a message was
    // already told.
    EXPECT_FALSE(notices.tell("no-tray", "No tray icon", "again")) << "once a run";
    EXPECT_TRUE(notices.tell("snowmen", "Snowmen not saved", "The data folder is read-only."));

    const QList<QVariantList> calls = service.callsOf(QStringLiteral("Notify"));
    // Three messages but two calls: the repeated one never reached the service.
    ASSERT_EQ(calls.size(), 2);
    const QVariantList& first = calls.front();
    // Of the eight arguments of Notify, 0 is the program's name, 3 the title, 4 the body and 7 the
    // time to show it, where -1 leaves the time to the service.
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first[0].toString(), QStringLiteral("Kelvara"));
    EXPECT_EQ(first[3].toString(), QStringLiteral("No tray icon"));
    EXPECT_EQ(first[4].toString(), QStringLiteral("Switch Kelvara with its key chord."));
    EXPECT_EQ(first[7].toInt(), -1);
    EXPECT_TRUE(tray.titles.empty()) << "the tray's balloon is only for desktops without the service";
}

TEST(FreedesktopUserNotices, WithoutTheServiceTheTrayShowsItAndWithNeitherItWaits)
{
    PrivateBusConnection client(PrivateDesktop::shared().busAddress(), QStringLiteral("lonely notices"));
    FreedesktopUserNotices notices(client.connection());
    // Neither a service nor a fallback is there, so the message is not shown and its key must not
    // count as told.
    EXPECT_FALSE(notices.tell("shortcut", "Shortcut taken", "Another program owns it."));

    Recorded tray;
    notices.setFallback(tray.fallback(false));
    EXPECT_FALSE(notices.tell("shortcut", "Shortcut taken", "Another program owns it."));
    notices.setFallback(tray.fallback(true));
    EXPECT_TRUE(notices.tell("shortcut", "Shortcut taken", "Another program owns it."))
        << "a message that found nowhere to go is still owed";
    EXPECT_FALSE(notices.tell("shortcut", "Shortcut taken", "Another program owns it."));
    // Four tries give two titles. The first had no fallback to go to, the second was offered and
    // refused, the third was shown, and the fourth was stopped because its key had been told.
    EXPECT_EQ(tray.titles, (std::vector<std::string> { "Shortcut taken", "Shortcut taken" }));
}

} // namespace kelvara::platform
