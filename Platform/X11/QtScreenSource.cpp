/*
 * Lists the screens by joining what Qt reports with the RandR outputs of the same connector name,
 * and tells watchers when that list may have changed. The Qt signals are connected once, at the
 * first watch with an application running, and feed one set of watchers. A notice carries no
 * details, so a watcher has to call screens again, which reads everything afresh.
 */
#include "Platform/X11/QtScreenSource.hpp"

#include "Platform/X11/RandrOutputs.hpp"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace kelvara::platform {

namespace {

Rect rectOf(const QRect& rect)
{
    return Rect { double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()) };
}

} // namespace

QtScreenSource::QtScreenSource(QObject* parent)
    : QObject(parent)
{
}

std::vector<ScreenInfo> QtScreenSource::screens()
{
    QList<QScreen*> ordered = QGuiApplication::screens();
    // The position in this order numbers the screens below, so the primary gets 0 whichever place
    // Qt gave it.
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
        // The position stands in until an output with the same connector is found; its X id then
        // replaces it.
        auto number = static_cast<std::uint32_t>(i);
        for (const RandrOutput& output : outputs) {
            if (output.name != connector)
                continue;
            edid = output.edid;
            number = output.id;
            break;
        }
        const bool builtIn = isBuiltInConnector(connector);
        ScreenInfo info { screenKey(edid, connector, number),
            screenShownName(edid, builtIn, static_cast<std::size_t>(i)), builtIn, number };
        info.connector = connector;
        info.frame = rectOf(screen.geometry());
        info.visibleFrame = rectOf(screen.availableGeometry());
        info.scale = screen.devicePixelRatio();
        const double rate = screen.refreshRate();
        // Rounds to the nearest whole rate, 59.94 to 60 and 74.6 to 75; a rate outside 1 to 1000
        // counts as 60.
        info.refresh = rate >= 1 && rate <= 1000 ? static_cast<int>(rate + 0.5) : 60;
        list.push_back(std::move(info));
    }
    return list;
}

Watchers::ID QtScreenSource::watch(std::function<void()> changed)
{
    const Watchers::ID id = watchers_.add(std::move(changed));
    auto* application = qGuiApp;
    // Without an application the watcher is still kept; the signals wait for a later watch call.
    if (watching_ || application == nullptr)
        return id;
    watching_ = true;
    auto notify = [this] { watchers_.notify(); };
    auto follow = [this, notify](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, notify);
        connect(screen, &QScreen::availableGeometryChanged, this, notify);
        connect(screen, &QScreen::refreshRateChanged, this, notify);
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    // A screen added later needs its own connections, made before the watchers hear of it.
    connect(application, &QGuiApplication::screenAdded, this, [follow, notify](QScreen* screen) {
        follow(screen);
        notify();
    });
    connect(application, &QGuiApplication::screenRemoved, this, notify);
    connect(application, &QGuiApplication::primaryScreenChanged, this, notify);
    return id;
}

void QtScreenSource::unwatch(Watchers::ID watcher)
{
    watchers_.remove(watcher);
}

} // namespace kelvara::platform
