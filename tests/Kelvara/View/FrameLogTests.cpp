// The frame log: its header, its windows, late ticks and how it treats the file.
#include "Kelvara/View/FrameLog.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::app::testing {
namespace {

// Feeds hand-picked ticks to a frame log and compares the file and the per-display counters it
// leaves. The fixture gives a path in the temporary folder and removes that file before and after
// a test, and makeLog() fixes the time text and memory figure so that a whole line can be compared
// exactly. Timestamps passed to record() stand in for real time, so a ten-second window closes at
// once.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side from sharing a file.
        path = ::testing::TempDir() + "kelvara-frame-log-" + std::to_string(getpid()) + ".csv";
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    FrameLog makeLog()
    {
        FrameLog log(path);
        log.timeText = [] { return std::string("12:00:00"); };
        // 42.25 is exact in binary, so printing it to one decimal is a tie that goes to the even
        // digit: 42.2.
        log.footprint = [] { return 42.25; };
        return log;
    }
    std::string path;
};

TEST_F(FrameLogTest, NewFileGetsTheHeaderPrivately)
{
    // Building the log is enough to write the header; no tick is needed.
    makeLog();
    EXPECT_EQ(readFile(path), FrameLog::header);
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FrameLogTest, ExistingFileIsAppendedWithoutASecondHeader)
{
    {
        // The braces around this close the stream, so the text is on disk before the log opens the
        // file.
        std::ofstream(path) << "earlier\n";
    }
    FrameLog log = makeLog();
    log.record(1, true, 100, 1.0 / 60, 0.001, 60);
    log.record(1, true, 110, 1.0 / 60, 0.001, 60);
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("earlier\n", 0), 0u);
    EXPECT_EQ(text.find("time,display"), std::string::npos);
}

TEST_F(FrameLogTest, OneLinePerDisplayEveryTenSeconds)
{
    FrameLog log = makeLog();
    // 600 ticks at 60 per second, one skipped and one late, then the tick that closes the window.
    double t = 1000;
    log.record(5, true, t, 1.0 / 60, 0.002, 60); // first tick: opens the window, writes nothing
    EXPECT_EQ(readFile(path), FrameLog::header);
    for (int i = 1; i < 600; ++i) {
        t += 1.0 / 60;
        log.record(5, i != 10, t, i == 20 ? 0.026 : 1.0 / 60, i == 30 ? 0.008 : 0.002, 60);
    }
    EXPECT_EQ(readFile(path), FrameLog::header);
    // This tick still counts in the window it closes: 1 + 598 + 1 drawn ticks over 10 seconds give
    // 60.0, and (600 × 2 + 8) / 601 ms rounds to 2.01.
    log.record(5, true, 1010, 1.0 / 60, 0.002, 60);
    const std::string expected = std::string(FrameLog::header) + "12:00:00,5,60.0,1,1,2.01,8.00,42.2\n";
    EXPECT_EQ(readFile(path), expected);
    // The closing tick is not counted in the next window.
    EXPECT_EQ(log.counts().at(5).frames, 0);
    EXPECT_DOUBLE_EQ(log.counts().at(5).start, 1010);
}

TEST_F(FrameLogTest, LateMeansMoreThanOneAndAHalfTargetFrames)
{
    FrameLog log = makeLog();
    // 1.5 / 60 is exactly 0.025, which is not yet late; 0.0251 is. At 30 the limit moves to 0.05.
    log.record(1, true, 1, 0.025, 0, 60);
    log.record(1, true, 2, 0.0251, 0, 60);
    log.record(2, true, 1, 0.05, 0, 30);
    log.record(2, true, 2, 0.0501, 0, 30);
    EXPECT_EQ(log.counts().at(1).late, 1);
    EXPECT_EQ(log.counts().at(2).late, 1);
}

TEST_F(FrameLogTest, AllSkippedReportsZeroFramesPerSecond)
{
    FrameLog log = makeLog();
    log.record(3, false, 50, 0.1, 0, 60);
    log.record(3, false, 61, 0.1, 0, 60);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("12:00:00,3,0.0,2,2,0.00,0.00,42.2\n"), std::string::npos) << text;
}

TEST_F(FrameLogTest, DeletedFileIsNotMadeAgain)
{
    FrameLog log = makeLog();
    std::remove(path.c_str());
    log.record(1, true, 0.5, 0.01, 0, 60);
    // 19.5 seconds after the first tick, so a line falls due while the file is gone.
    log.record(1, true, 20, 0.01, 0, 60);
    struct stat info { };
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(FrameLogTest, SymbolicLinkIsNeverFollowed)
{
    const std::string target = path + ".target";
    {
        std::ofstream(target) << "kept\n";
    }
    // The link sits at the log's own path, so a log that followed it would add to the target.
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    FrameLog log = makeLog();
    log.record(1, true, 1, 0.01, 0, 60);
    log.record(1, true, 12, 0.01, 0, 60);
    EXPECT_EQ(readFile(target), "kept\n");
    std::remove(target.c_str());
}

TEST_F(FrameLogTest, UnwritablePathDropsLinesQuietly)
{
    FrameLog log("/nonexistent-folder/frames.csv");
    log.record(1, true, 1, 0.01, 0, 60);
    log.record(1, true, 12, 0.01, 0, 60);
    // The window still turns over and its counters restart, although the line could not be
    // written.
    EXPECT_EQ(log.counts().at(1).frames, 0);
}

TEST(FrameLogFootprint, ReadsThisProcess)
{
    EXPECT_GT(FrameLog::footprintMB(), 0);
}

} // namespace
} // namespace kelvara::app::testing
