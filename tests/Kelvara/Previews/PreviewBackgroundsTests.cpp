/*
 * Tests the store that hands effect previews their background pictures. A preview asks for its
 * picture on each frame and gets a null one until a load on another thread has arrived, so the
 * tests ask repeatedly while the event loop runs. Most of them use a fake file table and a fake
 * loader that counts its calls, to show when a load starts, what is evicted and what is tried
 * again after the files change. The last ones call the real loading and lookup functions.
 */
#include "Kelvara/Previews/PreviewBackgrounds.hpp"

#include <QImageWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace kelvara::app::testing {

namespace {

// A store over a fixed file table whose loads are counted and may be held back.
struct FakeLoads {
    std::map<QString, QString> files; // painting id → file
    // Atomic because loads run on other threads, and shared so that the loader's copy and the test
    // count in the same place.
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QSemaphore> gate; // when set, each load waits for one release
    // Copied when loader() is called, as the gate is, so both must be set before the store is
    // built.
    bool fail = false;

    PreviewBackgrounds::Resolver resolver() const
    {
        // Takes a copy of the table: files added to the fake afterwards are not seen by this
        // resolver.
        return [files = files](const QString& id) -> std::optional<QString> {
            const auto found = files.find(id);
            if (found == files.end())
                return std::nullopt;
            return found->second;
        };
    }
    PreviewBackgrounds::Loader loader() const
    {
        return [loads = loads, gate = gate, fail = fail](WeatherEffect, const std::optional<QString>&) {
            // Waits before counting, so a load held at the gate is not in the count yet.
            if (gate)
                gate->acquire();
            ++*loads;
            if (fail)
                return QImage();
            QImage picture(8, 4, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::darkBlue);
            return picture;
        };
    }
};

// Asks until the picture is there (each ask is one frame).
QImage waitFor(PreviewBackgrounds& store, WeatherEffect effect, const std::optional<QString>& name)
{
    // Still null if ten seconds pass without a picture, which is why callers assert on the result.
    QImage picture;
    (void)QTest::qWaitFor(
        [&] {
            picture = store.image(effect, name);
            return !picture.isNull();
        },
        10000);
    return picture;
}

} // namespace

TEST(PreviewBackgrounds, KeysNameThePictureTheyHold)
{
    struct Case {
        WeatherEffect effect;
        std::optional<QString> name;
        std::optional<QString> file;
        QString key;
    };
    // With a file, the key is the painting's id and the file's name without its folder: l1 and
    // /x/l1-preview.heic give l1|l1-preview.heic. Without one it is "drawn-" and the effect.
    for (const Case& c : {
             Case { WeatherEffect::leaves, QStringLiteral("l1"), QStringLiteral("/x/l1-preview.heic"),
                 QStringLiteral("l1|l1-preview.heic") },
             Case { WeatherEffect::aurora, std::nullopt, std::nullopt, QStringLiteral("drawn-aurora") },
             // A painting without a file stands on its effect's scene and is keyed by it, so the empty
             // choices of two effects never share a picture.
             Case { WeatherEffect::leaves, QString(), std::nullopt, QStringLiteral("drawn-leaves") },
             Case { WeatherEffect::snow, QString(), std::nullopt, QStringLiteral("drawn-snow") },
         })
        EXPECT_EQ(PreviewBackgrounds::key(c.effect, c.name, c.file), c.key);
}

TEST(PreviewBackgrounds, AHitDoesNotDecodeAgain)
{
    FakeLoads fake;
    fake.files[QStringLiteral("l1")] = QStringLiteral("/pictures/l1.png");
    PreviewBackgrounds store(fake.resolver(), fake.loader());
    EXPECT_TRUE(store.image(WeatherEffect::leaves, QStringLiteral("l1")).isNull())
        << "loads off the GUI thread";
    ASSERT_FALSE(waitFor(store, WeatherEffect::leaves, QStringLiteral("l1")).isNull());
    // Thirty frames after the arrival are all served from memory, so the count below stays at 1.
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_FALSE(store.image(WeatherEffect::leaves, QStringLiteral("l1")).isNull());
    EXPECT_EQ(fake.loads->load(), 1);
    EXPECT_EQ(store.cachedKeys(), QStringList { QStringLiteral("l1|l1.png") });
    EXPECT_GE(store.arrivals(), 1);
}

TEST(PreviewBackgrounds, WhileLoadingNoSecondLoadStarts)
{
    FakeLoads fake;
    // With no permits the load blocks until released, so all ten asks surely fall while it is
    // still running.
    fake.gate = std::make_shared<QSemaphore>(0);
    PreviewBackgrounds store(fake.resolver(), fake.loader());
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(store.image(WeatherEffect::aurora, std::nullopt).isNull());
    EXPECT_TRUE(store.isLoading(QStringLiteral("drawn-aurora")));
    // Ten permits for the one load expected: had each ask started its own, all could finish and
    // show up in the count instead of hanging.
    fake.gate->release(10);
    ASSERT_FALSE(waitFor(store, WeatherEffect::aurora, std::nullopt).isNull());
    EXPECT_EQ(fake.loads->load(), 1);
}

TEST(PreviewBackgrounds, KeepsTheFourMostRecentlyUsed)
{
    FakeLoads fake;
    PreviewBackgrounds store(fake.resolver(), fake.loader());
    const std::array effects { WeatherEffect::fireworks, WeatherEffect::rain, WeatherEffect::sakura,
        WeatherEffect::fireflies };
    for (WeatherEffect effect : effects)
        ASSERT_FALSE(waitFor(store, effect, std::nullopt).isNull());
    // Asking for the oldest again makes it the newest, so the fifth picture evicts rain instead.
    ASSERT_FALSE(store.image(WeatherEffect::fireworks, std::nullopt).isNull());
    ASSERT_FALSE(waitFor(store, WeatherEffect::aurora, std::nullopt).isNull());
    // Listed from the least to the most recently used. After four loads the order was fireworks,
    // rain, sakura, fireflies; the hit moved fireworks to the end, and aurora then pushed out
    // rain.
    EXPECT_EQ(store.cachedKeys(),
        (QStringList { QStringLiteral("drawn-sakura"), QStringLiteral("drawn-fireflies"),
            QStringLiteral("drawn-fireworks"), QStringLiteral("drawn-aurora") }));
    // Five pictures, five loads: the repeated ask for fireworks was a hit.
    EXPECT_EQ(fake.loads->load(), 5);
}

TEST(PreviewBackgrounds, AMissingPictureIsNotAskedForEveryFrame)
{
    FakeLoads fake;
    fake.fail = true;
    fake.files[QStringLiteral("s1")] = QStringLiteral("/gone/s1.heic");
    PreviewBackgrounds store(fake.resolver(), fake.loader());
    // Arrivals also count loads that failed, which is how the test learns that the first one is
    // over.
    const int before = store.arrivals();
    store.image(WeatherEffect::snow, QStringLiteral("s1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.arrivals() > before; }, 10000));
    // The unreadable file is forgotten: the painting now stands on the (missing) snow scene.
    EXPECT_EQ(store.file(QStringLiteral("s1")), std::nullopt);
    // The same ask now resolves to no file, so it loads the snow scene under the key drawn-snow.
    store.image(WeatherEffect::snow, QStringLiteral("s1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading(QStringLiteral("drawn-snow")); }, 10000));
    const int loads = fake.loads->load();
    // One failed load for the file and one for the scene. Both failures are remembered, so the
    // sixty frames below add none.
    EXPECT_EQ(loads, 2);
    for (int frame = 0; frame < 60; ++frame)
        EXPECT_TRUE(store.image(WeatherEffect::snow, QStringLiteral("s1")).isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.loads->load(), loads) << "no load per frame";

    // A finished download may bring the file: everything is tried once more.
    store.filesChanged();
    store.image(WeatherEffect::snow, QStringLiteral("s1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.loads->load() > loads; }, 10000));
}

TEST(PreviewBackgrounds, FilesChangedSwitchesToTheDownloadedPicture)
{
    FakeLoads fake;
    fake.files[QStringLiteral("l2")] = QStringLiteral("/bundle/l2-preview.heic");
    // Shared with the resolver, unlike the copy fake.resolver() would take, so the path can change
    // under a store already in use.
    auto files = std::make_shared<std::map<QString, QString>>(fake.files);
    PreviewBackgrounds store(
        [files](const QString& id) -> std::optional<QString> { return files->at(id); }, fake.loader());
    ASSERT_FALSE(waitFor(store, WeatherEffect::leaves, QStringLiteral("l2")).isNull());
    (*files)[QStringLiteral("l2")] = QStringLiteral("/downloads/l2-0123456789ab.heic");
    EXPECT_FALSE(store.image(WeatherEffect::leaves, QStringLiteral("l2")).isNull())
        << "resolved once until told";
    // Drops the remembered path, so the next ask resolves l2 again and finds the new file.
    store.filesChanged();
    ASSERT_FALSE(waitFor(store, WeatherEffect::leaves, QStringLiteral("l2")).isNull());
    // The fake loader paints the same picture for any file, so the key is what proves the switch:
    // it carries the new file's name.
    EXPECT_EQ(store.cachedKeys().last(), QStringLiteral("l2|l2-0123456789ab.heic"));
}

TEST(PreviewBackgrounds, DecodesAtMostElevenHundredPixelsAndToleratesBadFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage wide(2200, 500, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QString picture = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(picture));
    const QImage decoded = PreviewBackgrounds::load(WeatherEffect::leaves, picture);
    // 2200 px is twice the limit of 1100, so both sides are halved and the proportions kept.
    EXPECT_EQ(decoded.size(), QSize(1100, 250));

    QFile junk(folder.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();
    EXPECT_TRUE(PreviewBackgrounds::load(WeatherEffect::leaves, junk.fileName()).isNull());
    EXPECT_TRUE(PreviewBackgrounds::load(WeatherEffect::leaves, folder.filePath(QStringLiteral("none.png")))
                    .isNull());

    // No file: the effect's painted scene, and none for snow.
    EXPECT_EQ(PreviewBackgrounds::load(WeatherEffect::aurora, std::nullopt).size(), QSize(1100, 407));
    // A null picture here is a normal answer, not an error: snow has no painted scene to fall back
    // on.
    EXPECT_TRUE(PreviewBackgrounds::load(WeatherEffect::snow, std::nullopt).isNull());
}

TEST(PreviewBackgrounds, APaintingOutsideTheCatalogueHasNoFile)
{
    EXPECT_EQ(PreviewBackgrounds::defaultResolver(QString()), std::nullopt);
    // An unknown id gives nullopt instead of failing, and the painting then falls back to its
    // effect's scene.
    EXPECT_EQ(PreviewBackgrounds::defaultResolver(QStringLiteral("no-such-painting")), std::nullopt);
}

} // namespace kelvara::app::testing
