#include "Kelvara/Cards/SnowCardVideoJob.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace kelvara::app {

namespace {

// Runs the call on the main thread while the receiver lives. The application object outlives every
// posted call, so nothing is ever posted to an object that may be gone.
template <typename Call> void onMainThread(const QPointer<QObject>& receiver, Call call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, call = std::move(call)] {
            if (receiver)
                call();
        },
        Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<SnowCardCancel> startSnowCardVideo(SnowCardVideoWriter::Job job, QObject* receiver,
    SnowCardVideoHooks hooks, std::shared_ptr<SnowCardCancel> cancel)
{
    if (!cancel)
        cancel = std::make_shared<SnowCardCancel>();
    const QPointer<QObject> guard(receiver);
    auto shared = std::make_shared<SnowCardVideoHooks>(std::move(hooks));
    QThreadPool::globalInstance()->start([job = std::move(job), cancel, guard, shared] {
        const SnowCardVideoWriter::Result result
            = SnowCardVideoWriter::write(job, *cancel, [&](double value) {
                  if (shared->progress)
                      onMainThread(guard, [shared, value] { shared->progress(value); });
              });
        if (shared->finished)
            onMainThread(guard, [shared, result] { shared->finished(result); });
    });
    return cancel;
}

} // namespace kelvara::app
