#pragma once
// A virtual X display for the shell tests (beside the private session bus), stopped when its
// holder goes. `available()` is false (with a reason) when the program is not installed.

#include "tests/Desktop/PrivateSessionBus.hpp"

#include <QProcess>
#include <QString>

#include <memory>

namespace kelvara::testing {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    bool available() const { return !name_.isEmpty(); }
    const QString& whyNot() const { return whyNot_; }
    // ":N", for DISPLAY or XOpenDisplay.
    const QString& name() const { return name_; }
    // Kills the server at once, as a crash would.
    void kill();

private:
    std::unique_ptr<QProcess> server_;
    QString name_;
    QString whyNot_;
};

// True when another client already grabs `key` with exactly `modifiers` (X modifier bits) on the
// root window: a grab of our own on the display is refused.
bool keyGrabIsTaken(const VirtualDisplay& display, const char* keysymName, unsigned int modifiers);
// The X modifier bits of Caps Lock and Num Lock on that display.
unsigned int lockModifierBits(const VirtualDisplay& display);
unsigned int numLockModifierBits(const VirtualDisplay& display);
unsigned int chordModifierBits(const VirtualDisplay& display); // Ctrl+Alt+Super

// Runs a program to its end with DISPLAY set; false when it failed or took longer than 30 s.
bool runOnDisplay(const VirtualDisplay& display, const QString& program, const QStringList& arguments);

} // namespace kelvara::testing
