#pragma once
// One copy per session through the D-Bus session bus: the first copy owns the bus name and answers
// ShowYourself; a later copy finds the name taken, calls ShowYourself and quits. Without a session
// bus: an advisory lock on a file (held for the life of the process) and a local socket in the runtime
// folder ($XDG_RUNTIME_DIR) do the same; a lock file that no live copy holds is taken over, whatever it
// holds.

#include "Platform/SingleInstance.hpp"

#include <QString>

#include <memory>

class QLocalServer;

namespace kelvara::platform {

class SessionSingleInstance final : public SingleInstance {
public:
    static constexpr const char* serviceName = "org.kelvara.Kelvara";
    static constexpr const char* objectPath = "/org/kelvara/Kelvara";
    static constexpr const char* interfaceName = "org.kelvara.Kelvara";

    // `runtimeFolder` holds the fallback's lock and socket; empty means the session's runtime folder.
    explicit SessionSingleInstance(QString runtimeFolder = {});
    ~SessionSingleInstance() override;

    InstanceRole claim() override;
    void setShowHandler(std::function<void()> handler) override;

    enum class Channel { none, sessionBus, lockFile };
    // How the claim was settled; `none` when nothing worked and this copy runs regardless.
    Channel channel() const { return channel_; }

private:
    bool claimOnBus(InstanceRole& role);
    InstanceRole claimWithLockFile();
    void askRunningCopyToShow(const QString& lockPath, const QString& socketPath);
    void showRequested();

    class BusObject;
    QString runtimeFolder_;
    std::function<void()> handler_;
    Channel channel_ = Channel::none;
    std::unique_ptr<BusObject> busObject_;
    int lockFd_ = -1; // holds the lock file's lock while this copy runs
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kelvara::platform
