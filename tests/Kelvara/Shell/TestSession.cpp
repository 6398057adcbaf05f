/*
 * Starts a private Xvfb server and asks it about modifier bits and key grabs. The display name is
 * set only after the server has printed its number, so an empty name means unusable and whyNot_
 * holds the reason. The X queries open and close their own connections and so act as clients
 * separate from the code under test. The grab check shares a counter with an error handler that
 * Xlib keeps for the whole process, so such checks must not run on two threads at once.
 */
#include "tests/Kelvara/Shell/TestSession.hpp"

#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelvara::testing {

VirtualDisplay::VirtualDisplay()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        whyNot_ = QStringLiteral("Xvfb is not installed");
        return;
    }
    server_ = std::make_unique<QProcess>();
    // -displayfd picks a free display number and prints it when the server is ready; -noreset keeps
    // the keyboard state when the last client of a moment goes.
    const QString number = firstLineOf(*server_, program,
        { "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp" }, 30000);
    if (number.isEmpty()) {
        whyNot_ = QStringLiteral("Xvfb did not start: ") + QString::fromUtf8(server_->readAllStandardError());
        return;
    }
    // A printed "5" becomes ":5".
    name_ = u':' + number;
}

VirtualDisplay::~VirtualDisplay()
{
    stopProcess(server_);
}

// name_ stays set, so available() remains true after the server has gone.
void VirtualDisplay::kill()
{
    if (!server_ || server_->state() == QProcess::NotRunning)
        return;
    server_->kill();
    server_->waitForFinished(3000);
}

namespace {

int refusedGrabs = 0;
// Takes the place of Xlib's default handler, which would end the test program. BadAccess is the
// error for a grab that another client holds; other errors are swallowed uncounted.
int countRefusal(Display*, XErrorEvent* event)
{
    if (event->error_code == BadAccess)
        ++refusedGrabs;
    return 0;
}

// The map is eight rows of max_keypermod key codes, one row per modifier. With four per row, a
// match at index 17 is in row 4 and gives 1 << 4 = 16. Unused places hold 0, so a keysym without a
// key must not be compared. The result is 0 when nothing matches or the display cannot be opened.
unsigned int modifierBitOf(const VirtualDisplay& display, KeySym keysym)
{
    Display* x = XOpenDisplay(display.name().toLocal8Bit().constData());
    if (!x)
        return 0;
    const KeyCode code = XKeysymToKeycode(x, keysym);
    XModifierKeymap* map = XGetModifierMapping(x);
    unsigned int bit = 0;
    for (int modifier = 0; modifier < 8 && !bit; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (code && map->modifiermap[modifier * map->max_keypermod + k] == code)
                bit = 1u << modifier;
    XFreeModifiermap(map);
    XCloseDisplay(x);
    return bit;
}

} // namespace

// Caps Lock has a fixed bit in X, so the display need not be asked; Num Lock's bit depends on the
// keyboard map.
unsigned int lockModifierBits(const VirtualDisplay&)
{
    return LockMask;
}
unsigned int numLockModifierBits(const VirtualDisplay& display)
{
    return modifierBitOf(display, XK_Num_Lock);
}
unsigned int chordModifierBits(const VirtualDisplay& display)
{
    return ControlMask | modifierBitOf(display, XK_Alt_L) | modifierBitOf(display, XK_Super_L);
}

bool keyGrabIsTaken(const VirtualDisplay& display, const char* keysymName, unsigned int modifiers)
{
    Display* x = XOpenDisplay(display.name().toLocal8Bit().constData());
    if (!x)
        return false;
    const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(keysymName));
    // Grab errors arrive asynchronously. This sync gets earlier errors out of the way before the
    // count starts, and the one after XGrabKey waits until the server has answered the grab.
    XSync(x, False);
    refusedGrabs = 0;
    XErrorHandler previous = XSetErrorHandler(countRefusal);
    XGrabKey(x, code, modifiers, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync);
    XSync(x, False);
    XSetErrorHandler(previous);
    const bool taken = refusedGrabs > 0;
    // Closing the connection also releases the grab if it succeeded, so the check leaves the key
    // free.
    XCloseDisplay(x);
    return taken;
}

bool runOnDisplay(const VirtualDisplay& display, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace kelvara::testing
