/*
 * Runs the snow card video job in the background and checks what its receiver hears. Each test
 * starts a small job with a receiver object and callbacks, then waits on a condition while the
 * event loop runs, since the callbacks reach the receiver's thread that way. Covered are a normal
 * run, a job cancelled before it starts, and a receiver destroyed while the job may still be
 * running.
 */
#include "Kelvara/Cards/SnowCardVideoJob.hpp"

#include "CardTestPictures.hpp"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

namespace kelvara::app {
namespace {

// The card is 320 by 320 to keep encoding short. The scene's width and height are set to the same
// numbers so that the scene matches the card it is drawn on.
SnowCardVideoWriter::Job smallJob(const QString& path)
{
    SnowCardVideoWriter::Job job { testing::solidPicture(320, 320, QColor(30, 60, 120))
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        {}, path };
    job.scene.design = SnowCardDesign::kraft;
    job.scene.width = 320;
    job.scene.height = 320;
    return job;
}

constexpr int deadline = 60000; // ms: generous, the condition ends the wait

TEST(SnowCardVideoJob, ReportsOnTheMainThreadAndFinishesOnce)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("card.mp4"));
    QObject receiver;
    std::vector<double> progress;
    int finished = 0;
    bool onMainThread = true;
    SnowCardVideoWriter::Result outcome;
    startSnowCardVideo(smallJob(path), &receiver,
        { [&](double value) {
             // The flag can only go from true to false, so a single call on a wrong thread is
             // remembered until the check at the end.
             onMainThread = onMainThread && QThread::currentThread() == receiver.thread();
             progress.push_back(value);
         },
            [&](const SnowCardVideoWriter::Result& result) {
                onMainThread = onMainThread && QThread::currentThread() == receiver.thread();
                outcome = result;
                ++finished;
            } });
    // qWaitFor processes events while it waits; a plain sleep here would block this thread and the
    // callbacks with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, deadline));
    EXPECT_TRUE(outcome.ok()) << outcome.detail.toStdString();
    EXPECT_TRUE(onMainThread);
    // The writer reports once per 6 frames, so 180 frames give 30 reports.
    EXPECT_EQ(progress.size(), 30U) << "every report arrives before the outcome";
    EXPECT_TRUE(QFileInfo::exists(path));
    // One more turn of the event loop gives a second outcome, if one was queued, the chance to
    // arrive and be counted.
    QTest::qWait(0);
    EXPECT_EQ(finished, 1);
}

TEST(SnowCardVideoJob, CancelledJobsEndQuietlyWithoutTheirFile)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("card.mp4"));
    QObject receiver;
    std::optional<SnowCardVideoWriter::Result> outcome;
    int reports = 0;
    // Cancelled before its first frame, as a close right after the press would.
    auto cancel = std::make_shared<SnowCardCancel>();
    // Cancelling before the start leaves no race with the worker, which is why exactly 0 reports
    // can be expected.
    cancel->cancel();
    startSnowCardVideo(smallJob(path), &receiver,
        { [&](double) { ++reports; }, [&](const SnowCardVideoWriter::Result& result) { outcome = result; } },
        cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, deadline));
    EXPECT_EQ(outcome->outcome, SnowCardVideoWriter::Outcome::cancelled);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SnowCardVideoJob, AGoneReceiverHearsNothing)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("card.mp4"));
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    bool written = false;
    startSnowCardVideo(
        smallJob(path), receiver.get(), { [&](double) { ++calls; }, [&](const auto&) { ++calls; } });
    // The receiver goes away right after the start. The callbacks refer to the local counter, so
    // the test must not return before the worker is done.
    receiver.reset();
    // The writer still finishes its file; nothing is delivered to the gone receiver.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // An idle global pool is the sign that the work has ended, as no callback is left to
            // tell it.
            written = QThreadPool::globalInstance()->activeThreadCount() == 0;
            return written;
        },
        deadline));
    QTest::qWait(0);
    // Calls still queued would run here, so the count of 0 is read only after they had their
    // chance.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace kelvara::app
