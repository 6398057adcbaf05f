/*
 * Runs the probe program as real child processes to check that a second launch ends by itself and
 * makes the first one print "shown". A Session prepares the environment, with its own runtime
 * folder and either a bus address or an unreachable one, and that choice decides whether the probe
 * reports "bus" or "lock". A Launch reads the probe's output line by line, so a test has to take
 * the role line before it can see "shown". The shared sequence is in
 * expectSecondLaunchShowsTheFirst; the last test uses the in-process fake and starts nothing.
 */
#include "Platform/Fakes/FakeSingleInstance.hpp"
#include "tests/Kelvara/Shell/TestSession.hpp"
#include "tests/Platform/OddNodes.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using kelvara::testing::PrivateSessionBus;

namespace {

// One launch of the stand-in program.
class Launch {
public:
    explicit Launch(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(KELVARA_SINGLE_INSTANCE_PROBE));
    }
    // A failed ASSERT leaves a test early with probes still running. They are killed and waited
    // for here, so none outlives its test.
    ~Launch()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits for a whole line, and the timeout applies to each wait for more data rather than to
    // the sum. Output of a probe that has already ended stays buffered and can still be read. When
    // nothing comes, "(nothing)" makes the comparison fail with a readable text.
    QString nextLine(int timeoutMs = 20000)
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(timeoutMs))
                return QStringLiteral("(nothing)");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    bool finishedWithin(int timeoutMs) { return process_.waitForFinished(timeoutMs); }
    // A probe ended by a signal gives -1, so a crash cannot pass for a clean exit with 0.
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    // SIGKILL cannot be caught, so the probe runs no clean-up of its own. The wait makes sure it
    // is gone before the next launch.
    void crash()
    {
        signal(SIGKILL);
        process_.waitForFinished();
    }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

private:
    QProcess process_;
};

// Declare it before the Launch objects that use it: they are then destroyed first, while the
// runtime folder still exists.
struct Session {
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Session()
    {
        environment.insert(QStringLiteral("KELVARA_TEST_RUNTIME_DIR"), runtime.path());
        environment.remove(QStringLiteral("DISPLAY"));
    }
    void useBus(const QString& address)
    {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    // An address that cannot be reached, so no bus is started on demand either.
    void noBus() { useBus(QStringLiteral("unix:path=") + runtime.path() + QStringLiteral("/no-bus")); }
};

// The first probe must have printed its role before the second starts, or either of them could win
// the claim. A failed ASSERT here returns from this helper only, not from the calling test.
void expectSecondLaunchShowsTheFirst(Session& session, const char* channel)
{
    Launch first(session.environment);
    ASSERT_EQ(first.nextLine().toStdString(), std::string("primary ") + channel);

    Launch second(session.environment);
    ASSERT_TRUE(second.finishedWithin(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.nextLine().toStdString(), std::string("secondary ") + channel);

    EXPECT_EQ(first.nextLine().toStdString(), "shown");
    ASSERT_TRUE(first.finishedWithin(20000));
    // Exit code 0 means the show handler ended the probe; its own 20 s timer would have given 3.
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(SingleInstance, SecondLaunchOnTheSessionBusExitsAndTheFirstShowsItself)
{
    PrivateSessionBus bus;
    if (!bus.available())
        GTEST_SKIP() << bus.whyNot().toStdString();
    Session session;
    session.useBus(bus.address());
    expectSecondLaunchShowsTheFirst(session, "bus");
}

TEST(SingleInstance, SecondLaunchQuitsEvenWhenTheFirstDoesNotAnswer)
{
    PrivateSessionBus bus;
    if (!bus.available())
        GTEST_SKIP() << bus.whyNot().toStdString();
    Session session;
    session.useBus(bus.address());
    Launch first(session.environment);
    ASSERT_EQ(first.nextLine().toStdString(), "primary bus");
    // A stopped process keeps its connection and its claim but answers nothing, so the second
    // launch has to give up on a reply and still exit with 0.
    first.signal(SIGSTOP);
    Launch second(session.environment);
    ASSERT_TRUE(second.finishedWithin(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.nextLine().toStdString(), "secondary bus");
    // The request waited while the first was stopped, and it is handled once the process runs
    // again.
    first.signal(SIGCONT);
    EXPECT_EQ(first.nextLine().toStdString(), "shown");
}

TEST(SingleInstance, WithoutABusALockFileAndSocketDoTheSame)
{
    Session session;
    session.noBus();
    expectSecondLaunchShowsTheFirst(session, "lock");
}

TEST(SingleInstance, ACopyThatDiedLeavesNoClaimBehind)
{
    PrivateSessionBus bus;
    // Without a bus only the first round is left out; the lock file round still runs.
    for (const bool onBus : { true, false }) {
        if (onBus && !bus.available())
            continue;
        Session session;
        onBus ? session.useBus(bus.address()) : session.noBus();
        const std::string primary = onBus ? "primary bus" : "primary lock";
        {
            Launch crashed(session.environment);
            ASSERT_EQ(crashed.nextLine().toStdString(), primary);
            crashed.crash();
        }
        Launch next(session.environment);
        EXPECT_EQ(next.nextLine().toStdString(), primary);
    }
}

// A lock file that no running copy holds is no copy, whatever it holds and however young it is: an empty one
// (left by a copy that died as it wrote it, or by another program), one of bytes, one naming a live process.
TEST(SingleInstance, ALockFileNoCopyHoldsIsTakenWhateverItHolds)
{
    for (const QByteArray& held :
        { QByteArray(), QByteArray("\x01\xff\xfe not a lock"), QByteArray("1\n") }) {
        SCOPED_TRACE(held.toStdString());
        Session session;
        session.noBus();
        QFile lock(session.runtime.filePath(QStringLiteral("kelvara.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(held);
        // Closed before any probe starts, so the test itself has no handle on the file while the
        // probes compete for it.
        lock.close();
        expectSecondLaunchShowsTheFirst(session, "lock");
    }
}

// Whatever sits at the lock's name, a FIFO nobody opens, a folder, a link or a device, start-up neither waits
// on it nor takes it for another copy: it is moved aside and the lock is taken, and a second launch still
// finds the first.
struct LockNode {
    const char* name;
    // Returns false when the node could not be made, which ends the test before any launch.
    bool (*make)(const QString& path);
};

class OneCopyLockKinds : public ::testing::TestWithParam<LockNode> { };

TEST_P(OneCopyLockKinds, AreMovedAsideAndTheLockStillWorks)
{
    Session session;
    session.noBus();
    const QString lock = session.runtime.filePath(QStringLiteral("kelvara.lock"));
    ASSERT_TRUE(GetParam().make(lock));
    expectSecondLaunchShowsTheFirst(session, "lock");
    // QDir::System is needed because FIFOs and dangling links are left out of a plain AllEntries
    // listing.
    const QStringList aside = QDir(session.runtime.path())
                                  .entryList({ QStringLiteral("kelvara-unusable-*.lock") },
                                      QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Two launches leave just one moved entry: the second one met the real lock file and left it
    // in place.
    EXPECT_EQ(aside.size(), 1) << "what was there is kept";
}

// The names become part of the test names, so they must be unique and made of letters and digits.
// The dangling link points at a sibling path that nothing creates.
INSTANTIATE_TEST_SUITE_P(Nodes, OneCopyLockKinds,
    ::testing::Values(LockNode { "fifo", kelvara::testing::makeFifo },
        LockNode { "folder", kelvara::testing::makeFolder }, LockNode { "link", kelvara::testing::makeLink },
        LockNode { "danglingLink",
            [](const QString& path) { return QFile::link(path + QStringLiteral(".nowhere"), path); } }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(SingleInstance, FakeHandsRequestsToTheHandler)
{
    kelvara::platform::FakeSingleInstance instance;
    int shown = 0;
    instance.setShowHandler([&] { ++shown; });
    EXPECT_EQ(instance.claim(), kelvara::platform::InstanceRole::primary);
    instance.askToShow();
    EXPECT_EQ(shown, 1);
}

} // namespace
