#pragma once
// Global shortcuts on X11: a passive key grab on the root window for each chord, repeated with
// Caps Lock and Num Lock on, over a connection of our own. Delivery is on key release, with XKB's
// detectable auto-repeat so a held key sends one release. Not available: grabbing on Wayland, and
// chords another client already grabbed (reported as taken).

#include "Platform/GlobalShortcuts.hpp"

#include <QString>

#include <memory>

namespace kelvara::platform {

class X11GlobalShortcuts final : public GlobalShortcuts {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11GlobalShortcuts(const QString& displayName = {});
    ~X11GlobalShortcuts() override;

    bool connected() const;
    GrabResult bind(const std::string& name, const KeyChord& chord) override;
    void unbind(const std::string& name) override;
    void setReleaseHandler(std::function<void(const std::string& name)> handler) override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace kelvara::platform
