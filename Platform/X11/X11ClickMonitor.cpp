/*
 * Turns raw button presses on the X root window into calls of one handler. start() builds a
 * private connection, selects the events and hooks its socket into Qt's event loop; readEvents()
 * then drains the queue, counts the wanted presses, asks the server for the pointer and calls the
 * handler once per press, unless the pointer is over a window of this process. The connection is
 * stored only once every step has worked, so a non-null connection_ means running. Handlers run
 * inside readEvents() and may stop the monitor from there.
 */
#include "Platform/X11/X11ClickMonitor.hpp"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kelvara::platform {

namespace {

// xcb hands out replies and errors as malloc'd blocks the caller must free; a null one is simply
// not freed.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;
// Windows nest a few levels (frame, client, Qt's inner windows); a deeper chain is not followed further.
constexpr int deepestWindow = 8;

} // namespace

// Owns what start() opens, so each early return there closes the half-built connection through the
// destructor.
struct X11ClickMonitor::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::uint8_t inputOpcode = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // Stopping may happen inside the notifier's own signal: let Qt delete it once that has returned.
        if (notifier) {
            // Must go quiet before the disconnect below closes its descriptor, since the object
            // itself lives on until the event loop deletes it.
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
        }
        if (c != nullptr)
            xcb_disconnect(c);
    }

    bool isOurs(xcb_window_t window) const
    {
        if (pidAtom == XCB_ATOM_NONE)
            return false;
        const ReplyPointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        // A window without the property, or one already destroyed, lands here and counts as not
        // ours.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        std::uint32_t pid = 0;
        std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
        return pid == static_cast<std::uint32_t>(::getpid());
    }

    // Where the pointer is, unless it is over one of our own windows.
    std::optional<GlobalClick> pointerOutsideOurWindows() const
    {
        const ReplyPointer<xcb_query_pointer_reply_t> atRoot(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr), &std::free);
        // same_screen is 0 when the pointer is on another screen of the display, where no position
        // on this root applies.
        if (!atRoot || atRoot->same_screen == 0)
            return std::nullopt;
        const GlobalClick click { static_cast<double>(atRoot->root_x), static_cast<double>(atRoot->root_y) };
        // Follow the windows under the pointer down from the top level: the window manager's frame has no
        // pid, the client inside it does.
        xcb_window_t window = atRoot->child;
        for (int depth = 0; depth < deepestWindow && window != XCB_WINDOW_NONE; ++depth) {
            if (isOurs(window))
                return std::nullopt;
            const ReplyPointer<xcb_query_pointer_reply_t> inside(
                xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr), &std::free);
            // The child is the direct subwindow holding the pointer. None there, or a window that
            // vanished meanwhile, ends the walk and the click is reported.
            window = inside ? inside->child : xcb_window_t { XCB_WINDOW_NONE };
        }
        return click;
    }
};

// A zero, negative or NaN scale becomes 1, which keeps the division in readEvents() sound.
X11ClickMonitor::X11ClickMonitor(double scale, QString displayName, PressButtons buttons)
    : scale_(scale > 0 ? scale : 1)
    , displayName_(std::move(displayName))
    , buttons_(buttons)
{
}

X11ClickMonitor::~X11ClickMonitor() = default;

bool X11ClickMonitor::start(std::function<void(GlobalClick)> clicked)
{
    // Stored before the running check, so calling start() again just swaps the handler.
    clicked_ = std::move(clicked);
    if (connection_)
        return true;

    auto connection = std::make_unique<Connection>();
    Connection& x = *connection;
    const QByteArray name = displayName_.toLocal8Bit();
    int screenNumber = 0;
    x.c = xcb_connect(displayName_.isEmpty() ? nullptr : name.constData(), &screenNumber);
    // xcb_connect returns an object even on failure; it still has to be disconnected, which the
    // destructor does.
    if (xcb_connection_has_error(x.c) != 0)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    x.root = screens.data->root;

    const xcb_query_extension_reply_t* input = xcb_get_extension_data(x.c, &xcb_input_id);
    if (input == nullptr || input->present == 0)
        return false;
    x.inputOpcode = input->major_opcode;
    // Raw events always reach the root's listeners from version 2.1 on, also while another client grabs.
    const ReplyPointer<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(x.c, xcb_input_xi_query_version(x.c, 2, 2), nullptr), &std::free);
    if (!version || version->major_version < 2)
        return false;

    const char pidName[] = "_NET_WM_PID";
    const ReplyPointer<xcb_intern_atom_reply_t> pidAtom(
        xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 1, sizeof pidName - 1, pidName), nullptr),
        &std::free);
    if (pidAtom)
        x.pidAtom = pidAtom->atom;

    // The request expects the mask words right behind the header; mask_len 1 announces one 32-bit
    // word.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS };
    // The checked form waits for the server's verdict, so a refused selection fails start()
    // instead of surfacing later as an event.
    const ReplyPointer<xcb_generic_error_t> error(
        xcb_request_check(x.c, xcb_input_xi_select_events_checked(x.c, x.root, 1, &selection.head)),
        &std::free);
    if (error)
        return false;

    x.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x.c), QSocketNotifier::Read);
    QObject::connect(
        x.notifier.get(), &QSocketNotifier::activated, x.notifier.get(), [this] { readEvents(); });
    connection_ = std::move(connection);
    // The replies above may have brought events the socket will not announce again.
    QMetaObject::invokeMethod(
        connection_->notifier.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    return true;
}

void X11ClickMonitor::stop()
{
    // Works from inside a handler too, because readEvents() calls a copy and touches the
    // connection no more than to compare its address.
    connection_.reset();
    clicked_ = nullptr;
}

void X11ClickMonitor::readEvents()
{
    // The queued first read from start() can arrive after stop().
    if (!connection_)
        return;
    Connection& x = *connection_;
    int presses = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            // Generic events share one type code; the extension's opcode tells whose event_type
            // this is.
            if (generic->extension == x.inputOpcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                const std::uint32_t button
                    = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event)->detail;
                if (button == leftButton || (button == rightButton && buttons_ == PressButtons::leftAndRight))
                    ++presses;
            }
        }
        std::free(event);
    }
    if (presses == 0)
        return;
    // The pointer is asked once: presses read in one go all happened where it is now.
    const auto click = x.pointerOutsideOurWindows();
    if (!click)
        return;
    const Connection* listening = connection_.get();
    // With scale 2, a pointer at pixel (300, 150) is told as (150, 75).
    const GlobalClick inPoints { click->x / scale_, click->y / scale_ };
    // Two presses read together give two calls with the same position; a stop() in the first call
    // clears clicked_ and drops the second.
    for (int i = 0; i < presses && clicked_ && connection_.get() == listening; ++i) {
        auto told = clicked_; // the handler may stop the monitor
        told(inPoints);
    }
}

} // namespace kelvara::platform
