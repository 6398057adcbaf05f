#pragma once

#include "Platform/MotionPreference.hpp"

#include <memory>

namespace kelvara::platform {

// Reduce motion from GSettings: org.gnome.desktop.interface enable-animations, false meaning reduce.
// Read once at creation and again when GSettings reports a change (through the GLib main loop that Qt's
// event dispatcher runs). Without the schema or the key, motion is never reduced.
class GSettingsMotionPreference final : public MotionPreference {
public:
    GSettingsMotionPreference();
    ~GSettingsMotionPreference() override;

    bool reduceMotion() const override { return reduce_; }
    Watchers::ID watch(std::function<void()> changed) override;
    void unwatch(Watchers::ID watcher) override;
    // Whether the schema and key were found.
    bool isAvailable() const;

private:
    struct Connection;
    void reread();

    std::unique_ptr<Connection> connection_;
    bool reduce_ = false;
    Watchers watchers_;
};

} // namespace kelvara::platform
