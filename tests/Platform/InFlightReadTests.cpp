/*
 * Checks the rule that one window read runs at a time, first on the bare ticket keeper and then
 * through the fake server. A start hands out a ticket, only the ticket of the latest start can
 * finish the read, and a read left unanswered for two seconds gives way to a new one. The tests
 * pass the times in themselves, so nothing here waits.
 */
#include "Platform/Fakes/FakeWindowServer.hpp"
#include "Platform/InFlightRead.hpp"

#include <gtest/gtest.h>

namespace kelvara::platform {
namespace {

TEST(InFlightRead, OneReadAtATimeUntilItIsAbandoned)
{
    InFlightRead reads;
    const auto first = reads.start(10.0);
    ASSERT_TRUE(first);
    // 1.99 seconds after the first start is still too early; at exactly 2.0 seconds the next start
    // gets through.
    EXPECT_FALSE(reads.start(11.99));
    const auto second = reads.start(12.0); // the first is abandoned
    ASSERT_TRUE(second);
    EXPECT_FALSE(reads.finish(*first)); // its late answer is dropped
    EXPECT_TRUE(reads.inFlight());
    EXPECT_TRUE(reads.finish(*second));
    EXPECT_FALSE(reads.inFlight());
    EXPECT_FALSE(reads.finish(*second)); // answered once
    EXPECT_TRUE(reads.start(12.01));
}

TEST(InFlightRead, ClockGoingBackwardsDoesNotWedgeIt)
{
    InFlightRead reads;
    ASSERT_TRUE(reads.start(100.0));
    // The age here is 50 - 100 = -50 seconds. Compared with the two-second limit alone, it would
    // block new reads until the clock reached 102 again.
    EXPECT_TRUE(reads.start(50.0));
}

TEST(FakeWindowServer, AnswersTheRunningReadAndDropsLateOnes)
{
    FakeWindowServer server;
    server.reading.windows.push_back({ 7, { 1, 2, 3, 4 }, 0, 9, std::nullopt, false });
    server.reading.fullScreenByMonitor = std::map<std::uint32_t, bool> { { 1, true } };
    ASSERT_TRUE(server.startRead({ 1, {}, false }, 0));
    const auto abandoned = server.lastTicket();
    EXPECT_FALSE(server.startRead({ 1, {}, false }, 1));
    ASSERT_TRUE(server.startRead({ 1, {}, true }, 2.5));
    // The answer to the replaced ticket must neither become an answer to take nor end the newer
    // read.
    server.answerTicket(abandoned);
    EXPECT_FALSE(server.takeAnswer());
    EXPECT_TRUE(server.readInFlight());

    server.answer();
    auto answer = server.takeAnswer();
    ASSERT_TRUE(answer && answer->reading);
    EXPECT_EQ(answer->reading->windows.size(), 1u);
    EXPECT_TRUE(answer->reading->workspacesAsked);
    EXPECT_TRUE(answer->reading->fullScreenByMonitor);
    EXPECT_FALSE(server.takeAnswer());
    EXPECT_FALSE(server.readInFlight());

    ASSERT_TRUE(server.startRead({ 1, {}, false }, 3));
    server.answer("display went away");
    answer = server.takeAnswer();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->reading);
    EXPECT_EQ(answer->error, "display went away");
    // Three starts were accepted; the one refused at time 1 leaves no request behind.
    EXPECT_EQ(server.requests.size(), 3u);
}

} // namespace
} // namespace kelvara::platform
