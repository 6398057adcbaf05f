#pragma once

#include "Platform/ScreenSource.hpp"

#include <QObject>

namespace kelvara::platform {

// The screens from Qt, primary first, with their EDID read from RandR.
// Works: the EDID of each screen's RandR output (matched by connector name), which keys the screen;
// maker and model as the name; built-in panels by connector; changes when screens come, go or the
// primary changes.
// Not available: screens without a RandR output or EDID (virtual displays) are keyed by "display-" and
// their output number, or their position when even that is missing.
class QtScreenSource final : public QObject, public ScreenSource {
    Q_OBJECT
public:
    explicit QtScreenSource(QObject* parent = nullptr);

    std::vector<ScreenInfo> screens() override;
    Watchers::ID watch(std::function<void()> changed) override;
    void unwatch(Watchers::ID watcher) override;

private:
    Watchers watchers_;
    bool watching_ = false;
};

} // namespace kelvara::platform
