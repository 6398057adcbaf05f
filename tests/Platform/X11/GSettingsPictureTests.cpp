// The GSettings desktop picture on GIO's memory backend with the real schemas, for GNOME, Cinnamon and
// MATE, and the wallpaper manager setting and restoring through it.
#include <gio/gio.h>

#include "tests/Platform/X11/PictureFixture.hpp"

#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/X11/GSettingsPicture.hpp"

#include <QDir>
#include <QUrl>

namespace kelvara::testing {

namespace {

using platform::DesktopPictureKind;

// The schema's own settings object, to look at and change what the desktop would.
class Schema {
public:
    // Looks the schema up before making the settings object, because GIO ends the whole process
    // when asked for settings of a schema that is not installed. When the lookup fails settings_
    // stays null, and the caller has to ask exists() before using the rest.
    explicit Schema(const char* id)
    {
        // Null when GIO finds no compiled schemas at all.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
        if (!schema)
            return;
        // The null backend means the default one, which the tests' main sets to memory. The code
        // under test in this process uses the same one, so each side sees what the other writes.
        settings_ = g_settings_new_full(schema, nullptr, nullptr);
        // The settings object holds its own reference, so the one from the lookup can go.
        g_settings_schema_unref(schema);
    }
    ~Schema()
    {
        if (settings_)
            g_object_unref(settings_);
    }
    bool exists() const { return settings_ != nullptr; }
    std::string get(const char* key) const
    {
        // The caller owns the returned text: it is copied into a std::string and then given back
        // with g_free.
        gchar* value = g_settings_get_string(settings_, key);
        std::string out = value;
        g_free(value);
        return out;
    }
    void set(const char* key, const std::string& value)
    {
        g_settings_set_string(settings_, key, value.c_str());
    }
    // Drops the written value, so that the key reads as the schema's default again.
    void reset(const char* key) { g_settings_reset(settings_, key); }

private:
    GSettings* settings_ = nullptr;
};

std::string uri(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

class GSettingsPictureTest : public PictureFixture {
protected:
    // The memory backend lasts as long as the process, so values left here would reach the next
    // test. Only GNOME's keys are reset, since the other desktops' keys are reset where they are
    // used.
    void TearDown() override
    {
        Schema gnome("org.gnome.desktop.background");
        for (const char* key : { "picture-uri", "picture-uri-dark", "picture-options", "primary-color" })
            gnome.reset(key);
    }
    // Only names the folder, without creating it; a test that saves a file there itself has to
    // make it first.
    QString wallpapers() const { return folder.filePath(QStringLiteral("Wallpapers")); }
};

// Each desktop's own key: a URI for GNOME and Cinnamon, a path for MATE; GNOME's dark picture too.
TEST_F(GSettingsPictureTest, EachDesktopReadsAndSetsItsOwnKeys)
{
    const struct {
        DesktopPictureKind kind;
        const char* schema;
        const char* key;
        bool isPath;
    } cases[] = {
        { DesktopPictureKind::gnome, "org.gnome.desktop.background", "picture-uri", false },
        { DesktopPictureKind::cinnamon, "org.cinnamon.desktop.background", "picture-uri", false },
        { DesktopPictureKind::mate, "org.mate.background", "picture-filename", true },
    };
    // Leaves screen A alone. With one screen there is nothing to span, so the key names the
    // picture's own file.
    screens.list.resize(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schema);
        Schema schema(c.schema);
        ASSERT_TRUE(schema.exists()) << "run scripts/install-deps.sh for the desktop schemas";
        const std::string own = picture(QStringLiteral("own.png"), Qt::green);
        schema.set(c.key, c.isPath ? own : uri(own));
        // Differs from the "zoom" expected after setPicture, so the later check proves that the
        // option was written.
        schema.set("picture-options", "scaled");
        platform::GSettingsPicture desktop(c.kind, screens, wallpapers());
        ASSERT_TRUE(desktop.available());
        // The answer is a plain path for each desktop, whether its key holds a URI or a path.
        EXPECT_EQ(desktop.picture("A"), own);
        const auto options = desktop.options("A");
        // Both are checked before the next line dereferences them.
        ASSERT_TRUE(options && options->fill);
        EXPECT_NE(options->fill->find("picture-options=scaled"), std::string::npos) << *options->fill;

        const std::string ours = picture(QStringLiteral("ours.png"), Qt::red);
        ASSERT_TRUE(desktop.setPicture("A", ours, {}));
        EXPECT_EQ(schema.get(c.key), c.isPath ? ours : uri(ours));
        EXPECT_EQ(schema.get("picture-options"), "zoom");
        EXPECT_EQ(desktop.picture("A"), ours);
        if (c.kind == DesktopPictureKind::gnome) {
            // Asked of GNOME alone: GIO ends the process when a key is not in the schema.
            EXPECT_EQ(schema.get("picture-uri-dark"), uri(ours));
        }
        // TearDown does not cover Cinnamon and MATE, so each round cleans up after itself.
        schema.reset(c.key);
        schema.reset("picture-options");
    }
}

// Two screens with different pictures: one picture of the whole desktop, spanned, each half its own.
TEST_F(GSettingsPictureTest, DifferentPicturesPerScreenAreSpanned)
{
    Schema gnome("org.gnome.desktop.background");
    platform::GSettingsPicture desktop(DesktopPictureKind::gnome, screens, wallpapers());
    const std::string red = picture(QStringLiteral("red.png"), Qt::red);
    const std::string blue = picture(QStringLiteral("blue.png"), Qt::blue);
    ASSERT_TRUE(desktop.setPicture("A", red, {}));
    ASSERT_TRUE(desktop.setPicture("B", blue, {}));
    EXPECT_EQ(gnome.get("picture-options"), "spanned");
    // The key holds a URI; the path is needed to load the file and later to see that it is gone.
    const QString spanned = QUrl(QString::fromStdString(gnome.get("picture-uri"))).toLocalFile();
    EXPECT_TRUE(spanned.startsWith(wallpapers())) << spanned.toStdString();
    const QImage image(spanned);
    // Two screens of 640×800 side by side: 640 + 640 wide and 800 high.
    ASSERT_EQ(image.size(), QSize(1280, 800));
    // Screen A covers x from 0 to 639 and B from 640 to 1279, so 10 and 1270 lie near the outer
    // edges of each half.
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(1270, 790), QColor(Qt::blue).rgb());
    // Each screen still answers with the picture it was given, although the key now names the
    // joined file.
    EXPECT_EQ(desktop.picture("A"), red);
    EXPECT_EQ(desktop.picture("B"), blue);

    // The same picture on both again: set as it is; the spanned file goes.
    ASSERT_TRUE(desktop.setPicture("B", red, {}));
    EXPECT_EQ(gnome.get("picture-uri"), uri(red));
    EXPECT_EQ(gnome.get("picture-options"), "zoom");
    EXPECT_FALSE(QFile::exists(spanned));
}

// Under a test session: the manager sets a picture and gives back the user's own, dark picture, options
// and colour included; the settings command runs with its fixed arguments.
TEST_F(GSettingsPictureTest, TheManagerSetsAndRestoresTheUsersPicture)
{
    Schema gnome("org.gnome.desktop.background");
    const std::string own = picture(QStringLiteral("own.png"), Qt::green);
    const std::string ownDark = picture(QStringLiteral("own-dark.png"), Qt::darkGreen);
    // Four values that all differ from what the manager will write. The dark picture also differs
    // from the light one, so a restore that put one URI into both keys would be noticed.
    gnome.set("picture-uri", uri(own));
    gnome.set("picture-uri-dark", uri(ownDark));
    gnome.set("picture-options", "centered");
    gnome.set("primary-color", "#102030");

    platform::FakeProcessLauncher launcher;
    platform::GSettingsPicture desktop(DesktopPictureKind::gnome, screens, wallpapers(), &launcher);
    platform::FakeDefaults defaults;
    app::WallpaperManager manager(
        defaults, screens, desktop, { wallpapers(), folder.filePath(QStringLiteral("resources")) });
    // QImage::save does not create folders, so this has to come first.
    QDir().mkpath(wallpapers());
    const std::string ours = (wallpapers() + QStringLiteral("/w4-cabin-0123456789ab.png")).toStdString();
    QImage(64, 40, QImage::Format_RGB32).save(QString::fromStdString(ours));
    // One path for each of the two screens, both the same, so the file is set directly with "zoom"
    // and not spanned.
    manager.apply({ QString::fromStdString(ours), QString::fromStdString(ours) }, screens.list,
        app::ChosenWallpaper { ours, std::nullopt, {} });
    EXPECT_EQ(gnome.get("picture-uri"), uri(ours));
    EXPECT_EQ(gnome.get("picture-uri-dark"), uri(ours));
    EXPECT_EQ(gnome.get("picture-options"), "zoom");
    EXPECT_TRUE(manager.canRestore());
    // The user's picture has to be recorded before the new one replaces it; afterwards the key no
    // longer tells what it was.
    EXPECT_EQ(manager.loadSaved().at("A").path, own);

    manager.restore();
    EXPECT_EQ(gnome.get("picture-uri"), uri(own));
    EXPECT_EQ(gnome.get("picture-uri-dark"), uri(ownDark));
    EXPECT_EQ(gnome.get("picture-options"), "centered");
    EXPECT_EQ(gnome.get("primary-color"), "#102030");
    EXPECT_EQ(manager.note(), std::nullopt);

    // The fake launcher records the start, so no settings window opens.
    EXPECT_TRUE(desktop.openSettings());
    // Asserted, because the lines below index the first start.
    ASSERT_EQ(launcher.starts.size(), 1U);
    EXPECT_EQ(launcher.starts[0].program, "gnome-control-center");
    EXPECT_EQ(launcher.starts[0].arguments, std::vector<std::string> { "background" });
}

} // namespace

} // namespace kelvara::testing
