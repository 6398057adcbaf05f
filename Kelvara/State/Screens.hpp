#pragma once

#include "Platform/ScreenSource.hpp"

#include <QObject>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace kelvara::app {

// The connected screens as the settings window lists them, with names that tell identical monitors
// apart ("Monitor (1)", "Monitor (2)"). Follows screen changes while it lives; announces only when the
// list shown changed. Main thread only.
class ConnectedScreens final : public QObject {
    Q_OBJECT
public:
    struct Screen {
        QString id; // the screen key
        QString name;
        bool isMain = false; // the first screen of the list, the primary one
        bool isBuiltIn = false;
        bool operator==(const Screen&) const = default;
    };

    explicit ConnectedScreens(platform::ScreenSource& source, QObject* parent = nullptr);
    ~ConnectedScreens() override;

    const std::vector<Screen>& screens() const { return screens_; }
    void refresh();

    // The screens that show weather, in order: those whose keys are not switched off, or all of them
    // when every one is.
    static std::vector<platform::ScreenInfo> screensForWeather(
        const std::vector<platform::ScreenInfo>& screens, const std::set<std::string>& off);

signals:
    void screensChanged();

private:
    platform::ScreenSource& source_;
    std::vector<Screen> screens_;
    platform::Watchers::ID watcher_ = 0;
};

} // namespace kelvara::app
