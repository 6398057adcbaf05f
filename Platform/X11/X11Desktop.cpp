#include "Platform/X11/X11Desktop.hpp"

#include "Platform/X11/X11DesktopReader.hpp"

#include <chrono>

namespace kelvara::platform::x11 {

namespace {

constexpr std::chrono::seconds takeEventsEvery { 5 };

} // namespace

X11Desktop::X11Desktop(std::string displayName, double readTimeout)
    : displayName_(std::move(displayName))
    , readTimeout_(readTimeout)
    , worker_([this] { work(); })
{
}

X11Desktop::~X11Desktop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join(); // a read waits at most readTimeout for the server
}

bool X11Desktop::startRead(const DesktopReadRequest& request, double now)
{
    const auto ticket = reads_.start(now);
    if (!ticket)
        return false;
    {
        std::lock_guard lock(mutex_);
        // A worker still stuck on an abandoned read takes this one up when it is free.
        pending_.emplace(*ticket, request);
    }
    wake_.notify_one();
    return true;
}

std::optional<DesktopAnswer> X11Desktop::takeAnswer()
{
    std::optional<std::pair<std::uint64_t, DesktopAnswer>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(done_);
    }
    if (!done || !reads_.finish(done->first))
        return std::nullopt; // nothing yet, or the late answer of an abandoned read
    if (done->second.reading)
        dock_ = done->second.reading->dock;
    return std::move(done->second);
}

void X11Desktop::work()
{
    X11DesktopReader reader(displayName_);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait_for(lock, takeEventsEvery, [this] { return stopping_ || pending_; })) {
            // No read for a while (the screens asleep, say): the events on the windows are taken in anyway,
            // so that they do not pile up in the server.
            lock.unlock();
            reader.takeEvents();
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
        auto [ticket, request] = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        DesktopAnswer answer;
        try {
            answer = reader.read(request, readTimeout_);
        } catch (const std::exception& error) {
            answer = { std::nullopt, error.what() };
        } catch (...) {
            answer = { std::nullopt, "the desktop read failed" };
        }
        lock.lock();
        done_.emplace(ticket, std::move(answer));
    }
}

std::optional<DesktopRect> X11Desktop::dockRect(std::uint32_t monitorId) const
{
    if (auto own = dock_.bottomDocks.find(monitorId); own != dock_.bottomDocks.end())
        return own->second;
    if (!dock_.bottomDocks.empty())
        return dock_.bottomDocks.begin()->second;
    return std::nullopt;
}

double X11Desktop::bottomReserved(std::uint32_t monitorId) const
{
    auto found = dock_.bottomReserved.find(monitorId);
    return found == dock_.bottomReserved.end() ? 0.0 : found->second;
}

DockPreferences X11Desktop::preferences() const
{
    DockPreferences prefs;
    prefs.orientation = dock_.orientation;
    return prefs;
}

} // namespace kelvara::platform::x11
