#include "Platform/X11/QtScreenSource.hpp"

#include "Platform/X11/RandrOutputs.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace kelvara::platform {

namespace {

std::string shownName(const QScreen& screen)
{
    const QString model = (screen.manufacturer() + QLatin1Char(' ') + screen.model()).trimmed();
    return (model.isEmpty() ? screen.name() : model).toStdString();
}

} // namespace

QtScreenSource::QtScreenSource(QObject* parent)
    : QObject(parent)
{
}

std::vector<ScreenInfo> QtScreenSource::screens()
{
    QList<QScreen*> ordered = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        ordered.removeAll(primary);
        ordered.prepend(primary);
    }
    const std::vector<RandrOutput> outputs = readRandrOutputs();
    std::vector<ScreenInfo> list;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QScreen& screen = *ordered[i];
        const std::string connector = screen.name().toStdString();
        std::string edid;
        auto number = static_cast<std::uint32_t>(i);
        for (const RandrOutput& output : outputs) {
            if (output.name != connector)
                continue;
            edid = output.edid;
            number = output.id;
            break;
        }
        list.push_back(ScreenInfo {
            screenKey(edid, connector, number), shownName(screen), isBuiltInConnector(connector), number });
    }
    return list;
}

Watchers::ID QtScreenSource::watch(std::function<void()> changed)
{
    const Watchers::ID id = watchers_.add(std::move(changed));
    auto* application = qGuiApp;
    if (watching_ || application == nullptr)
        return id;
    watching_ = true;
    auto notify = [this] { watchers_.notify(); };
    connect(application, &QGuiApplication::screenAdded, this, notify);
    connect(application, &QGuiApplication::screenRemoved, this, notify);
    connect(application, &QGuiApplication::primaryScreenChanged, this, notify);
    return id;
}

void QtScreenSource::unwatch(Watchers::ID watcher)
{
    watchers_.remove(watcher);
}

} // namespace kelvara::platform
