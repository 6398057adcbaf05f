/*
 * Runs the update fetcher against a loopback HTTPS server and checks how each fetch ends: its
 * sentence, its kind of failure and its body. A test sets answers by path and then calls fetch,
 * which starts the request and turns the event loop until finished arrives; the server answers
 * from that same loop. An empty sentence means success. Several tests use one fetcher twice, so
 * the second fetch also shows that the first left it ready for use.
 */
#include "Kelvara/Net/UpdateFetch.hpp"
#include "TestHttpsServer.hpp"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using test::Answer;
using namespace std::chrono_literals;

class UpdateFetchTest : public ::testing::Test {
protected:
    // Fetches `path` and waits for its end; the sentence it ended with.
    QString fetch(const QString& path, qint64 cap = 1024 * 1024)
    {
        QSignalSpy finished(&fetcher, &UpdateFetch::finished);
        fetcher.get(QUrl(server.url(path)), cap);
        // A fetch that has not ended after 20 seconds yields a text that no test expects, so the
        // comparison fails instead of the test hanging.
        if (!finished.wait(20'000))
            return QStringLiteral("<still running>");
        return finished.front().front().toString();
    }

    test::TestHttpsServer server;
    // Must stay below server: members are built in order, and this one takes its configuration
    // from the running server.
    UpdateFetch fetcher { server.clientConfiguration() };
};

TEST_F(UpdateFetchTest, APeerThatTricklesIsStoppedAtTheDeadlineAndTheNextFetchRuns)
{
    server.answer(QStringLiteral("/slow"), Answer { 200, QByteArray(1000, 'x'), {}, -1 });
    // 1000 bytes at 100 ms each need 100 seconds, far past the deadline of 1.5 seconds. Bytes keep
    // arriving, so only a limit on the whole fetch can end it.
    server.trickle(QStringLiteral("/slow"), 100);
    server.answer(QStringLiteral("/feed"), Answer { 200, "{}", {}, -1 });
    fetcher.setDeadline(1500ms);
    EXPECT_EQ(
        fetch(QStringLiteral("/slow")), QStringLiteral("The download took too long, so it was stopped."));
    EXPECT_EQ(fetcher.failure(), UpdateFetch::Failure::timedOut);
    EXPECT_FALSE(fetcher.busy());

    // The same deadline still applies; this answer is sent whole and ends well inside it.
    EXPECT_EQ(fetch(QStringLiteral("/feed")), QString());
    EXPECT_EQ(fetcher.body(), "{}");
}

TEST_F(UpdateFetchTest, AnAnswerOtherThan200EndsBeforeItsBodyIsRead)
{
    // A body that would take minutes to arrive: the status alone ends the fetch.
    server.answer(QStringLiteral("/error"), Answer { 500, QByteArray(100'000, 'e'), {}, -1 });
    server.trickle(QStringLiteral("/error"), 100);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(
        fetch(QStringLiteral("/error")), QStringLiteral("The update address answered with status 500."));
    EXPECT_EQ(fetcher.failure(), UpdateFetch::Failure::status);
    // The trickled body would need 100,000 times 100 ms, or 10,000 seconds, so ending within 10
    // shows that it was not waited for.
    EXPECT_LT(took.elapsed(), 10'000);
    EXPECT_TRUE(fetcher.body().isEmpty());
}

TEST_F(UpdateFetchTest, ARedirectLoopSaysSo)
{
    server.answer(
        QStringLiteral("/a"), Answer { 302, "moved", server.url(QStringLiteral("/b")).toLatin1(), -1 });
    server.answer(
        QStringLiteral("/b"), Answer { 302, "moved", server.url(QStringLiteral("/a")).toLatin1(), -1 });
    EXPECT_EQ(fetch(QStringLiteral("/a")), QStringLiteral("The update address redirects in a loop."));
    EXPECT_EQ(fetcher.failure(), UpdateFetch::Failure::redirectLoop);

    server.answer(
        QStringLiteral("/c"), Answer { 302, "moved", server.url(QStringLiteral("/d")).toLatin1(), -1 });
    server.answer(QStringLiteral("/d"), Answer { 200, "here", {}, -1 });
    EXPECT_EQ(fetch(QStringLiteral("/c")), QString()) << "a redirect that ends is followed";
    EXPECT_EQ(fetcher.body(), "here");
}

TEST_F(UpdateFetchTest, ARedirectWithABodyOverTheCapIsRefusedAsARedirect)
{
    server.answer(QStringLiteral("/there"), Answer { 200, "here", {}, -1 });
    // The body is 4 MiB against a cap of 64 KiB. The target would answer with 200, so a fetch that
    // followed the redirect regardless would end without an error and fail the check.
    server.answer(QStringLiteral("/huge"),
        Answer {
            302, QByteArray(4 * 1024 * 1024, 'r'), server.url(QStringLiteral("/there")).toLatin1(), -1 });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(fetch(QStringLiteral("/huge"), 64 * 1024),
        QStringLiteral("The update address sent Kelvara on with an answer too large for a redirect, so it "
                       "was refused."));
    EXPECT_EQ(fetcher.failure(), UpdateFetch::Failure::redirectTooLarge);
    EXPECT_LT(took.elapsed(), 10'000);
    EXPECT_TRUE(fetcher.body().isEmpty());

    // A redirect whose body fits is followed as before.
    server.answer(QStringLiteral("/small"),
        Answer { 302, QByteArray(1000, 'r'), server.url(QStringLiteral("/there")).toLatin1(), -1 });
    // 1000 bytes lie under the cap of 65,536, so the same target is now reached.
    EXPECT_EQ(fetch(QStringLiteral("/small"), 64 * 1024), QString());
    EXPECT_EQ(fetcher.body(), "here");
}

} // namespace
} // namespace kelvara::app
