#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Platform/X11/FreedesktopPowerSource.hpp"
#include "Platform/X11/FreedesktopSessionSource.hpp"

#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::platform {

namespace {

using testing::PrivateBusConnection;
using testing::PrivateDesktop;
using testing::StandInService;

// Empty until the tests' main has started the bus, so KELVARA_NEED_BUS() has to run before this is
// used.
QString bus()
{
    return PrivateDesktop::shared().busAddress();
}

std::unique_ptr<StandInService> upower()
{
    auto service = std::make_unique<StandInService>(bus(), QStringLiteral("org.freedesktop.UPower"),
        QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.UPower"));
    // Set before the caller gets the service, so a source finds a real false and not a missing
    // property.
    service->setProperty(QStringLiteral("OnBattery"), false);
    return service;
}

std::unique_ptr<StandInService> powerProfiles(const QString& profile)
{
    auto service = std::make_unique<StandInService>(bus(), QStringLiteral("net.hadess.PowerProfiles"),
        QStringLiteral("/net/hadess/PowerProfiles"), QStringLiteral("net.hadess.PowerProfiles"));
    service->setProperty(QStringLiteral("ActiveProfile"), profile);
    return service;
}

std::unique_ptr<StandInService> logindSession()
{
    // No properties are set here: each test chooses which exist, and the older logind test depends
    // on LockedHint being absent.
    return std::make_unique<StandInService>(bus(), QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"));
}

} // namespace

TEST(FreedesktopPowerSource, ReadsBatteryAndPowerSaverFromTheDaemons)
{
    // The macro returns from the function it stands in when there is no bus, so it belongs in the
    // test body and not in a helper.
    KELVARA_NEED_BUS();
    auto battery = upower();
    auto profiles = powerProfiles(QStringLiteral("balanced"));
    ASSERT_TRUE(battery->isRegistered() && profiles->isRegistered());
    PrivateBusConnection client(bus(), QStringLiteral("power client"));
    FreedesktopPowerSource source(client.connection());
    // Both start false, so the true values below can come only from the changed properties.
    EXPECT_FALSE(source.isOnBattery());
    EXPECT_FALSE(source.isLowPowerMode());

    // The same source is asked again: an answer kept from the first read would fail here.
    battery->setProperty(QStringLiteral("OnBattery"), true);
    profiles->setProperty(QStringLiteral("ActiveProfile"), QStringLiteral("power-saver"));
    EXPECT_TRUE(source.isOnBattery());
    EXPECT_TRUE(source.isLowPowerMode());
}

TEST(FreedesktopPowerSource, WithoutTheDaemonsNothingSavesPower)
{
    KELVARA_NEED_BUS();
    PrivateBusConnection client(bus(), QStringLiteral("lonely client"));
    // Neither service name has an owner on the bus now, and a failed read has to count as false.
    FreedesktopPowerSource source(client.connection());
    EXPECT_FALSE(source.isOnBattery());
    EXPECT_FALSE(source.isLowPowerMode());
}

TEST(FreedesktopPowerSource, AnOnBatteryOfTheWrongTypeIsNotBelieved)
{
    KELVARA_NEED_BUS();
    auto battery = upower();
    // A text in place of the boolean. QVariant would convert "yes" to true, so a source that
    // converts without looking at the type fails this test.
    battery->setProperty(QStringLiteral("OnBattery"), QStringLiteral("yes"));
    PrivateBusConnection client(bus(), QStringLiteral("typed client"));
    FreedesktopPowerSource source(client.connection());
    EXPECT_FALSE(source.isOnBattery());
}

TEST(FreedesktopPowerSource, ChangesFromTheOwnerAreHeardAndSpoofsAreNot)
{
    KELVARA_NEED_BUS();
    auto battery = upower();
    PrivateBusConnection client(bus(), QStringLiteral("watching client"));
    FreedesktopPowerSource source(client.connection());
    int heard = 0;
    source.watch([&heard] { ++heard; });

    // Another program sends the same signal on the same path: not UPower, so not heard.
    PrivateBusConnection spoofer(bus(), QStringLiteral("spoofer"));
    // Path, interface and member are those of the genuine signal. Only the sender differs, and the
    // bus daemon fills that in itself.
    QDBusMessage spoof = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The three arguments of PropertiesChanged: the interface, the changed values, and the names
    // that are merely out of date.
    spoof << QStringLiteral("org.freedesktop.UPower") << QVariantMap { { QStringLiteral("OnBattery"), true } }
          << QStringList();
    spoofer.connection().send(spoof);

    battery->changeProperty(QStringLiteral("OnBattery"), true);
    EXPECT_TRUE(QTest::qWaitFor([&heard] { return heard > 0; }, 20000));
    // The wait above ends at the first signal heard. This pause lets a second one arrive before
    // the count is checked; a count of 2 would mean the spoof got through.
    QTest::qWait(200);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(source.isOnBattery());
}

TEST(FreedesktopSessionSource, ReadsLockAndActiveFromLogind)
{
    KELVARA_NEED_BUS();
    auto session = logindSession();
    // The two values are opposites, and both flip below, so a source that mixed them up would
    // fail.
    session->setProperty(QStringLiteral("LockedHint"), true);
    session->setProperty(QStringLiteral("Active"), false);
    PrivateBusConnection client(bus(), QStringLiteral("session client"));
    FreedesktopSessionSource source(client.connection());
    const auto read = source.loginSession();
    ASSERT_TRUE(read.has_value());
    // locked is an optional: it equals true only when it holds a value, so an unknown lock state
    // fails too.
    EXPECT_EQ(read->locked, true);
    EXPECT_EQ(read->active, false);

    session->setProperty(QStringLiteral("LockedHint"), false);
    session->setProperty(QStringLiteral("Active"), true);
    EXPECT_EQ(source.loginSession()->locked, false);
    EXPECT_EQ(source.loginSession()->active, true);
}

TEST(FreedesktopSessionSource, AnOlderLogindWithoutLockedHintStillGivesTheSession)
{
    KELVARA_NEED_BUS();
    auto session = logindSession();
    session->setProperty(QStringLiteral("Active"), true);
    PrivateBusConnection client(bus(), QStringLiteral("old session client"));
    FreedesktopSessionSource source(client.connection());
    const auto read = source.loginSession();
    ASSERT_TRUE(read.has_value());
    // A missing property has to stay unknown. False would claim that the session is unlocked.
    EXPECT_FALSE(read->locked.has_value());
    EXPECT_EQ(read->active, true);
}

TEST(FreedesktopSessionSource, WithoutLogindTheSessionIsUnknown)
{
    KELVARA_NEED_BUS();
    PrivateBusConnection client(bus(), QStringLiteral("no logind client"));
    FreedesktopSessionSource source(client.connection());
    EXPECT_FALSE(source.loginSession().has_value());
}

TEST(FreedesktopSessionSource, ADisplayWithoutDpmsCountsAsAwake)
{
    // The source below gets a connection name that was never connected, so the answer has to come
    // from the display.
    KELVARA_NEED_DISPLAY();
    // Xvfb has no DPMS extension, so this runs the real query and its fallback.
    FreedesktopSessionSource source(QDBusConnection(QStringLiteral("unconnected")));
    EXPECT_FALSE(source.displayAsleep());
}

} // namespace kelvara::platform
