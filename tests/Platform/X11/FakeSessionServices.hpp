#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>

namespace kelvara::testing {

class SessionServicesResponder;

// A small logind and screen saver on a private bus: logind's manager (Inhibit, GetSession, PrepareForSleep),
// one session with Active and LockedHint, and org.freedesktop.ScreenSaver (GetActive, ActiveChanged). It
// answers on a thread of its own, so the code under test may make blocking calls from the main thread.
// The sleep delays it hands out are pipes: a delay is held while any copy of its write end is open.
class FakeSessionServices {
public:
    struct Names {
        bool logind = true;
        bool screenSaver = true;
    };
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_3");

    FakeSessionServices(const QString& busAddress, Names names);
    explicit FakeSessionServices(const QString& busAddress)
        : FakeSessionServices(busAddress, Names {})
    {
    }
    ~FakeSessionServices();
    FakeSessionServices(const FakeSessionServices&) = delete;
    FakeSessionServices& operator=(const FakeSessionServices&) = delete;

    bool isRegistered() const { return registered_; }

    // Sleep: announce it, and look at the delays handed out.
    void prepareForSleep(bool start);
    int delaysHandedOut() const;
    // Whether the newest delay is still held by someone.
    bool newestDelayHeld() const;

    // The session: set quietly, or change and announce.
    void setSessionProperty(const QString& name, bool value);
    void changeSessionProperty(const QString& name, bool value);
    // Changes the value but announces only that it is out of date.
    void invalidateSessionProperty(const QString& name, bool value);

    // The screen saver.
    void setScreenSaverActive(bool active);
    void announceScreenSaver(
        bool active, const QString& path = QStringLiteral("/org/freedesktop/ScreenSaver"));

private:
    QString connectionName_;
    QDBusConnection connection_;
    QThread thread_;
    SessionServicesResponder* responder_;
    bool registered_ = false;
};

} // namespace kelvara::testing
