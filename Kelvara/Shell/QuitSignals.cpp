#include "Kelvara/Shell/QuitSignals.hpp"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

constexpr std::array<int, 3> quitSignals { SIGTERM, SIGINT, SIGHUP };

// [0] is written by the handler, [1] read on the main thread. One pair per process.
int signalPipe[2] = { -1, -1 };

extern "C" void onQuitSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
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

QuitSignals::~QuitSignals()
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : quitSignals)
        ::sigaction(number, &action, nullptr);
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
