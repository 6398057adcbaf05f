#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include "tests/Desktop/Selections.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace kelvara::app::testing {

using kelvara::testing::selectionOwner;
using kelvara::testing::waitForNewOwner;

namespace {

constexpr double startSeconds = 30; // generous: the machine may be busy

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return kelvara::testing::waitUntil(condition, timeoutMs / 1000.0);
}

} // namespace

struct OverlayDesktop::Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return xcb_connection_has_error(c) == 0; }
};

OverlayDesktop::OverlayDesktop() = default;

OverlayDesktop::~OverlayDesktop()
{
    holdWindowManager(false);
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }
}

bool OverlayDesktop::hasTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool OverlayDesktop::processEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString OverlayDesktop::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString OverlayDesktop::missingTool()
{
    for (const char* tool : { "openbox", "xcompmgr", "xterm", "xdotool", "xprop", "import" }) {
        if (!hasTool(QString::fromLatin1(tool)))
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    return {};
}

QString OverlayDesktop::start(bool withCompositor)
{
    if (const QString missing = missingTool(); !missing.isEmpty())
        return missing;
    x_ = std::make_unique<Connection>();
    if (!x_->ok())
        return QStringLiteral("the X server does not answer");
    // The window manager we start is up once it owns WM_S0; an owner from before is not it.
    const std::uint32_t before = selectionOwner(x_->c, "WM_S0");
    auto openbox = std::make_unique<QProcess>();
    openbox->start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!openbox->waitForStarted(5000))
        return QStringLiteral("openbox did not start");
    windowManager_ = openbox.get();
    processes_.push_back(std::move(openbox));
    const auto running
        = [](QProcess* process) { return [process] { return process->state() == QProcess::Running; }; };
    if (waitForNewOwner(x_->c, "WM_S0", before, startSeconds, running(windowManager_)) == 0)
        return QStringLiteral("openbox did not take the screen");
    if (!withCompositor)
        return {};
    auto compositor = std::make_unique<QProcess>();
    compositor->start(QStringLiteral("xcompmgr"), {});
    if (!compositor->waitForStarted(5000))
        return QStringLiteral("xcompmgr did not start");
    QProcess* started = compositor.get();
    processes_.push_back(std::move(compositor));
    if (waitForNewOwner(x_->c, "_NET_WM_CM_S0", 0, startSeconds, running(started)) == 0)
        return QStringLiteral("xcompmgr did not take the compositing selection");
    return {};
}

void OverlayDesktop::holdWindowManager(bool hold)
{
    if (windowManager_ != nullptr && windowManager_->processId() > 0)
        ::kill(static_cast<pid_t>(windowManager_->processId()), hold ? SIGSTOP : SIGCONT);
}

QString OverlayDesktop::restartWindowManager()
{
    if (windowManager_ == nullptr || !x_)
        return QStringLiteral("no window manager");
    // openbox executes itself again: the same process, a new connection that takes the selection anew.
    const bool back = kelvara::testing::waitForTakeAfter(
        x_->c, "WM_S0", [] { run(QStringLiteral("openbox"), { QStringLiteral("--restart") }); },
        startSeconds);
    if (!back)
        return QStringLiteral("openbox did not come back");
    return {};
}

unsigned long OverlayDesktop::frameOf(unsigned long window) const
{
    if (!x_)
        return 0;
    // The frame is the top-level window the client sits in, however deep.
    auto current = static_cast<xcb_window_t>(window);
    for (;;) {
        auto* tree = xcb_query_tree_reply(x_->c, xcb_query_tree(x_->c, current), nullptr);
        if (tree == nullptr)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            return current == window ? 0 : current;
        current = parent;
    }
}

bool OverlayDesktop::isFramed(unsigned long window) const
{
    if (frameOf(window) == 0)
        return false;
    auto* attributes = xcb_get_window_attributes_reply(
        x_->c, xcb_get_window_attributes(x_->c, static_cast<xcb_window_t>(window)), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool OverlayDesktop::frameTakesClicks(unsigned long window) const
{
    const auto frame = static_cast<xcb_window_t>(frameOf(window));
    if (frame == 0)
        return false;
    auto* reply = xcb_shape_get_rectangles_reply(
        x_->c, xcb_shape_get_rectangles(x_->c, frame, XCB_SHAPE_SK_INPUT), nullptr);
    // No answer counts as taking clicks: the test then fails rather than passing unseen.
    const bool takes = reply == nullptr || xcb_shape_get_rectangles_rectangles_length(reply) > 0;
    std::free(reply);
    return takes;
}

unsigned long OverlayDesktop::openXterm(const QString& geometry, const QString& title)
{
    auto xterm = std::make_unique<QProcess>();
    xterm->start(QStringLiteral("xterm"),
        { QStringLiteral("-geometry"), geometry, QStringLiteral("-T"), title, QStringLiteral("-bg"),
            QStringLiteral("gray30") });
    if (!xterm->waitForStarted(5000))
        return 0;
    processes_.push_back(std::move(xterm));
    unsigned long id = 0;
    waitFor(
        [&] {
            const QString out = run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--name"),
                    QStringLiteral("^") + title + QStringLiteral("$") });
            id = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return id != 0;
        },
        static_cast<int>(startSeconds * 1000));
    if (id == 0 || !waitFor([&] { return isFramed(id); }, static_cast<int>(startSeconds * 1000)))
        return 0;
    return id;
}

QImage OverlayDesktop::grabScreen()
{
    QProcess process;
    process.start(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") });
    if (!process.waitForFinished(20000))
        return {};
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

QString OverlayDesktop::windowStates(unsigned long window)
{
    return run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE") });
}

} // namespace kelvara::app::testing
