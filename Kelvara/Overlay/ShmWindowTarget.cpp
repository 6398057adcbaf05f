/*
 * Hands out a pixel buffer of the window's size to draw a frame into, then puts the changed boxes
 * to the X server, from a shared memory segment or, where that cannot be had, as plain image
 * requests. A frame runs begin, drawing, then present. The geometry request that present sends
 * last ties frames together: begin waits for its reply, which gives the size to draw at and tells
 * that the server has read the earlier puts. The connection belongs to Qt, the graphics context
 * and the buffer belong here.
 */
#include "Kelvara/Overlay/ShmWindowTarget.hpp"

#include "Kelvara/Gpu/SwapTally.hpp"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShm, "kelvara.drawing")

constexpr std::uint8_t windowDepth = 32;
constexpr std::size_t putImageHeaderBytes = 24;

} // namespace

// Window state and buffer state are dropped separately, so a new native window of the same size
// keeps the buffer.
struct ShmWindowTarget::X {
    xcb_connection_t* c = nullptr; // Qt's own: it orders our puts after Qt made or moved the window
    bool triedShm = false;
    bool shmPresent = false;
    bool swapBytes = false; // the server stores pixels in the other byte order
    std::size_t requestBytes = 0;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    // Asked right after the last put: its reply says the server has read it, and the window's size.
    bool awaitingGeometry = false;
    xcb_get_geometry_cookie_t geometry {};
    TargetSize size;
    xcb_shm_seg_t segment = 0;
    void* shared = nullptr;
    std::vector<std::uint32_t> plain; // the frame when the server cannot share memory
    std::vector<std::uint32_t> staging; // one plain put request's pixels
    bool saidDepth = false;

    std::uint32_t* pixels() { return shared != nullptr ? static_cast<std::uint32_t*>(shared) : plain.data(); }

    void release()
    {
        if (shared != nullptr) {
            xcb_shm_detach(c, segment);
            ::shmdt(shared);
            shared = nullptr;
            segment = 0;
        }
        plain.clear();
        plain.shrink_to_fit();
        size = {};
    }

    void forgetWindow()
    {
        // A reply that will not be read has to be discarded, or xcb would keep it queued.
        if (awaitingGeometry)
            xcb_discard_reply(c, geometry.sequence);
        awaitingGeometry = false;
        if (gc != 0)
            xcb_free_gc(c, gc);
        gc = 0;
        window = 0;
    }

    // A shared segment of the size, attached by the server and marked for removal at once, so it goes
    // with the last detach even when this process dies; null when the server cannot attach it.
    void* attachSegment(std::size_t bytes)
    {
        const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return nullptr;
        void* memory = ::shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            ::shmctl(id, IPC_RMID, nullptr);
            return nullptr;
        }
        const xcb_shm_seg_t made = xcb_generate_id(c);
        // Checking waits for the server's answer, so the segment is marked for removal only after
        // the server has attached or refused it. The last argument makes the server's attachment
        // read-only.
        xcb_generic_error_t* error
            = xcb_request_check(c, xcb_shm_attach_checked(c, made, static_cast<std::uint32_t>(id), 1));
        ::shmctl(id, IPC_RMID, nullptr);
        if (error != nullptr) {
            std::free(error);
            ::shmdt(memory);
            return nullptr;
        }
        segment = made;
        return memory;
    }

    void remake(TargetSize to)
    {
        release();
        const std::size_t words = static_cast<std::size_t>(to.width) * static_cast<std::size_t>(to.height);
        if (shmPresent) {
            shared = attachSegment(words * 4);
            if (shared == nullptr) {
                // Not tried again by this target: later sizes go straight to plain memory, and the
                // message is logged once.
                shmPresent = false;
                qCInfo(logShm,
                    "The X server cannot share memory with Kelvara: the snow is sent in plain "
                    "requests");
            }
        }
        if (shared == nullptr) {
            plain.assign(words, 0);
            // Pixels that fit one request after its header: a limit of 262140 bytes leaves 262116,
            // so 65529 pixels. A smaller window needs staging for no more than its own pixels.
            const std::size_t limit = (requestBytes - putImageHeaderBytes) / 4;
            staging.assign(std::min(limit, words), 0);
        }
        size = to;
    }

    // Puts the box from plain memory in requests under the server's size limit.
    void putPlain(const PixelBox& box)
    {
        // As many whole rows as fit go into one request. With staging for 65529 pixels, a box 1920
        // wide and 100 high goes out in strips of 34, 34 and 32 rows. A row longer than staging is
        // itself cut, and each request then holds part of one row.
        const std::size_t limit = staging.size();
        const int columns
            = static_cast<int>(std::min<std::size_t>(limit, static_cast<std::size_t>(box.width)));
        const int rows = static_cast<int>(std::min<std::size_t>(
            limit / static_cast<std::size_t>(columns), static_cast<std::size_t>(box.height)));
        for (int y = box.y; y < box.y + box.height; y += rows) {
            const int height = std::min(rows, box.y + box.height - y);
            for (int x = box.x; x < box.x + box.width; x += columns) {
                const int width = std::min(columns, box.x + box.width - x);
                std::uint32_t* out = staging.data();
                for (int row = y; row < y + height; ++row) {
                    const std::uint32_t* from
                        = plain.data() + static_cast<std::ptrdiff_t>(row) * size.width + x;
                    if (swapBytes)
                        std::transform(
                            from, from + width, out, [](std::uint32_t p) { return __builtin_bswap32(p); });
                    else
                        std::memcpy(out, from, static_cast<std::size_t>(width) * 4);
                    out += width;
                }
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), 0, windowDepth,
                    static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4,
                    reinterpret_cast<const std::uint8_t*>(staging.data()));
            }
        }
    }
};

ShmWindowTarget::ShmWindowTarget(QWindow& window)
    : window_(window)
    , x_(std::make_unique<X>())
{
}

ShmWindowTarget::~ShmWindowTarget()
{
    // Without a connection nothing was made, and once the application object is gone Qt's
    // connection can no longer be used.
    if (x_->c == nullptr || qGuiApp == nullptr)
        return;
    x_->forgetWindow();
    x_->release();
    xcb_flush(x_->c);
}

bool ShmWindowTarget::sharesMemory() const
{
    return x_->shared != nullptr;
}

// Gives no frame while the window is not exposed, off X11, or when the geometry cannot be read or
// used. showWhole_ is cleared only as a frame is handed out, so a failed begin leaves the full
// redraw due.
std::optional<SoftwareFrame> ShmWindowTarget::begin()
{
    if (!window_.isExposed() || window_.handle() == nullptr)
        return std::nullopt;
    X& x = *x_;
    if (x.c == nullptr) {
        auto* x11
            = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 == nullptr || x11->connection() == nullptr)
            return std::nullopt;
        x.c = x11->connection();
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.c, &xcb_shm_id);
        x.shmPresent = shm != nullptr && shm->present != 0;
        x.requestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(x.c)) * 4;
        const bool littleEndian = std::endian::native == std::endian::little;
        // Swapping is needed only when the two orders differ: for a server storing the low byte
        // first and a little-endian process this is true != true, so no swap.
        x.swapBytes = (xcb_get_setup(x.c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian;
    }
    const auto id = static_cast<xcb_window_t>(window_.winId());
    // Qt can give the window a new native one. The graphics context was made for the old id, and
    // the new window shows none of the earlier frames, so everything must be put again.
    if (id != x.window) {
        x.forgetWindow();
        x.window = id;
        x.gc = xcb_generate_id(x.c);
        xcb_create_gc(x.c, x.gc, id, 0, nullptr);
        showWhole_ = true;
    }
    // No reply is pending on the first frame, after a window change or when the last present
    // returned early, so the size is asked for now.
    if (!x.awaitingGeometry)
        x.geometry = xcb_get_geometry(x.c, id);
    x.awaitingGeometry = false;
    // Blocks until the server has worked through the puts sent before the request; drawing sooner
    // could change shared pixels it has yet to read.
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(x.c, x.geometry, nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const std::uint8_t depth = reply->depth;
    const TargetSize size { reply->width, reply->height };
    std::free(reply);
    if (depth != windowDepth) {
        if (!std::exchange(x.saidDepth, true))
            qCWarning(logShm, "The snow window has depth %d, not 32: it cannot be drawn on the CPU", depth);
        return std::nullopt;
    }
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    if (size.width != x.size.width || size.height != x.size.height) {
        x.remake(size);
        showWhole_ = true;
    }
    SoftwareFrame frame { x.pixels(), size.width, size, showWhole_ };
    showWhole_ = false;
    return frame;
}

void ShmWindowTarget::present(std::span<const PixelBox> changed)
{
    X& x = *x_;
    if (x.c == nullptr || x.gc == 0 || x.size.width <= 0 || changed.empty())
        return;
    for (const PixelBox& given : changed) {
        // Clips the box to the buffer: x -5 with width 20 becomes x 0 with width 15. A box wholly
        // outside is skipped.
        const int left = std::max(given.x, 0);
        const int top = std::max(given.y, 0);
        const int right = std::min(given.x + given.width, x.size.width);
        const int bottom = std::min(given.y + given.height, x.size.height);
        if (right <= left || bottom <= top)
            continue;
        const PixelBox box { left, top, right - left, bottom - top };
        if (x.shared == nullptr) {
            x.putPlain(box);
            continue;
        }
        xcb_shm_put_image(x.c, x.window, x.gc, static_cast<std::uint16_t>(x.size.width),
            static_cast<std::uint16_t>(x.size.height), static_cast<std::uint16_t>(box.x),
            static_cast<std::uint16_t>(box.y), static_cast<std::uint16_t>(box.width),
            static_cast<std::uint16_t>(box.height), static_cast<std::int16_t>(box.x),
            static_cast<std::int16_t>(box.y), windowDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, x.segment, 0);
    }
    // Must follow the puts: the server handles a connection's requests in order, so this reply
    // proves that they were taken.
    x.geometry = xcb_get_geometry(x.c, x.window);
    x.awaitingGeometry = true;
    xcb_flush(x.c);
    tallySwap();
}

} // namespace kelvara::app
