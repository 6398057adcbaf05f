#include "Kelvara/Shell/QuitSignals.hpp"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

constexpr std::array<int, 3> quitSignals { SIGTERM, SIGINT, SIGHUP };

// [0] is written by the handler, [1] read on the main thread. One pair per process.
int signalPipe[2] = { -1, -1 };
// The same for the watch thread; [1] blocks. Byte 0 (no signal has that number) stops the watch.
int watchPipe[2] = { -1, -1 };

extern "C" void onQuitSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    if (watchPipe[0] >= 0) [[maybe_unused]]
        const ssize_t watched = ::write(watchPipe[0], &byte, 1);
    errno = saved;
}

// Waits for a quit signal, then gives the main thread `grace` to end the program; false when stopped first.
bool signalOutlastsGrace(int fd, std::chrono::milliseconds grace)
{
    unsigned char byte = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &byte, 1)) < 0 && errno == EINTR) { }
    if (got != 1 || byte == 0)
        return false;
    pollfd wait { fd, POLLIN, 0 };
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0;
        // Another signal, or the stop: only the stop ends the wait.
        if (::read(fd, &byte, 1) == 1 && byte == 0)
            return false;
    }
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , quit_(std::move(quit))
{
    if (signalPipe[0] < 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(logShell) << "quit signals are not handled: no socket pair:" << strerror(errno);
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action { };
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (const int number : quitSignals) {
        if (::sigaction(number, &action, nullptr) != 0) {
            qCWarning(logShell) << "signal" << number << "is not handled:" << strerror(errno);
            installed_ = false;
        }
    }
}

void QuitSignals::setLastResort(
    std::function<void()> save, std::chrono::milliseconds grace, std::chrono::seconds saveDeadline)
{
    if (!installed_ || watch_.joinable())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, watchPipe) != 0) {
        qCWarning(logShell) << "no watch on the quit: no socket pair:" << strerror(errno);
        watchPipe[0] = watchPipe[1] = -1;
        return;
    }
    ::fcntl(watchPipe[0], F_SETFL, ::fcntl(watchPipe[0], F_GETFL) | O_NONBLOCK);
    // Made here: the watch runs while the main thread may hold the allocator's or the log's lock, so it only
    // writes bytes made beforehand, and a second deadline ends the process should `save` hang on such a lock.
    const std::string message = "kelvara: the program did not end within " + std::to_string(grace.count())
        + " ms of the quit signal: ending it now\n";
    watch_ = std::jthread([save = std::move(save), grace, fd = watchPipe[1], message,
                              deadline = unsigned(std::max<std::int64_t>(saveDeadline.count(), 1))] {
        if (!signalOutlastsGrace(fd, grace))
            return;
        [[maybe_unused]] const ssize_t told = ::write(STDERR_FILENO, message.data(), message.size());
        struct sigaction alarmEnds { };
        alarmEnds.sa_handler = SIG_DFL; // the alarm then ends the process, whatever the other threads hold
        sigemptyset(&alarmEnds.sa_mask);
        ::sigaction(SIGALRM, &alarmEnds, nullptr);
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        ::alarm(deadline);
        if (save)
            save();
        ::_exit(1);
    });
}

QuitSignals::~QuitSignals()
{
    // The default handlers first: a signal after this no longer writes to the pipes about to be closed.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : quitSignals)
        ::sigaction(number, &action, nullptr);
    if (watch_.joinable()) {
        const unsigned char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(watchPipe[0], &stop, 1);
        watch_.join();
        const int ends[2] = { watchPipe[0], watchPipe[1] };
        watchPipe[0] = watchPipe[1] = -1;
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

void QuitSignals::readSignal()
{
    std::array<unsigned char, 16> bytes {};
    bool any = false;
    while (::read(signalPipe[1], bytes.data(), bytes.size()) > 0)
        any = true;
    if (!any)
        return;
    qCInfo(logShell) << "quit signal received: quitting and saving";
    if (quit_)
        quit_();
}

} // namespace kelvara::app
