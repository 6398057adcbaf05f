/*
 * Encodes snow card videos and reads them back to check length, format, colours, progress and
 * clean-up. The fixture writes one full-size video for its whole suite, and its tests inspect that
 * file through the probe helpers, the box list and, where installed, ffprobe. The remaining tests
 * write small videos of their own, or try to, in order to reach cancelling, a failing frame and
 * impossible input. In those cases the rule is the same: the outcome names the kind of failure and
 * no file stays behind.
 */
#include "Kelvara/Cards/SnowCardVideoWriter.hpp"

#include "CardTestPictures.hpp"
#include "VideoProbe.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

namespace kelvara::app {
namespace {

namespace Writer = SnowCardVideoWriter;

// A card of strong colours, so a frame read back with the wrong colour matrix shows it.
QImage stripedCard(QSize size)
{
    // A new QImage has undefined pixels, so the three stripes must cover it completely. The last
    // stripe takes the remainder of the division: a width of 320 gives 106, 106 and 108.
    QImage card(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&card);
    const int third = size.width() / 3;
    painter.fillRect(0, 0, third, size.height(), QColor(200, 40, 40));
    painter.fillRect(third, 0, third, size.height(), QColor(40, 170, 60));
    painter.fillRect(2 * third, 0, size.width() - 2 * third, size.height(), QColor(40, 60, 190));
    return card;
}

// What frame i should look like: the card with the scene over it.
QImage expectedFrame(const Writer::Job& job, int i)
{
    // The picture is drawn on a copy; QImage detaches when painted on, so the card in the job
    // stays as it was for the next frame.
    QImage frame = job.card.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    std::vector<SnowCardFlake> flakes;
    // The scene takes its time in seconds, at 30 frames per second: frame 57 is drawn at 1.9 s.
    drawMotionScene(job.scene, painter, flakes, i / 30.0);
    return frame;
}

struct Recorded {
    std::vector<double> values;
    Writer::Progress progress()
    {
        // The callback keeps a pointer to this object, so the object must stay alive and in place
        // for as long as the writer may call it.
        return [this](double value) { values.push_back(value); };
    }
};

// Encoding 180 frames at full size is slow, so it happens once before the first test and the
// results are shared through static members. The tests only read them, which keeps them
// independent of their order.
class SquareVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        job = new Writer::Job;
        job->card = stripedCard(QSize(1080, 1080));
        job->scene.design = SnowCardDesign::snowGlobe;
        // The picture area is centred across the card, as 2 * 97.2 + 885.6 = 1080, and reaches its
        // bottom edge, as 194.4 + 885.6 = 1080.
        job->scene.picture = QRectF(97.2, 194.4, 885.6, 885.6);
        // The file name has spaces on purpose or not, but every reader of this path must cope with
        // them, ffprobe included.
        job->path = QDir(folder->path()).filePath(QStringLiteral("Snow card for Bo.mp4"));
        progress = new Recorded;
        SnowCardCancel cancel;
        result = Writer::write(*job, cancel, progress->progress());
    }
    static void TearDownTestSuite()
    {
        delete progress;
        delete job;
        // Deleting the temporary folder also removes the video in it, so this must wait until the
        // last test has read the file.
        delete folder;
    }

    static QTemporaryDir* folder;
    static Writer::Job* job;
    static Recorded* progress;
    static Writer::Result result;
};
QTemporaryDir* SquareVideo::folder = nullptr;
Writer::Job* SquareVideo::job = nullptr;
Recorded* SquareVideo::progress = nullptr;
Writer::Result SquareVideo::result;

TEST_F(SquareVideo, IsWrittenWithThirtyProgressReports)
{
    // These are assertions, not expectations, because front() and back() below need a filled list.
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    ASSERT_EQ(progress->values.size(), 30U);
    // The first report comes after 6 of 180 frames, so its value is 6 / 180, about 0.033.
    EXPECT_DOUBLE_EQ(progress->values.front(), 6.0 / 180);
    // The last value is compared exactly: a finished job must report 1.0, not a sum that comes
    // close to it.
    EXPECT_EQ(progress->values.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress->values.begin(), progress->values.end()));
}

TEST_F(SquareVideo, ReadsBackAs180FramesOfHighProfileBt709At30PerSecond)
{
    ASSERT_TRUE(result.ok());
    const std::optional<testing::VideoFacts> facts = testing::probeVideo(job->path, { 0, 57 });
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 180);
    EXPECT_EQ(facts->width, 1080);
    EXPECT_EQ(facts->height, 1080);
    // Multiplying instead of dividing accepts equal fractions such as 30/1 and 60/2 and needs no
    // rounding.
    EXPECT_EQ(facts->rateNumerator, 30 * facts->rateDenominator);
    EXPECT_EQ(facts->profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(facts->colorPrimaries, AVCOL_PRI_BT709);
    EXPECT_EQ(facts->colorTransfer, AVCOL_TRC_BT709);
    EXPECT_EQ(facts->colorMatrix, AVCOL_SPC_BT709);
    // AVCOL_RANGE_MPEG is the limited range, with luma from 16 to 235, which is also what the
    // probe's RGB conversion assumes.
    EXPECT_EQ(facts->colorRange, AVCOL_RANGE_MPEG);
    ASSERT_FALSE(facts->keyFrames.empty());
    EXPECT_EQ(facts->keyFrames.front(), 0);
    // Starting from 0 is right because the first key frame was just checked to be frame 0.
    int last = 0;
    for (int key : facts->keyFrames) {
        EXPECT_LE(key - last, 30) << "a key frame at least every 30 frames";
        last = key;
    }
    // The loop sees only gaps between key frames. This closes the tail: the last key frame must be
    // at 150 or later.
    EXPECT_LE(180 - last, 30);
}

TEST_F(SquareVideo, TheIndexComesBeforeTheData)
{
    ASSERT_TRUE(result.ok());
    const std::vector<QString> boxes = testing::topLevelBoxes(job->path);
    const auto moov = std::find(boxes.begin(), boxes.end(), QStringLiteral("moov"));
    const auto mdat = std::find(boxes.begin(), boxes.end(), QStringLiteral("mdat"));
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // With the index in front, a player can start before it has the whole file.
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
}

TEST_F(SquareVideo, FramesShowTheCardInItsColours)
{
    ASSERT_TRUE(result.ok());
    const std::optional<testing::VideoFacts> facts = testing::probeVideo(job->path, { 0, 57 });
    ASSERT_TRUE(facts.has_value());
    // Frames are kept in decoding order, so kept[0] is frame 0 and kept[1] is frame 57, matching
    // the array below.
    ASSERT_EQ(facts->kept.size(), 2U);
    const int frames[] = { 0, 57 };
    for (int k = 0; k < 2; ++k) {
        const QImage expected = expectedFrame(*job, frames[k]);
        for (int stripe = 0; stripe < 3; ++stripe) {
            // Each stripe is 360 wide, and 40 are left out on both sides: stripe 1 covers x from
            // 400 to 679. This avoids the borders, where compression and the coarser chroma mix
            // neighbouring colours.
            const QRect area(stripe * 360 + 40, 100, 280, 880);
            // The expected mean includes the scene drawn over the card, so the tolerance of 5 only
            // has to cover losses from encoding and colour conversion.
            const QColor want = testing::meanColor(expected, area);
            const QColor got = testing::meanColor(facts->kept[static_cast<std::size_t>(k)], area);
            EXPECT_NEAR(got.red(), want.red(), 5) << "frame " << frames[k] << " stripe " << stripe;
            EXPECT_NEAR(got.green(), want.green(), 5) << "frame " << frames[k] << " stripe " << stripe;
            EXPECT_NEAR(got.blue(), want.blue(), 5) << "frame " << frames[k] << " stripe " << stripe;
        }
    }
}

TEST_F(SquareVideo, AStandardProbeAgrees)
{
    ASSERT_TRUE(result.ok());
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    QProcess probe;
    // With -count_frames ffprobe decodes the stream to fill nb_read_frames, so the number does not
    // rest on the container's header. The output format gives plain key=value lines to search.
    probe.start(ffprobe,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
            QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
            QStringLiteral(
                "stream=codec_name,profile,nb_read_frames,r_frame_rate,color_primaries,color_space"),
            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), job->path });
    // This is also false when the program could not be started. The limit is two minutes because
    // the whole video is decoded.
    ASSERT_TRUE(probe.waitForFinished(120000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    for (const char* line : { "codec_name=h264", "profile=High", "nb_read_frames=180", "r_frame_rate=30/1",
             "color_primaries=bt709", "color_space=bt709" })
        EXPECT_TRUE(out.contains(QLatin1String(line))) << line << " in\n" << out.toStdString();
}

TEST(SnowCardVideoWriter, StoryCardsGetTheHigherBitRate)
{
    EXPECT_EQ(Writer::bitRate(QSize(1080, 1920)), 5'000'000);
    EXPECT_EQ(Writer::bitRate(QSize(1080, 1080)), 3'500'000);
}

TEST(SnowCardVideoWriter, CancellingMidwayRemovesTheFile)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("card.mp4"));
    SnowCardCancel cancel;
    std::vector<double> reports;
    bool sawFile = false;
    // The writer calls this during write(), so the cancel takes effect in the middle of the job at
    // a known report.
    const Writer::Progress progress = [&](double value) {
        reports.push_back(value);
        // Without seeing the file during the run, its absence at the end would prove nothing, as
        // it might never have been created.
        sawFile = sawFile || QFileInfo::exists(path);
        if (value >= 0.5)
            cancel.cancel();
    };
    Writer::Job job { stripedCard(QSize(320, 320)), {}, path };
    job.scene.width = 320;
    job.scene.height = 320;
    const Writer::Result result = Writer::write(job, cancel, progress);
    EXPECT_EQ(result.outcome, Writer::Outcome::cancelled);
    EXPECT_TRUE(sawFile) << "the file was being written";
    EXPECT_FALSE(QFileInfo::exists(path));
    // Reports come every 6 frames, and report 15 has the value 90 / 180 = 0.5, which triggers the
    // cancel. A sixteenth would mean that the writer went on reporting.
    EXPECT_EQ(reports.size(), 15U) << "nothing reported after the cancel";
}

TEST(SnowCardVideoWriter, AFrameThatCannotBeDrawnFailsTheJob)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("card.mp4"));
    SnowCardCancel cancel;
    std::vector<double> reports;
    const Writer::FramePainter painter = [](QImage& frame, int index) {
        frame.fill(Qt::darkBlue);
        // Returning false says that the frame could not be drawn. Frames 0 to 49 succeed and frame
        // 50 fails.
        return index != 50;
    };
    const Writer::Result result = Writer::writeFrames(
        path, QSize(320, 320), painter, cancel, [&](double v) { reports.push_back(v); });
    // A painter that fails counts as a writing failure, unlike the setup failures in the next
    // test.
    EXPECT_EQ(result.outcome, Writer::Outcome::write);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Fifty finished frames hold 8 full groups of 6, the last ending after frame 48 of the count.
    EXPECT_EQ(reports.size(), 8U);
    EXPECT_LT(reports.back(), 1.0);
}

TEST(SnowCardVideoWriter, ImpossibleJobsFailBeforeWritingAndLeaveNoFile)
{
    QTemporaryDir folder;
    SnowCardCancel cancel;
    // Each row must be refused during setup. A width of 321 is odd and cannot be split evenly into
    // half-size chroma planes, and the folder "none" is never created.
    const struct {
        const char* what;
        QImage card;
        QString path;
    } cases[] = {
        { "no card", QImage(), QDir(folder.path()).filePath(QStringLiteral("a.mp4")) },
        { "odd size", stripedCard(QSize(321, 320)), QDir(folder.path()).filePath(QStringLiteral("b.mp4")) },
        { "missing folder", stripedCard(QSize(320, 320)),
            QDir(folder.path()).filePath(QStringLiteral("none/c.mp4")) },
    };
    for (const auto& c : cases) {
        int reports = 0;
        const Writer::Result result
            = Writer::write({ c.card, {}, c.path }, cancel, [&](double) { ++reports; });
        EXPECT_EQ(result.outcome, Writer::Outcome::setup) << c.what;
        // The detail text must say something for every setup failure, whatever its wording.
        EXPECT_FALSE(result.detail.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.what;
        EXPECT_EQ(reports, 0) << c.what;
    }
}

} // namespace
} // namespace kelvara::app
