#pragma once
// One copy per session through the D-Bus session bus: the first copy owns the bus name and answers
// ShowYourself; a later copy finds the name taken, calls ShowYourself and quits. Without a session
// bus: a lock file and a local socket in the runtime folder ($XDG_RUNTIME_DIR) do the same; a lock
// left by a copy that died is taken over.

#include "Platform/SingleInstance.hpp"

#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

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
    void showRequested();

    class BusObject;
    QString runtimeFolder_;
    std::function<void()> handler_;
    Channel channel_ = Channel::none;
    std::unique_ptr<BusObject> busObject_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kelvara::platform
