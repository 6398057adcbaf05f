// The desktop picture backends against real instances: each test starts its own Xvfb and D-Bus daemon;
// GSettings keeps its values in this process only, and a temporary home takes whatever a service started
// on a private bus writes (xfconfd is started by the bus where it is installed), so the user's own
// settings are never touched.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("GSETTINGS_BACKEND", "memory");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name, (home.path() + QLatin1Char('/') + QString::fromLatin1(name)).toUtf8());
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
