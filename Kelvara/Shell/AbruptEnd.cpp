/*
 * Runs one stored callback when the process ends through exit() or a fatal Qt message. The
 * constructor fills a shared slot that both hooks read through saveNow. The first hook to fire
 * empties it, and the destructor clears whatever is left.
 */
#include "Kelvara/Shell/AbruptEnd.hpp"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <cstdlib>
#include <utility>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

// The save of the living hook; empty outside its life. One per process.
std::function<void()>& pendingSave()
{
    static std::function<void()> save;
    return save;
}

void saveNow(const char* why)
{
    // Emptied before the call, so a fatal message raised by the save itself cannot start it again.
    std::function<void()> save = std::exchange(pendingSave(), nullptr);
    if (!save)
        return;
    qCWarning(logShell, "%s: saving the snow play before the program ends", why);
    save();
}

extern "C" void saveAtExit()
{
    saveNow("the display went away");
}

QtMessageHandler previousHandler = nullptr;

void saveBeforeFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The save touches the run's objects, which live on the main thread.
    const bool mainThread = QCoreApplication::instance() != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (type == QtFatalMsg && mainThread)
        saveNow("a fault ends the program");
    previousHandler(type, context, message);
}

} // namespace

SaveOnAbruptEnd::SaveOnAbruptEnd(std::function<void()> save)
{
    // An atexit handler cannot be removed, so it is registered once per process and does nothing
    // while the slot is empty.
    static const bool registered = std::atexit(saveAtExit) == 0;
    if (!registered)
        qCWarning(logShell) << "the snow play is not saved if the display goes away: no exit hook";
    pendingSave() = std::move(save);
    previousHandler = qInstallMessageHandler(saveBeforeFatal);
}

SaveOnAbruptEnd::~SaveOnAbruptEnd()
{
    qInstallMessageHandler(previousHandler);
    pendingSave() = nullptr;
}

} // namespace kelvara::app
