/*
 * Grabs key chords on the X root window and calls one handler with a shortcut's name when its key
 * is let go. Binding turns a chord into a keycode and modifier mask, grabs it and stores it under
 * the name. The socket notifier, or a queued call after a sync, then drains the events: a matching
 * press is noted and its release reported. Connection holds the state these steps share, and the
 * event lambdas keep a reference to it. Without a display no notifier is made and binding reports
 * unavailable.
 */
#include "Platform/X11/X11GlobalShortcuts.hpp"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelvara::platform {

namespace {

Q_LOGGING_CATEGORY(logShortcuts, "kelvara.shortcuts")

// Xlib reports a refused grab later, as an error event; this catches it during a sync.
int grabErrors = 0;
int countGrabError(Display*, XErrorEvent* event)
{
    // BadAccess is the server's answer when another client holds the same key and modifiers; other
    // errors are dropped while this handler is installed.
    if (event->error_code == BadAccess)
        ++grabErrors;
    return 0;
}

// Finds which of the eight modifier rows holds the key: Num Lock in row 4 gives 1 << 4 = 16, which
// is Mod2Mask.
unsigned int maskOfKey(Display* display, KeySym keysym, unsigned int fallback)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XModifierKeymap* map = XGetModifierMapping(display);
    // Unused slots of the map hold 0, so a search for keycode 0 would match one of them and return
    // a wrong modifier.
    if (!map || code == 0) {
        if (map)
            XFreeModifiermap(map);
        return fallback;
    }
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == code)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask ? mask : fallback;
}

KeySym keysymOf(const std::string& key)
{
    // Letters are grabbed by their lower-case keysym, the one on the key without Shift.
    std::string name = key;
    if (name.size() == 1)
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    KeySym keysym = XStringToKeysym(name.c_str());
    // Keysym names are case-sensitive: "f5" is unknown as written and is found on the second try
    // as "F5".
    if (keysym == NoSymbol && !name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        keysym = XStringToKeysym(name.c_str());
    }
    return keysym;
}

} // namespace

struct X11GlobalShortcuts::Connection {
    struct Grab {
        KeyCode code = 0;
        unsigned int modifiers = 0;
    };

    Display* display = nullptr;
    Window root = 0;
    bool detectableRepeat = false;
    unsigned int altMask = Mod1Mask;
    unsigned int superMask = Mod4Mask;
    unsigned int numLockMask = Mod2Mask;
    std::map<std::string, Grab> grabs;
    // Keyed by keycode alone, so a release still counts when the user lets go of Ctrl before the
    // letter.
    std::map<KeyCode, std::string> pressed; // chords whose key is down
    std::function<void(const std::string&)> handler;
    std::unique_ptr<QSocketNotifier> notifier;

    unsigned int lockVariants[4] = {};

    // Leaves out the lock and mouse button bits of an event's state: Ctrl with Num Lock on Mod2
    // arrives as 4 | 16 = 20 and compares as 4.
    unsigned int chordMask() const { return ControlMask | ShiftMask | altMask | superMask; }

    unsigned int toX(std::uint8_t modifiers) const
    {
        unsigned int mask = 0;
        if (modifiers & modifierControl)
            mask |= ControlMask;
        if (modifiers & modifierAlt)
            mask |= altMask;
        if (modifiers & modifierShift)
            mask |= ShiftMask;
        if (modifiers & modifierSuper)
            mask |= superMask;
        return mask;
    }

    // Also used after a partly refused bind: the server releases only this client's own grabs, so
    // variants it never got do no harm.
    void ungrab(const Grab& grab)
    {
        for (unsigned int variant : lockVariants)
            XUngrabKey(display, grab.code, grab.modifiers | variant, root);
        // Wait until the server has let go, so another program (or a new bind) can take the chord at once.
        XSync(display, False);
    }

    void readEvents()
    {
        // Runs until Xlib's queue is empty, since events already read from the socket no longer
        // make it readable.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress)
                keyPressed(event.xkey);
            else if (event.type == KeyRelease)
                keyReleased(event.xkey);
        }
    }

    void keyPressed(const XKeyEvent& key)
    {
        for (const auto& [name, grab] : grabs)
            if (grab.code == key.keycode && (key.state & chordMask()) == grab.modifiers)
                pressed[static_cast<KeyCode>(key.keycode)] = name;
    }

    void keyReleased(const XKeyEvent& key)
    {
        // Without detectable auto-repeat a held key sends release-press pairs with one time stamp.
        if (!detectableRepeat && XPending(display) > 0) {
            XEvent next;
            // Peeking would block on an empty queue, hence the XPending test; the press stays
            // queued and merely stores the same entry again.
            XPeekEvent(display, &next);
            if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time)
                return;
        }
        const auto found = pressed.find(static_cast<KeyCode>(key.keycode));
        if (found == pressed.end())
            return;
        // Copied before the erase, so the name outlives the entry and the handler may bind or
        // unbind.
        const std::string name = found->second;
        pressed.erase(found);
        if (handler)
            handler(name);
    }
};

X11GlobalShortcuts::X11GlobalShortcuts(const QString& displayName)
    : connection_(std::make_unique<Connection>())
{
    Connection& c = *connection_;
    const QByteArray name = displayName.toLocal8Bit();
    c.display = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!c.display) {
        qCWarning(logShortcuts) << "no X display; global shortcuts are off";
        return;
    }
    c.root = DefaultRootWindow(c.display);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(c.display, True, &supported);
    c.detectableRepeat = supported;
    c.altMask = maskOfKey(c.display, XK_Alt_L, Mod1Mask);
    c.superMask = maskOfKey(c.display, XK_Super_L, Mod4Mask);
    c.numLockMask = maskOfKey(c.display, XK_Num_Lock, Mod2Mask);
    // A grab matches the modifier state exactly, so a chord grabbed only as 4 (Ctrl) would go
    // unheard with Caps Lock on, when the state is 4 | 2 = 6.
    const unsigned int variants[4] = { 0, LockMask, c.numLockMask, LockMask | c.numLockMask };
    std::copy(std::begin(variants), std::end(variants), std::begin(c.lockVariants));
    XSelectInput(c.display, c.root, KeyPressMask | KeyReleaseMask);

    c.notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(c.display), QSocketNotifier::Read);
    QObject::connect(
        c.notifier.get(), &QSocketNotifier::activated, c.notifier.get(), [&c] { c.readEvents(); });
}

X11GlobalShortcuts::~X11GlobalShortcuts()
{
    Connection& c = *connection_;
    if (!c.display)
        return;
    // Goes first: this ends the socket callbacks and drops queued reads aimed at the notifier,
    // which would otherwise use a closed display.
    c.notifier.reset();
    for (const auto& entry : c.grabs)
        c.ungrab(entry.second);
    XCloseDisplay(c.display);
}

bool X11GlobalShortcuts::connected() const
{
    return connection_->display != nullptr;
}

void X11GlobalShortcuts::setReleaseHandler(std::function<void(const std::string&)> handler)
{
    connection_->handler = std::move(handler);
}

void X11GlobalShortcuts::unbind(const std::string& name)
{
    Connection& c = *connection_;
    const auto found = c.grabs.find(name);
    if (found == c.grabs.end())
        return;
    c.ungrab(found->second);
    c.grabs.erase(found);
    // A key still held down must not report the removed name when it is released.
    std::erase_if(c.pressed, [&](const auto& entry) { return entry.second == name; });
    // The sync may have queued events the socket notifier will not announce again.
    if (c.notifier)
        QMetaObject::invokeMethod(
            c.notifier.get(), [&c] { c.readEvents(); }, Qt::QueuedConnection);
}

GrabResult X11GlobalShortcuts::bind(const std::string& name, const KeyChord& chord)
{
    // The old chord goes first, so a bind that fails leaves the name with no shortcut.
    unbind(name);
    Connection& c = *connection_;
    const std::string text = chordText(chord);
    if (!c.display)
        return { GrabResult::Outcome::unavailable, "There is no X display to listen for " + text + " on." };
    const KeySym keysym = keysymOf(chord.key);
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(c.display, keysym);
    // To XGrabKey keycode 0 means AnyKey, so letting it through would claim the whole keyboard.
    if (code == 0)
        return { GrabResult::Outcome::unknownKey, "This keyboard has no key for " + text + "." };

    const Connection::Grab grab { code, c.toX(chord.modifiers) };
    // Errors of earlier requests arrive here, under the previous handler, and are not counted as
    // refused grabs.
    XSync(c.display, False);
    grabErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countGrabError);
    for (unsigned int variant : c.lockVariants)
        XGrabKey(c.display, grab.code, grab.modifiers | variant, c.root, False, GrabModeAsync, GrabModeAsync);
    // Brings in the errors of the four grabs before the previous handler returns.
    XSync(c.display, False);
    XSetErrorHandler(previous);
    // One refused variant fails the whole chord, which would otherwise work or not depending on
    // the lock keys.
    if (grabErrors > 0) {
        c.ungrab(grab);
        qCWarning(logShortcuts) << "could not grab" << text.c_str() << "for" << name.c_str();
        return { GrabResult::Outcome::taken, text + " is used by another program." };
    }
    c.grabs[name] = grab;
    // The syncs may have queued events the socket notifier will not announce again.
    QMetaObject::invokeMethod(
        c.notifier.get(), [&c] { c.readEvents(); }, Qt::QueuedConnection);
    return {};
}

} // namespace kelvara::platform
