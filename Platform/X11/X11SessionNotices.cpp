/*
 * Gathers the motion preference, two D-Bus connections and a private xcb connection into one set
 * of observers. Whatever a source reports ends in post(). Workspace switches come up either when
 * the notifier finds the socket readable or from pollDisplayPower(), and both go through
 * readEvents(), which compares with the value kept in Connection, so one switch is not posted
 * twice. When no display can be opened the connection stays null, and the bus and preference
 * notices work on without it.
 */
#include "Platform/X11/X11SessionNotices.hpp"

#include "Platform/X11/DisplayPower.hpp"
#include "Platform/X11/LogindSessionNotices.hpp"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kelvara::platform {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

std::optional<std::uint32_t> currentDesktop(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // An unset property answers with format 0, and one of another type with no value bytes, so
    // both give none instead of passing for workspace 0.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

} // namespace

struct X11SessionNotices::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t currentDesktopAtom = XCB_ATOM_NONE;
    // The value last read, none when it could not be read. None differs from any number, so the
    // property vanishing or appearing counts as a switch too.
    std::optional<std::uint32_t> desktop;
    bool displaysAsleep = false;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // The notifier listens on the connection's descriptor, which the disconnect closes, so it
        // has to go first.
        notifier.reset();
        if (c != nullptr)
            xcb_disconnect(c);
    }

    // True when the current workspace is another one than before.
    bool readEvents()
    {
        bool switched = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool isProperty = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (isProperty
                && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == currentDesktopAtom) {
                // Window managers write the property again without a change; only a new value is a switch.
                const auto now = currentDesktop(c, root, currentDesktopAtom);
                // The value is the server's present one, not that of the event: after a quick
                // change from 0 to 1 and back, the read may already give 0, and no switch is
                // reported.
                if (now != desktop) {
                    desktop = now;
                    switched = true;
                }
            }
            std::free(event);
        }
        return switched;
    }
};

X11SessionNotices::X11SessionNotices(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
    MotionPreference& motion, const QString& displayName)
    : motion_(motion)
    , x_(std::make_unique<Connection>())
{
    // The handler holds `this`, so the destructor takes it off again, and `motion` must outlive
    // this object.
    motionWatch_ = motion_.watch([this] { post(SessionNotice::displayOptionsDidChange); });
    buses_ = std::make_unique<LogindSessionNotices>(
        systemBus, sessionBus, [this](SessionNotice notice) { post(notice); });

    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        // A failed xcb_connect still hands back an object to release. x_ keeps its null
        // connection, which hasDisplay() and pollDisplayPower() go by.
        if (c != nullptr)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display name may pick a screen: for :0.1 the number is 1, and one step leads to the
    // second root.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    Connection& x = *x_;
    x.c = c;
    x.root = screens.data->root;
    const char atomName[] = "_NET_CURRENT_DESKTOP";
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof atomName - 1, atomName), nullptr), &std::free);
    if (atom)
        x.currentDesktopAtom = atom->atom;
    // Property changes of the root window only: our own connection, so no other part of the program's
    // event mask is touched.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Asked for before the first read of the workspace: a switch after that read then arrives as
    // an event, while the other order could lose one in between.
    xcb_change_window_attributes(c, x.root, XCB_CW_EVENT_MASK, &mask);
    x.desktop = currentDesktop(c, x.root, x.currentDesktopAtom);
    x.displaysAsleep = displayPoweredDown(c);

    x.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(x.notifier.get(), &QSocketNotifier::activated, x.notifier.get(), [this] {
        if (x_->readEvents())
            post(SessionNotice::activeWorkspaceDidChange);
    });
}

X11SessionNotices::~X11SessionNotices()
{
    // The members go afterwards in reverse order of declaration: buses_ and x_, whose callbacks
    // post, before observers_, which post() notifies.
    motion_.unwatch(motionWatch_);
}

bool X11SessionNotices::hasDisplay() const
{
    return x_->c != nullptr;
}

Watchers::ID X11SessionNotices::watch(SessionNotice notice, std::function<void()> handler)
{
    return observers_.add(notice, std::move(handler));
}

void X11SessionNotices::unwatch(Watchers::ID observer)
{
    observers_.remove(observer);
}

void X11SessionNotices::pollDisplayPower()
{
    Connection& x = *x_;
    if (x.c == nullptr)
        return;
    const bool asleep = displayPoweredDown(x.c);
    // The replies just read may have brought events with them that the socket will not announce again.
    const bool switched = x.readEvents();
    // Two polls in a row that find the displays asleep post one notice, as the state is stored
    // before the observers hear of it.
    if (asleep != x.displaysAsleep) {
        x.displaysAsleep = asleep;
        post(asleep ? SessionNotice::screensDidSleep : SessionNotice::screensDidWake);
    }
    if (switched)
        post(SessionNotice::activeWorkspaceDidChange);
}

std::optional<bool> X11SessionNotices::screenSaverActive()
{
    return buses_->screenSaverActive();
}

void X11SessionNotices::allowSleep()
{
    buses_->allowSleep();
}

void X11SessionNotices::post(SessionNotice notice)
{
    observers_.notify(notice);
    // Nobody saves anything before this sleep: let it go ahead at once.
    if (notice == SessionNotice::willSleep && !observers_.observes(SessionNotice::willSleep))
        buses_->allowSleep();
}

} // namespace kelvara::platform
