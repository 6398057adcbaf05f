#pragma once
// The desktop's window list and docks on X11, read on a worker thread over the worker's own connection
// and handed to the main thread as plain values. The dock answers come from the latest reading taken.
//
// Not available on X11: dock magnification, auto-hide, tile settings and the dock's application list
// (their defaults stand); desktop widgets (none).
#include "Platform/DockSource.hpp"
#include "Platform/InFlightRead.hpp"
#include "Platform/WindowServer.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelvara::platform::x11 {

class X11Desktop final : public WindowServer, public DockSource {
public:
    // `displayName` empty: the DISPLAY of the environment. `readTimeout`: seconds a read may wait for the
    // server before it gives up with no answer.
    explicit X11Desktop(std::string displayName = {}, double readTimeout = InFlightRead::defaultAbandonAfter);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool startRead(const DesktopReadRequest& request, double now) override;
    std::optional<DesktopAnswer> takeAnswer() override;
    bool readInFlight() const override { return reads_.inFlight(); }

    std::optional<DesktopRect> dockRect(std::uint32_t monitorId) const override;
    double bottomReserved(std::uint32_t monitorId) const override;
    DockPreferences preferences() const override;
    std::vector<std::string> runningApplications() const override { return {}; }
    void refreshPreferences() override { }

private:
    void work();

    std::string displayName_;
    double readTimeout_;
    InFlightRead reads_; // main thread only
    DockFacts dock_; // main thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::optional<std::pair<std::uint64_t, DesktopReadRequest>> pending_;
    std::optional<std::pair<std::uint64_t, DesktopAnswer>> done_;
    std::thread worker_;
};

} // namespace kelvara::platform::x11
