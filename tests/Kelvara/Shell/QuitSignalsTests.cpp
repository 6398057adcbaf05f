// A quit signal ends the program within seconds even while its main thread is stuck in a file call that never
// returns (here: opening a FIFO nobody ever opens for writing), and the last-resort save runs first.

#include "Kelvara/Shell/QuitSignals.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvara::app {
namespace {

using namespace std::chrono_literals;

void stuckInAFifo(const QString& fifo, const QString& marker)
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    quitSignals.setLastResort(
        [&marker] {
            QFile file(marker);
            if (file.open(QIODevice::WriteOnly))
                file.write("saved");
        },
        500ms);
    std::thread([] {
        std::this_thread::sleep_for(200ms);
        ::kill(::getpid(), SIGTERM);
    }).detach();
    // Blocks for good: no one opens the other end.
    ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_CLOEXEC);
    std::fputs("the open returned\n", stderr);
    std::_Exit(7);
}

TEST(QuitSignalsDeathTest, AStuckMainThreadStillEndsSoonAfterTheSignalWithTheSaveWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString marker = folder.filePath(QStringLiteral("snowmen.json"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EXIT(stuckInAFifo(fifo, marker), ::testing::ExitedWithCode(1), "did not end within 500 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(QFile::exists(marker));
}

void stuckWithAHangingSave(const QString& fifo)
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    // As a save that waits on a lock the stuck main thread holds.
    quitSignals.setLastResort([] { std::this_thread::sleep_for(1h); }, 300ms, 1s);
    std::thread([] {
        std::this_thread::sleep_for(200ms);
        ::kill(::getpid(), SIGTERM);
    }).detach();
    ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_CLOEXEC);
    std::_Exit(7);
}

// The save itself hangs: the second deadline still ends the process.
TEST(QuitSignalsDeathTest, AHangingSaveStillEndsTheProcess)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("Kelvara.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EXIT(stuckWithAHangingSave(fifo), ::testing::KilledBySignal(SIGALRM), "did not end within 300 ms");
}

void quitNormally()
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    {
        QuitSignals quitSignals([] { QCoreApplication::quit(); });
        quitSignals.setLastResort([] { std::fputs("last resort ran\n", stderr); }, 300ms);
        std::thread([] { ::kill(::getpid(), SIGTERM); }).detach();
        QCoreApplication::exec();
    }
    std::this_thread::sleep_for(600ms);
    std::fputs("ended normally\n", stderr);
    std::_Exit(0);
}

// The watch goes with the object: a normal quit is not ended by it later.
TEST(QuitSignalsDeathTest, ANormalQuitIsLeftToItself)
{
    EXPECT_EXIT(quitNormally(), ::testing::ExitedWithCode(0), "ended normally");
}

} // namespace
} // namespace kelvara::app
