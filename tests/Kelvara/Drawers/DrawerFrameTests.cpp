// The frame every drawer stands on: where pictures are found, how they load, the all-or-nothing art
// holders, the per-slot record buffers, sprite records from affine chains, the draw patterns, the
// window-mask test, the spark flicker and the flash limit.

#include "Engine/World/WindowMask.hpp"
#include "Kelvara/Drawers/ArtLoader.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/FlashLimiter.hpp"
#include "Kelvara/Drawers/MaskGate.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"
#include "Kelvara/Drawers/SlotRecords.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"
#include "tests/Kelvara/Gpu/NullGpuCommands.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>
#include <random>

namespace kelvara::app {
namespace {

using testing::RecordingGpuCommands;

TEST(ResourceLocator, TriesTheOverrideThenBesideTheProgramThenItsPrefix)
{
    const QStringList candidates
        = resources::candidateFolders(QStringLiteral("/opt/k/bin"), QStringLiteral("/tmp/art"));
    // Stops here on a short list, since the next lines index it.
    ASSERT_GE(candidates.size(), 3);
    EXPECT_EQ(candidates[0], QStringLiteral("/tmp/art"));
    EXPECT_EQ(candidates[1], QStringLiteral("/opt/k/bin/share/kelvara"));
    EXPECT_EQ(candidates[2], QStringLiteral("/opt/k/share/kelvara"));
    // The build tree and the configured prefix come last, each once.
    QStringList unique = candidates;
    // The count returned is the number of entries removed, so 0 means that no folder was listed
    // twice.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    // With neither an override nor a program folder, no empty path may stand in the list as a
    // candidate.
    EXPECT_FALSE(resources::candidateFolders(QString(), QString()).contains(QString()));
}

TEST(ResourceLocator, FindsThePortableFolderBeforeThePrefix)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("share/kelvara"))));
    ASSERT_TRUE(QDir().mkpath(program));
    const QStringList candidates = resources::candidateFolders(program, QString());
    // The program folder is root/bin, so the match lies one level up, in root/share. Only that
    // folder exists at this point.
    EXPECT_EQ(resources::firstExisting(candidates),
        QDir::cleanPath(root.filePath(QStringLiteral("share/kelvara"))));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/share/kelvara")));
    // The same candidate list now gives another answer: existence is tested at each call, and the
    // folder beside the program comes earlier in the list.
    EXPECT_EQ(resources::firstExisting(candidates), program + QStringLiteral("/share/kelvara"));
    EXPECT_TRUE(resources::firstExisting({ root.filePath(QStringLiteral("none")) }).isEmpty());
}

TEST(PictureLoading, PremultipliesAndConvertsToSrgb)
{
    QImage straight(2, 1, QImage::Format_ARGB32);
    straight.setPixel(0, 0, qRgba(255, 0, 0, 128));
    straight.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage prepared = pictures::prepared(straight);
    // The byte checks below rely on this layout, so a wrong format must end the test before they
    // run.
    ASSERT_EQ(prepared.format(), QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = prepared.constScanLine(0);
    EXPECT_EQ(p[0], 128); // red × alpha, R G B A order
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[3], 128);

    // A picture in another colour space is brought to sRGB: a Display P3 red lies outside sRGB's.
    QImage wide(1, 1, QImage::Format_ARGB32);
    wide.fill(qRgba(200, 40, 40, 255));
    // Setting the colour space only labels the pixels and leaves their values alone. The
    // conversion happens in prepared, which is why the red value is 200 before it and higher
    // after.
    wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage converted = pictures::prepared(wide);
    EXPECT_GT(converted.constScanLine(0)[0], 200);
    EXPECT_TRUE(pictures::prepared(QImage()).isNull());
}

TEST(PictureLoading, MipChainReachesOnePixel)
{
    struct Case {
        int width, height, levels;
    };
    // The longer side decides: 300 halves to 150, 75, 37, 18, 9, 4, 2 and 1, which makes 9 levels
    // with the full size, whichever side is the long one. A side of 0 gives no levels at all.
    for (const Case& c : { Case { 1, 1, 1 }, Case { 2, 1, 2 }, Case { 256, 256, 9 }, Case { 300, 17, 9 },
             Case { 17, 300, 9 }, Case { 0, 5, 0 } })
        EXPECT_EQ(pictures::mipLevels(c.width, c.height), c.levels) << c.width << "x" << c.height;
}

// A small set of the tests' own: two pictures and a description with one required key.
struct TestArt {
    ArtPicture body;
    ArtPicture hat;
    double scale = 0;

    static TestArt load(ArtLoader& loader)
    {
        // A failed picture does not end the load here. The loader remembers the failure, and
        // makeArt later refuses the whole set.
        TestArt art { loader.picture(QStringLiteral("body")), loader.picture(QStringLiteral("hat")) };
        const auto description = loader.description(QStringLiteral("test-art"));
        // Only a description that loaded but lacks its key is reported by hand. One that is
        // missing or corrupt already counts as a failure in the loader, so it needs no branch
        // here.
        if (description && description->contains(QStringLiteral("scale")))
            art.scale = description->value(QStringLiteral("scale")).toDouble();
        else if (description)
            loader.fail(QStringLiteral("test-art.json: scale"));
        return art;
    }
};

class ArtFolder : public ::testing::Test {
public:
    // The directory and the files in it are deleted when the fixture is destroyed.
    QTemporaryDir folder;
    int texturesMade = 0;
    // Makes the upload callback answer 0, the id that stands for no texture.
    bool refuseTextures = false;

    void SetUp() override
    {
        // Writes a complete, loadable set. The failure test calls this again to repair what its
        // last case spoiled.
        ASSERT_TRUE(folder.isValid());
        writePicture("body", 4, 2);
        writePicture("hat", 1, 1);
        writeFile("test-art.json", R"({"scale": 1.5})");
    }
    void writePicture(const char* name, int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(qRgba(255, 255, 255, 255));
        ASSERT_TRUE(image.save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }
    void writeFile(const char* name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::optional<TestArt> make()
    {
        // The callback stands in for the GPU: it checks that pictures arrive already prepared and
        // hands out ids from 1, so that a good texture is never mistaken for the refused 0.
        ArtLoader loader(folder.path(), [this](const QImage& image) -> GpuTextureId {
            EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
            return refuseTextures ? 0 : static_cast<GpuTextureId>(++texturesMade);
        });
        return makeArt<TestArt>(loader);
    }
};

TEST_F(ArtFolder, CompleteSetLoadsEveryPictureWithItsSize)
{
    const auto art = make();
    ASSERT_TRUE(art);
    EXPECT_EQ(art->body.width, 4);
    EXPECT_EQ(art->body.height, 2);
    EXPECT_TRUE(art->hat.isValid());
    EXPECT_EQ(art->scale, 1.5);
    EXPECT_EQ(texturesMade, 2);
}

TEST_F(ArtFolder, AnyFailureLeavesTheHolderAbsent)
{
    struct Case {
        const char* what;
        std::function<void(ArtFolder&)> spoil;
    };
    const std::vector<Case> cases {
        { "missing picture",
            [](ArtFolder& f) { QFile::remove(f.folder.filePath(QStringLiteral("hat.png"))); } },
        { "corrupt picture", [](ArtFolder& f) { f.writeFile("hat.png", "not a png"); } },
        { "missing description",
            [](ArtFolder& f) { QFile::remove(f.folder.filePath(QStringLiteral("test-art.json"))); } },
        { "corrupt description", [](ArtFolder& f) { f.writeFile("test-art.json", "{\"scale\": "); } },
        { "description not an object", [](ArtFolder& f) { f.writeFile("test-art.json", "[1, 2]"); } },
        { "description without its key", [](ArtFolder& f) { f.writeFile("test-art.json", "{}"); } },
        { "texture refused", [](ArtFolder& f) { f.refuseTextures = true; } },
    };
    // Each case starts from a whole set and spoils one thing, so an absent holder can only come
    // from that one fault.
    for (const Case& c : cases) {
        // Rewrites both pictures and the description. Without it, the picture removed by the first
        // case would make all the later ones pass for the wrong reason.
        SetUp();
        refuseTextures = false;
        c.spoil(*this);
        EXPECT_FALSE(make()) << c.what;
    }
}

TEST(ArtSlot, AsksItsHolderOnceAndKeepsAnAbsentOne)
{
    // Static, so that the lambda can count in it without a capture.
    static int asked = 0;
    ArtSlot<TestArt> slot([]() -> const TestArt* {
        ++asked;
        return nullptr;
    });
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_EQ(slot.get(), nullptr);
    // The null answer is remembered like a real one, so a set that failed to load is not tried
    // again at every get.
    EXPECT_EQ(asked, 1);
}

TEST(SlotRecords, MakesThreeFixedBuffersOnceAndDropsWhatDoesNotFit)
{
    RecordingGpuCommands gpu;
    SlotRecords<GlowInstance> records(gpu, 5);
    EXPECT_TRUE(gpu.bufferSizes.empty()); // nothing until the first write
    ASSERT_TRUE(records.prepare());
    ASSERT_TRUE(records.prepare());
    // Each buffer has room for 5 records of 32 bytes, which is 160. The second prepare adds no
    // fourth buffer.
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t> { 160, 160, 160 }));

    RecordRun<GlowInstance> run = records.run(0, 5);
    // Two more pushes than the run has room for. The surplus is dropped without touching the five
    // records already staged.
    for (int i = 0; i < 7; ++i)
        run.push(GlowInstance { { static_cast<float>(i), 0 }, 1, 0, {} });
    EXPECT_EQ(run.count(), 5);
    EXPECT_EQ(records.staged()[4].center.x, 4); // the first five in order
    // Tells the records how much of slot 1 is filled; the upload waits until a pass asks for that
    // slot's buffer.
    records.written(1, run.count());
    // Clears the buffer creation from the log, so that the list compared below holds uploads only.
    gpu.calls.clear();
    // Ids are handed out from 1 and slots count from 0, so slot 1 owns buffer 2.
    EXPECT_EQ(records.uploadedBuffer(1), 2u);
    EXPECT_EQ(records.uploadedBuffer(1), 2u); // a second pass of the same frame uploads nothing more
    EXPECT_EQ(gpu.calls, (std::vector<std::string> { "upload 2 160" }));
}

TEST(SlotRecords, BufferTheDeviceCannotMakeMeansNothingDrawn)
{
    testing::NullGpuCommands refusing;
    refusing.refuseBuffers = true;
    SlotRecords<GlowInstance> records(refusing, 5);
    EXPECT_FALSE(records.prepare());
    EXPECT_EQ(records.uploadedBuffer(0), 0u);
    // Three records are asked for, but buffer 0 means there is none, so the call must end before
    // it draws. Callers can pass the result of uploadedBuffer straight on.
    draw_patterns::quads<GlowInstance>(refusing, Pipeline::glow, records.uploadedBuffer(0), 0, 3);
    EXPECT_EQ(refusing.uploaded, 0u);
    EXPECT_EQ(refusing.draws, 0);
}

void expectNear(Vec2 got, double x, double y)
{
    EXPECT_NEAR(got.x, x, 1e-9);
    EXPECT_NEAR(got.y, y, 1e-9);
}

TEST(SpriteRecords, ChainsPlacePicturesAsWritten)
{
    // A 64-pixel picture 20 points wide centred on (100, 50).
    const Affine centred = sprites::centred(100, 50, 20, 64);
    // The scale is 20 / 64 and the origin (100 - 10, 50 - 10), so pixel 0 lands on 90 and pixel 64
    // on 90 + 20 = 110.
    expectNear(centred.apply(0, 0), 90, 40);
    expectNear(centred.apply(64, 64), 110, 60);
    // P · Q applies Q first: translate after scale.
    expectNear(sprites::then(sprites::translate(10, 0), sprites::scale(2, 2)).apply(1, 1), 12, 2);
    // A quarter turn is clockwise on screen: +x goes to +y.
    expectNear(sprites::rotate(std::numbers::pi / 2).apply(1, 0), 0, 1);
    // A 40 × 20 picture turned about its bottom centre: the pivot lands on the point.
    const Affine pivoted = sprites::pivoted(300, 200, 0.7, 1.5, 0.5, 1, 40, 20);
    // The pivot fractions (0.5, 1) of a 40 × 20 picture are pixel (20, 20). Turning and scaling
    // about that pixel leave it in place, so neither shows in the expected point.
    expectNear(pivoted.apply(20, 20), 300, 200);

    const SpriteInstance record = sprites::record(centred, 64, 64, Float4 { 1, 0.5f, 0.5f, 0.8f });
    // Corner (u, v) = (1, 1) lands at col0·w + col1·h + origin.
    EXPECT_FLOAT_EQ(record.col0.x * 64 + record.col1.x * 64 + record.origin.x, 110);
    EXPECT_FLOAT_EQ(record.col0.y * 64 + record.col1.y * 64 + record.origin.y, 60);
    EXPECT_FLOAT_EQ(record.size.x, 64);
    EXPECT_FLOAT_EQ(record.tint.a, 0.8f);
}

TEST(DrawPatterns, RunsOfEqualTexturesAreOneCallEach)
{
    RecordingGpuCommands gpu;
    const std::vector<GpuTextureId> textures { 5, 5, 7, 5, 9 };
    // Only the first 4 textures are used, so 9 never appears. The second 5 starts a run of its own
    // because records keep their order and are not grouped by texture. Offsets count 48 bytes a
    // record: 2 × 48 = 96, 3 × 48 = 144.
    draw_patterns::spriteRuns(gpu, 3, textures, 4);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "pipeline sprite", "texture 0 5", "buffer 3 @0", "quads 2", "texture 0 7",
            "buffer 3 @96", "quads 1", "texture 0 5", "buffer 3 @144", "quads 1" }));
    gpu.calls.clear();
    // Both records share texture 5, yet each gets its own draw; spriteRuns would have joined them.
    draw_patterns::eachSprite(gpu, 3, textures, 2);
    EXPECT_EQ(gpu.draws(), (std::vector<std::string> { "quads 1", "quads 1" }));
    gpu.calls.clear();
    // A count of 0 leaves no trace in the log, not even a pipeline change.
    draw_patterns::quads<TrailInstance>(gpu, Pipeline::trail, 4, 10, 0);
    // The run starts at record 2 and a record takes 96 bytes, hence offset 192. The 3 is the
    // number of instances.
    draw_patterns::foliage(gpu, 8, 4, 2, 3);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "pipeline foliage", "texture 0 8", "buffer 4 @192", "triangles 96 x3" }));
}

WindowMask maskWithWindow(bool behindWindows)
{
    WindowMask mask;
    mask.behindWindows = behindWindows;
    const std::vector<WindowMask::Rect> windows { WindowMask::Rect::make(100, 100, 300, 200) };
    mask.update(windows, 800, 600);
    return mask;
}

TEST(MaskGate, DropsWhatTheWindowsHideAndNothingWithoutThem)
{
    const WindowMask hiding = maskWithWindow(true);
    const MaskGate gate(&hiding);
    ASSERT_TRUE(gate.isActive());
    EXPECT_FALSE(gate.see(Depth::middle, false, 250, 200, 0.3)); // inside the window
    // Far from the window the same gate lets the item through at full alpha.
    const auto clear = gate.see(Depth::middle, false, 700, 500, 0.3);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->alpha, 1);

    const WindowMask empty;
    const MaskGate none(&empty);
    EXPECT_FALSE(none.isActive());
    // An inactive gate answers with the default visibility even at the point the window hid above,
    // so callers need no separate path for a world without windows.
    EXPECT_EQ(none.see(Depth::far, false, 250, 200, 0.3), WindowMask::Visibility {});
    EXPECT_FALSE(MaskGate(nullptr).isActive());

    // The threshold itself is dropped; just above it is drawn.
    EXPECT_FALSE(visibleAlpha(0.003));
    EXPECT_TRUE(visibleAlpha(0.0031));
}

TEST(SparkFlicker, FollowsTheSharedHash)
{
    struct Case {
        float seed;
        std::uint32_t frame;
        double value;
    };
    for (const Case& c : { Case { 0, 0, 0.0 }, Case { 0, 1, 0.3241168841077287 },
             Case { 0.5f, 7, 0.3968871595330739 }, Case { 0.25f, 0xFFFFFFFFu, 0.6887617303730831 } })
        EXPECT_NEAR(sparkFlicker(c.seed, c.frame), c.value, 1e-12) << c.seed << " " << c.frame;
    // The counter wraps without effect on anything but the value.
    EXPECT_EQ(sparkFlicker(0.25f, 0xFFFFFFFFu + 1u), sparkFlicker(0.25f, 0));
}

TEST(FlashLimiter, NoMoreThanThreeLargeFlashesInAnySecond)
{
    FlashLimiter limiter;
    EXPECT_TRUE(limiter.admit(10.0));
    EXPECT_TRUE(limiter.admit(10.09));
    EXPECT_TRUE(limiter.admit(10.21));
    // The three flashes admitted since 10.0 fill the second, so the fourth is refused.
    EXPECT_FALSE(limiter.admit(10.36));
    // A flash keeps its answer for its whole life.
    EXPECT_TRUE(limiter.admit(10.09 + 1e-7));
    EXPECT_FALSE(limiter.admit(10.36));
    // By now 10.0 is more than a second old, which leaves 10.09 and 10.21 and so room for a third.
    EXPECT_TRUE(limiter.admit(11.01));

    // A finale: onsets found frame by frame, each up to 0.3 s after it began (out of order), many a
    // second. Every one-second window holds at most three admitted.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> late(0, 0.3);
    FlashLimiter shuffled;
    std::vector<double> admitted;
    for (int i = 0; i < 300; ++i) {
        // Onsets are spaced 1/15 s, about 0.067, and shifted back by up to 0.3 s, so a later call
        // can bring an earlier onset.
        const double onset = i / 15.0 - late(random);
        if (shuffled.admit(onset))
            admitted.push_back(onset);
    }
    std::sort(admitted.begin(), admitted.end());
    // A limiter that refused nearly everything would pass the spacing check below, so a fair
    // number must get through in these 20 seconds.
    ASSERT_GT(admitted.size(), 20u);
    for (std::size_t i = 3; i < admitted.size(); ++i)
        EXPECT_GE(admitted[i] - admitted[i - 3], 1.0);

    EXPECT_TRUE(FlashLimiter::isLarge(560, 1440, 900));
    EXPECT_FALSE(FlashLimiter::isLarge(44, 1440, 900));
}

} // namespace
} // namespace kelvara::app
