#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace kelvara::testing {

// An X server (Xvfb), optionally with a window manager, and a D-Bus daemon of the test's own, so that the
// real implementations can run here without touching the user's desktop or buses. Either may be missing;
// tests then skip.
class PrivateDesktop {
public:
    PrivateDesktop() = default;
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // Starts Xvfb and returns its display name (":N"), or the empty text when it cannot run.
    QString startDisplay();
    // Starts openbox on the display and waits until it owns WM_S0 and has finished starting; false
    // when it cannot run.
    bool startWindowManager();
    // Starts a private dbus-daemon and returns its address, or the empty text when it cannot run.
    QString startBus();

    // Stops both; the tests' main calls it before the application object goes.
    void stopAll();

    static PrivateDesktop& shared();
    static bool installed(const char* program);
    QString display() const { return display_; }
    QString busAddress() const { return busAddress_; }

private:
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> bus_;
    QString display_;
    QString busAddress_;
};

} // namespace kelvara::testing

// Skips the test when Xvfb or dbus-daemon is not installed; fails it when one is but did not start.
#define KELVARA_NEED_DISPLAY()                                                                               \
    if (!::kelvara::testing::PrivateDesktop::shared().display().isEmpty()) {                                 \
    } else if (::kelvara::testing::PrivateDesktop::installed("Xvfb"))                                        \
        FAIL() << "Xvfb is installed but did not start";                                                     \
    else                                                                                                     \
        GTEST_SKIP() << "Xvfb is not installed; install the xvfb package to run this test"
#define KELVARA_NEED_BUS()                                                                                   \
    if (!::kelvara::testing::PrivateDesktop::shared().busAddress().isEmpty()) {                              \
    } else if (::kelvara::testing::PrivateDesktop::installed("dbus-daemon"))                                 \
        FAIL() << "dbus-daemon is installed but did not start";                                              \
    else                                                                                                     \
        GTEST_SKIP() << "dbus-daemon is not installed; install the dbus package to run this test"
