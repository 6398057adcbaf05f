// A stand-in program for the one-copy tests: prints "primary" or "secondary" and, as the primary,
// "shown" each time a later copy asks; it quits after the first request or after 20 s.
#include "Platform/X11/SessionSingleInstance.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kelvara::platform::SessionSingleInstance instance(qEnvironmentVariable("KELVARA_TEST_RUNTIME_DIR"));
    instance.setShowHandler([] {
        std::puts("shown");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    const bool primary = instance.claim() == kelvara::platform::InstanceRole::primary;
    const char* channel = instance.channel() == kelvara::platform::SessionSingleInstance::Channel::sessionBus
        ? "bus"
        : instance.channel() == kelvara::platform::SessionSingleInstance::Channel::lockFile ? "lock"
                                                                                            : "none";
    std::printf("%s %s\n", primary ? "primary" : "secondary", channel);
    std::fflush(stdout);
    if (!primary)
        return 0;
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
