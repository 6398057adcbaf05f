/*
 * Turns the platform's screen list into labelled rows. One pass counts how often a name occurs, a
 * second numbers the repeated ones, and the result replaces the stored rows only if it differs.
 * The constructor builds the first list before it starts watching; from then on the watch callback
 * runs the same rebuild until the destructor ends it.
 */
#include "Kelvara/State/Screens.hpp"

#include "Engine/Rules/ScreenChoice.hpp"

#include <QThread>

#include <cassert>
#include <map>

namespace kelvara::app {

ConnectedScreens::ConnectedScreens(platform::ScreenSource& source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
    refresh();
    watcher_ = source_.watch([this] { refresh(); });
}

ConnectedScreens::~ConnectedScreens()
{
    // The callback captures this, so the watch has to end before the object is gone.
    source_.unwatch(watcher_);
}

void ConnectedScreens::refresh()
{
    assert(QThread::currentThread() == thread() && "the screen list is built on the main thread");
    const std::vector<platform::ScreenInfo> current = source_.screens();
    std::map<std::string, int> shared;
    for (const platform::ScreenInfo& screen : current)
        ++shared[screen.name];

    std::map<std::string, int> counted;
    std::vector<Screen> list;
    list.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        const platform::ScreenInfo& screen = current[i];
        // Numbers follow the source's order: A, B, A become "A (1)", "B", "A (2)".
        const int number = ++counted[screen.name];
        QString name = QString::fromStdString(screen.name);
        if (shared[screen.name] > 1)
            name += QStringLiteral(" (%1)").arg(number);
        list.push_back(Screen { QString::fromStdString(screen.key), name, i == 0, screen.isBuiltIn });
    }
    if (list == screens_)
        return;
    screens_ = std::move(list);
    emit screensChanged();
}

std::vector<platform::ScreenInfo> ConnectedScreens::screensForWeather(
    const std::vector<platform::ScreenInfo>& screens, const std::set<std::string>& off)
{
    std::vector<std::string> keys;
    keys.reserve(screens.size());
    for (const platform::ScreenInfo& screen : screens)
        keys.push_back(screen.key);
    std::vector<platform::ScreenInfo> shown;
    // Keys were copied in screen order, so an index into keys fits screens too.
    for (int index : ScreenChoice::indicesNotIn(keys, off))
        shown.push_back(screens[static_cast<std::size_t>(index)]);
    return shown;
}

} // namespace kelvara::app
