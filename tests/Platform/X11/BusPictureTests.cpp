// Plasma's and XFCE's desktop pictures against stand-ins for plasmashell and xfconfd on a private bus of
// each test's own, which keep what they are told and record every call.
#include "tests/Platform/X11/PictureFixture.hpp"
#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/X11/PlasmaPicture.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/X11SessionNotices.hpp"
#include "Platform/X11/XfconfPicture.hpp"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>

namespace kelvara::testing {

namespace {

// What a stand-in service keeps, guarded: it answers on a thread of its own.
class Store {
public:
    void set(const QString& key, const QVariant& value)
    {
        const QMutexLocker lock(&mutex_);
        values_[key] = value;
    }
    // Returns a copy made under the lock, so the caller can go on using it while the service's
    // thread changes the store. A key never set gives nullopt, which differs from a stored empty
    // value.
    std::optional<QVariant> get(const QString& key)
    {
        const QMutexLocker lock(&mutex_);
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    QMutex mutex_;
    std::map<QString, QVariant> values_;
};

class BusPictureTest : public PictureFixture {
protected:
    void SetUp() override
    {
        if (desktop.startBus().isEmpty()) {
            // An installed daemon that does not start fails the test; only an absent one skips it,
            // so a broken setup cannot pass for a machine without D-Bus.
            if (PrivateDesktop::installed("dbus-daemon"))
                FAIL() << "dbus-daemon is installed but did not start";
            GTEST_SKIP() << "dbus-daemon is not installed; install the dbus package to run this test";
        }
        client
            = std::make_unique<PrivateBusConnection>(desktop.busAddress(), QStringLiteral("picture client"));
    }

    // A picture of the program's own in the manager's folder.
    std::string ours()
    {
        // mkpath also succeeds when the folder exists, so this helper can be called again; it
        // returns the same path each time.
        QDir().mkpath(wallpapers());
        const QString path = wallpapers() + QStringLiteral("/w4-cabin-0123456789ab.png");
        // The pixels are left unset, since the tests here compare paths and not image contents.
        QImage(8, 8, QImage::Format_RGB32).save(path);
        return path.toStdString();
    }
    QString wallpapers() const { return folder.filePath(QStringLiteral("Wallpapers")); }

    PrivateDesktop desktop;
    std::unique_ptr<PrivateBusConnection> client;
    Store store;
    platform::FakeDefaults defaults;
};

// plasmashell's scripting: the stand-in reads the screen, the key and the quoted value out of each script.
class PlasmaPictureTest : public BusPictureTest {
protected:
    void SetUp() override
    {
        BusPictureTest::SetUp();
        // GTEST_SKIP returns only from the base SetUp, so without this check the lines below would
        // run with no bus to connect to.
        if (IsSkipped())
            return;
        shell = std::make_unique<StandInService>(desktop.busAddress(), QStringLiteral("org.kde.plasmashell"),
            QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"));
        ASSERT_TRUE(shell->isRegistered());
        // Answers two kinds of script. One that writes Image stores the picture and the fill mode
        // under the screen's number, "1/Image" and "1/FillMode" for screen 1, and answers "set".
        // Any other is taken as a read of the key named in readConfig. The handler runs on the
        // service's thread, which is why the store is locked.
        shell->answerWith(QStringLiteral("evaluateScript"),
            [this](const QVariantList& arguments) -> std::optional<QVariantList> {
                const QString script = arguments.value(0).toString();
                const QString screen = QRegularExpression(QStringLiteral("desktopForScreen\\((\\d+)\\)"))
                                           .match(script)
                                           .captured(1);
                // Takes a whole double-quoted literal: a backslash is matched together with the
                // character after it, so an escaped quote does not end the match early.
                const QRegularExpressionMatch image = QRegularExpression(
                    QStringLiteral("writeConfig\\('Image', (\"(?:[^\"\\\\]|\\\\.)*\")\\)"))
                                                          .match(script);
                if (image.hasMatch()) {
                    // The JSON parser undoes the escapes. The brackets are needed because a
                    // QJsonDocument holds an array or an object at its top level, not a bare
                    // string.
                    const QJsonArray parsed = QJsonDocument::fromJson(
                        (QLatin1Char('[') + image.captured(1) + QLatin1Char(']')).toUtf8())
                                                  .array();
                    store.set(screen + QStringLiteral("/Image"), parsed.at(0).toString());
                    const QString mode
                        = QRegularExpression(QStringLiteral("writeConfig\\('FillMode', (\\d+)\\)"))
                              .match(script)
                              .captured(1);
                    store.set(screen + QStringLiteral("/FillMode"), mode);
                    return QVariantList { QStringLiteral("set\n") };
                }
                const QString key = QRegularExpression(QStringLiteral("readConfig\\(\"(\\w+)\"\\)"))
                                        .match(script)
                                        .captured(1);
                // A key never stored is answered with an empty line, which the picture code has to
                // report as no picture.
                return QVariantList {
                    store.get(screen + QLatin1Char('/') + key).value_or(QString()).toString()
                    + QLatin1Char('\n')
                };
            });
    }
    // As a member of the derived class it is destroyed before the base's store and bus, which its
    // handler reaches through `this`.
    std::unique_ptr<StandInService> shell;
};

TEST_F(PlasmaPictureTest, EachScreenGetsItsPictureCropFilledAndAnyPathSurvivesTheScript)
{
    platform::PlasmaPicture plasma(client->connection(), screens);
    // Both kinds of quote, a backslash, letters outside ASCII and a piece of script that would
    // close a string and call print. If any of it were quoted wrongly, the stored URL would differ
    // from the one expected below.
    const std::string odd
        = folder.filePath(QStringLiteral("it's \"odd\"\\ ünï'); print('x.png")).toStdString();
    ASSERT_TRUE(plasma.setPicture("B", odd, {}));
    // "B" is the second display, hence the 1 in the key, and the path is kept as a percent-encoded
    // file URL.
    EXPECT_EQ(store.get(QStringLiteral("1/Image"))->toString(),
        QUrl::fromLocalFile(QString::fromStdString(odd)).toString(QUrl::FullyEncoded));
    // 2 stands for crop-filling and is written even though the options passed are empty.
    EXPECT_EQ(store.get(QStringLiteral("1/FillMode"))->toString(), QStringLiteral("2"));
    EXPECT_EQ(plasma.picture("B"), odd);
    EXPECT_EQ(plasma.picture("A"), std::nullopt);
    EXPECT_FALSE(plasma.setPicture("gone", odd, {}));
    // One write and two reads; the unknown display "gone" is turned down before any script is
    // sent.
    EXPECT_EQ(shell->callsOf(QStringLiteral("evaluateScript")).size(), 3);
}

TEST_F(PlasmaPictureTest, TheManagerGivesBackTheUsersPictureAndFillMode)
{
    const std::string own = picture(QStringLiteral("own.png"), Qt::green);
    // The user's state is stored before the manager runs. Its fill mode is 1 and not the 2 the
    // manager will write, so a fill mode that was not given back would show.
    store.set(QStringLiteral("0/Image"), QUrl::fromLocalFile(QString::fromStdString(own)).toString());
    store.set(QStringLiteral("0/FillMode"), QStringLiteral("1"));
    platform::PlasmaPicture plasma(client->connection(), screens);
    app::WallpaperManager manager(defaults, screens, plasma, { wallpapers(), wallpapers() });
    // From here on the local `picture` hides the fixture's helper of the same name, so the user's
    // file has to be made before this line.
    const std::string picture = ours();
    manager.apply({ QString::fromStdString(picture) }, { screens.list[0] },
        app::ChosenWallpaper { picture, std::nullopt, {} });
    EXPECT_EQ(plasma.picture("A"), picture);
    EXPECT_EQ(store.get(QStringLiteral("0/FillMode"))->toString(), QStringLiteral("2"));

    manager.restore();
    EXPECT_EQ(plasma.picture("A"), own);
    // Giving back the path alone would leave the manager's 2 here.
    EXPECT_EQ(store.get(QStringLiteral("0/FillMode"))->toString(), QStringLiteral("1"));
    EXPECT_EQ(manager.note(), std::nullopt);
}

TEST_F(BusPictureTest, WithoutPlasmashellNothingIsSet)
{
    // The bus is running but no service owns plasmashell's name, so each call fails: the reads
    // give no value and the write returns false.
    platform::PlasmaPicture plasma(client->connection(), screens);
    EXPECT_EQ(plasma.picture("A"), std::nullopt);
    EXPECT_EQ(plasma.options("A"), std::nullopt);
    EXPECT_FALSE(plasma.setPicture("A", ours(), {}));
}

// Where xfconfd is installed the bus starts the real one (writing into the tests' temporary home).
TEST_F(BusPictureTest, TheRealXfconfdKeepsEachMonitorsPicture)
{
    // This service file is what lets the bus start xfconfd on demand when its name is first
    // called.
    if (!QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service")))
        GTEST_SKIP() << "xfconfd is not installed; the stand-in's tests cover XFCE";
    platform::XfconfPicture xfce(client->connection(), screens, [] { return 1; });
    const std::string picture = ours();
    ASSERT_TRUE(xfce.setPicture("B", picture, {}));
    EXPECT_EQ(xfce.picture("B"), picture);
    // Only "B" was set; a value here would mean that the monitors share a property.
    EXPECT_EQ(xfce.picture("A"), std::nullopt);
    const std::optional<platform::DesktopPictureOptions> options = xfce.options("B");
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->scaling, platform::DesktopScaling::proportionallyUpOrDown);
    // The style number itself travels as text in `fill`, beside the scaling it stands for.
    EXPECT_EQ(options->fill, "image-style=5");
}

// xfconfd: properties of the channel "xfce4-desktop" kept by name, typed as sent.
class XfconfPictureTest : public BusPictureTest {
protected:
    void SetUp() override
    {
        BusPictureTest::SetUp();
        // As with Plasma, a skip in the base SetUp does not end this one.
        if (IsSkipped())
            return;
        xfconf = std::make_unique<StandInService>(desktop.busAddress(), QStringLiteral("org.xfce.Xfconf"),
            QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"));
        ASSERT_TRUE(xfconf->isRegistered());
        xfconf->answerWith(QStringLiteral("GetProperty"),
            [this](const QVariantList& arguments) -> std::optional<QVariantList> {
                // The channel and the property path are joined as they are, since the path brings
                // its own slash: "xfce4-desktop" and "/backdrop/..." give the same keys as
                // property() below.
                const std::optional<QVariant> value
                    = store.get(arguments.value(0).toString() + arguments.value(1).toString());
                // An unset property gives no value at all, which keeps it apart from one that is
                // set but empty.
                if (!value)
                    return std::nullopt;
                return QVariantList { QVariant::fromValue(QDBusVariant(*value)) };
            });
        xfconf->answerWith(QStringLiteral("SetProperty"),
            [this](const QVariantList& arguments) -> std::optional<QVariantList> {
                // The value arrives wrapped in a D-Bus variant. Storing what is inside keeps the
                // type that was sent, which the check for an integer style relies on; GetProperty
                // wraps it again.
                store.set(arguments.value(0).toString() + arguments.value(1).toString(),
                    arguments.value(2).value<QDBusVariant>().variant());
                return QVariantList {};
            });
    }
    // Builds the store's key: "HDMI-1", 2 and "last-image" give
    // "xfce4-desktop/backdrop/screen0/monitorHDMI-1/workspace2/last-image".
    static QString property(const char* monitor, int workspace, const char* key)
    {
        return QStringLiteral("xfce4-desktop/backdrop/screen0/monitor%1/workspace%2/%3")
            .arg(QString::fromLatin1(monitor))
            .arg(workspace)
            .arg(QString::fromLatin1(key));
    }
    std::unique_ptr<StandInService> xfconf;
    // What the tests' callbacks report as the current workspace. It is not 0, so a picture put on
    // the first workspace by mistake shows up under the wrong key.
    int workspace = 2;
};

TEST_F(XfconfPictureTest, TheManagerSetsTheCurrentWorkspacesPictureAndGivesTheUsersBack)
{
    const std::string own = picture(QStringLiteral("own.png"), Qt::green);
    // Only HDMI-1 starts with a picture and a style; DP-1 covers the monitor that has nothing
    // stored beforehand.
    store.set(property("HDMI-1", 2, "last-image"), QString::fromStdString(own));
    store.set(property("HDMI-1", 2, "image-style"), 1);
    platform::XfconfPicture xfce(client->connection(), screens, [this] { return workspace; });
    app::WallpaperManager manager(defaults, screens, xfce, { wallpapers(), wallpapers() });
    const std::string picture = ours();
    // One path for each screen, so both monitors get the same file.
    manager.apply({ QString::fromStdString(picture), QString::fromStdString(picture) }, screens.list,
        app::ChosenWallpaper { picture, std::nullopt, {} });
    EXPECT_EQ(store.get(property("HDMI-1", 2, "last-image"))->toString().toStdString(), picture);
    // The type is checked besides the value, because a style sent as text would still pass toInt.
    EXPECT_EQ(store.get(property("HDMI-1", 2, "image-style"))->typeId(), QMetaType::Int);
    EXPECT_EQ(store.get(property("HDMI-1", 2, "image-style"))->toInt(), platform::XfconfPicture::zoomed);
    EXPECT_EQ(store.get(property("DP-1", 2, "last-image"))->toString().toStdString(), picture);
    // The callback reports workspace 2, so workspace 0 must stay untouched.
    EXPECT_FALSE(store.get(property("DP-1", 0, "last-image")).has_value());

    manager.restore();
    EXPECT_EQ(store.get(property("HDMI-1", 2, "last-image"))->toString().toStdString(), own);
    EXPECT_EQ(store.get(property("HDMI-1", 2, "image-style"))->toInt(), 1);
    EXPECT_EQ(manager.note(), std::nullopt);
}

TEST_F(XfconfPictureTest, SingleWorkspaceModeUsesItsWorkspace)
{
    // The mode has to win over the callback, which still reports 2: the picture belongs on
    // workspace 0, the number stored here.
    store.set(QStringLiteral("xfce4-desktop/backdrop/single-workspace-mode"), true);
    store.set(QStringLiteral("xfce4-desktop/backdrop/single-workspace-number"), 0);
    platform::XfconfPicture xfce(client->connection(), screens, [this] { return workspace; });
    ASSERT_TRUE(xfce.setPicture("A", ours(), {}));
    EXPECT_TRUE(store.get(property("DP-1", 0, "last-image")).has_value());
    EXPECT_FALSE(store.get(property("DP-1", 2, "last-image")).has_value());
}

} // namespace

} // namespace kelvara::testing

namespace kelvara::testing {

namespace {

// A real workspace switch (openbox on an Xvfb of the test's own, _NET_CURRENT_DESKTOP heard by the
// session notices) makes the manager look again: XFCE keeps a picture per workspace, and the workspace
// switched to still shows an older picture of the program's.
TEST_F(XfconfPictureTest, AWorkspaceSwitchPutsTheChoiceOnTheNewWorkspace)
{
    if (desktop.startDisplay().isEmpty() || !desktop.startWindowManager())
        GTEST_SKIP() << "Xvfb and openbox are needed for workspace switches";
    const QString display = desktop.display();
    // Leaves only the first display, "A" on DP-1, so one path is enough and one property shows the
    // result.
    screens.list.resize(1);
    // Asks the X server each time instead of returning a fixed number, so the picture code sees
    // the switch made below.
    platform::XfconfPicture xfce(
        client->connection(), screens, [display] { return platform::currentWorkspace(display); });
    platform::FakeMotionPreference motion;
    // The private bus serves as both connections, which keeps the test away from the machine's own
    // buses.
    platform::X11SessionNotices notices(client->connection(), client->connection(), motion, display);
    ASSERT_TRUE(notices.hasDisplay());
    platform::QtScheduler scheduler;
    app::WallpaperManager manager(defaults, screens, xfce, { wallpapers(), wallpapers() });
    const std::string picture = ours();
    manager.apply({ QString::fromStdString(picture) }, screens.list,
        app::ChosenWallpaper { picture, std::nullopt, {} });
    // The session begins on workspace 0, so the choice lands there first, leaving workspace 1 to
    // be switched to.
    ASSERT_EQ(store.get(property("DP-1", 0, "last-image"))->toString().toStdString(), picture);
    // Only the name is stored and no file is made, so the path is all the manager has to go by.
    const QString older = wallpapers() + QStringLiteral("/snow-640x800-v1.png");
    store.set(property("DP-1", 1, "last-image"), older);
    // Started once both workspaces hold their pictures, but before the switch, which would
    // otherwise go unheard.
    manager.start(scheduler, notices);

    QProcess xdotool;
    // Only the copy handed to xdotool gets the new DISPLAY; the test process keeps its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("set_desktop"), QStringLiteral("1") });
    ASSERT_TRUE(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0);
    // qWaitFor keeps handling events while it waits, so work queued on this thread can run, which
    // a plain sleep would prevent. The 30000 milliseconds are an upper bound; it returns as soon
    // as the picture matches.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return store.get(property("DP-1", 1, "last-image"))->toString().toStdString() == picture; },
        30000));
    EXPECT_EQ(platform::currentWorkspace(display), 1);
    // The saved choice must still name the one display after the picture was set on a second
    // workspace.
    EXPECT_EQ(manager.loadChosen()->displays, std::vector<std::string> { "A" });
}

} // namespace

} // namespace kelvara::testing
