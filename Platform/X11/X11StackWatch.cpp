#include "Platform/X11/X11StackWatch.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace kelvara::platform {

namespace {

// On a connection of its own: Qt sets the root's event mask on its connection anew whenever it takes
// the screens again (a RandR notice), which would drop the notices of the root's children, and it takes
// a configure notice with the root as its event window for a change of the screens.
class RootStackingWatch {
public:
    static void start(std::function<void()> changed)
    {
        static auto* watch = new RootStackingWatch; // lives as long as the process
        watch->changed_ = std::move(changed);
        if (watch->application_ == qGuiApp && watch->connection_ != nullptr)
            return;
        watch->open();
    }

private:
    void open()
    {
        notifier_.reset();
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
        connection_ = nullptr;
        application_ = qGuiApp;
        if (qGuiApp == nullptr || qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr)
            return;
        // The display Qt opened: DISPLAY, as Qt's xcb platform reads it.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return;
        }
        connection_ = connection;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
             xcb_screen_next(&it))
            xcb_change_window_attributes(connection, it.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        notifier_
            = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(
            notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { takeEvents(); });
    }

    void takeEvents()
    {
        bool stacking = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            switch (event->response_type & 0x7f) {
            // A frame that goes (unmapped, destroyed or taken back) may leave a window cut away over it.
            case XCB_CONFIGURE_NOTIFY:
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
                stacking = true;
                break;
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_) != 0) {
            notifier_->setEnabled(false); // the server went: nothing more to hear
            return;
        }
        // One check per turn of the event loop, however many notices came.
        if (stacking && !std::exchange(pending_, true))
            QTimer::singleShot(0, notifier_.get(), [this] {
                pending_ = false;
                if (changed_)
                    changed_();
            });
    }

    QPointer<QCoreApplication> application_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> changed_;
    bool pending_ = false;
};

} // namespace

void watchRootStacking(std::function<void()> changed)
{
    RootStackingWatch::start(std::move(changed));
}

} // namespace kelvara::platform
