/*
 * Draws desktop pictures into one pixmap of the root window's size and shows it as the root's
 * background. Setting a picture reads the record kept on the root as JSON, changes one screen's
 * entry and paints everything into a new pixmap, whose id goes into the root properties and the
 * record. The record counts only while the root still names that pixmap, so the state lives on the
 * X server and not in this object. A change of screens repaints from the record when their layout
 * differs.
 */
#include "Platform/X11/RootPixmapPicture.hpp"

#include "Platform/X11/DesktopCanvas.hpp"

#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace kelvara::platform {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// One connection to the display for one job.
struct Root {
    // An empty name means the display named by DISPLAY. On failure screen stays null, which ok()
    // reports, and c must still be disconnected.
    explicit Root(const QString& displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        int screenNumber = 0;
        c = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), &screenNumber);
        if (xcb_connection_has_error(c) != 0)
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i)
            xcb_screen_next(&it);
        screen = it.rem > 0 ? it.data : nullptr;
    }
    ~Root() { xcb_disconnect(c); }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    bool ok() const { return screen != nullptr; }

    xcb_atom_t atom(const char* name) const
    {
        const auto reply = owned(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    }
    std::optional<xcb_pixmap_t> pixmapProperty(const char* name) const
    {
        const auto reply = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom(name), XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // An absent property has format 0, and one of another type than PIXMAP comes without its
        // value, so both give none.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
    }
    QByteArray textProperty(const char* name) const
    {
        // The length is in 32-bit units, so at most 4 MiB is read.
        const auto reply = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom(name), XCB_ATOM_ANY, 0, 1 << 20), nullptr));
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
};

struct Record {
    xcb_pixmap_t pixmap = XCB_NONE;
    QString layout; // the screens' places it was drawn for
    std::map<std::string, std::string> screens;
};

// Our record, when the root still shows the pixmap it names; another program's pixmap voids it.
std::optional<Record> currentRecord(const Root& root)
{
    const std::optional<xcb_pixmap_t> shown = root.pixmapProperty("_XROOTPMAP_ID");
    const QJsonObject json
        = QJsonDocument::fromJson(root.textProperty(RootPixmapPicture::recordProperty)).object();
    // A record that is missing or not JSON reads as -1 here, which no 32-bit unsigned id equals.
    if (!shown || json.value(QStringLiteral("pixmap")).toInteger(-1) != static_cast<qint64>(*shown))
        return std::nullopt;
    Record record;
    record.pixmap = *shown;
    record.layout = json.value(QStringLiteral("layout")).toString();
    const QJsonObject screens = json.value(QStringLiteral("screens")).toObject();
    for (auto it = screens.begin(); it != screens.end(); ++it)
        if (it.value().isString())
            record.screens.emplace(it.key().toStdString(), it.value().toString().toStdString());
    return record;
}

// The picture on the root now, at the root's size; black where there is none or it cannot be read.
QImage shownPicture(const Root& root)
{
    QImage canvas(root.screen->width_in_pixels, root.screen->height_in_pixels, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const std::optional<xcb_pixmap_t> shown = root.pixmapProperty("_XROOTPMAP_ID");
    if (!shown)
        return canvas;
    const auto geometry = owned(xcb_get_geometry_reply(root.c, xcb_get_geometry(root.c, *shown), nullptr));
    if (!geometry || geometry->depth != root.screen->root_depth)
        return canvas;
    // The pixmap may differ in size from the root: 1920x1080 shown on a 2560x1440 root fills the
    // top left and leaves the rest black.
    const int width = std::min<int>(geometry->width, canvas.width());
    const int height = std::min<int>(geometry->height, canvas.height());
    const auto image = owned(xcb_get_image_reply(root.c,
        xcb_get_image(root.c, XCB_IMAGE_FORMAT_Z_PIXMAP, *shown, 0, 0, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height), ~0U),
        nullptr));
    // Rows of 4 bytes a pixel rest on rgb32Matches, which paint checks first; a shorter reply
    // would be read past its end.
    if (!image || xcb_get_image_data_length(image.get()) < width * height * 4)
        return canvas;
    const auto* data = xcb_get_image_data(image.get());
    for (int y = 0; y < height; ++y)
        std::memcpy(canvas.scanLine(y), data + static_cast<std::ptrdiff_t>(y) * width * 4,
            static_cast<std::size_t>(width) * 4);
    return canvas;
}

// 32 bits per pixel, blue first in memory: QImage's RGB32 as is.
bool rgb32Matches(const Root& root)
{
    const xcb_setup_t* setup = xcb_get_setup(root.c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || root.screen->root_depth < 24)
        return false;
    // Depth 24 does not settle the pixel size: a server may pack it in 24 bits, so the format
    // listed for the root's depth decides.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == root.screen->root_depth)
            return it.data->bits_per_pixel == 32;
    return false;
}

void putImage(const Root& root, xcb_pixmap_t pixmap, const QImage& image)
{
    const xcb_gcontext_t gc = xcb_generate_id(root.c);
    xcb_create_gc(root.c, gc, pixmap, 0, nullptr);
    const std::size_t stride = static_cast<std::size_t>(image.width()) * 4;
    // The server's limit is counted in 4-byte units, and 64 bytes are left for the request's
    // header. With a limit of 65535 units, 262076 bytes remain; a 1920 pixel wide image takes 7680
    // a row, so 34 rows go in each request and 1080 rows take 32 requests.
    const std::size_t maximum = static_cast<std::size_t>(xcb_get_maximum_request_length(root.c)) * 4 - 64;
    const int rowsPerRequest = std::max(1, static_cast<int>(maximum / stride));
    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, image.height() - y);
        xcb_put_image(root.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
            static_cast<std::uint16_t>(image.width()), static_cast<std::uint16_t>(rows), 0,
            static_cast<std::int16_t>(y), 0, root.screen->root_depth,
            static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)), image.constScanLine(y));
    }
    xcb_free_gc(root.c, gc);
}

// The pixmap a program left behind for the root (ESETROOT_PMAP_ID naming the shown one) goes with it.
void freeLeftPixmap(const Root& root)
{
    const std::optional<xcb_pixmap_t> shown = root.pixmapProperty("_XROOTPMAP_ID");
    const std::optional<xcb_pixmap_t> left = root.pixmapProperty("ESETROOT_PMAP_ID");
    // Killing the client that made a pixmap is how X frees one kept after its program
    // disconnected. Without equal ids nothing is killed. Run after the new ids are set, this would
    // kill the connection that just painted.
    if (shown && left && *shown == *left)
        xcb_kill_client(root.c, *left);
}

void setRootProperty(
    const Root& root, const char* name, xcb_atom_t type, int format, std::uint32_t length, const void* data)
{
    xcb_change_property(root.c, XCB_PROP_MODE_REPLACE, root.screen->root, root.atom(name), type,
        static_cast<std::uint8_t>(format), length, data);
}

// Where each screen lies now; a record made for another layout is drawn again.
QString layoutOf(const std::vector<ScreenInfo>& screens)
{
    // A screen with key K at 0,0 of 1920 by 1080 pixels gives K=0,0,1920x1080. The same screens in
    // another order count as another layout.
    QStringList parts;
    for (const ScreenInfo& screen : screens) {
        const QRect at = pixelRect(screen);
        parts << QStringLiteral("%1=%2,%3,%4x%5")
                     .arg(QString::fromStdString(screen.key))
                     .arg(at.x())
                     .arg(at.y())
                     .arg(at.width())
                     .arg(at.height());
    }
    return parts.join(QLatin1Char(';'));
}

// A new pixmap of the root's size: what the root showed, each attached screen's picture over its place.
// Pictures of screens not attached stay in the record for when they come back.
bool paint(const QString& displayName, const std::vector<ScreenInfo>& screens,
    const std::map<std::string, std::string>& pictures)
{
    const Root root(displayName);
    if (!root.ok() || !rgb32Matches(root))
        return false;
    // The old picture is copied into memory first, since freeLeftPixmap below may free the pixmap
    // it lives in.
    QImage canvas = shownPicture(root);
    // A picture of another screen that no longer loads leaves that screen as it was.
    drawScreens(canvas, QPoint(0, 0), screens, pictures);

    // A connection of its own whose pixmap outlives it.
    const Root owner(displayName);
    if (!owner.ok())
        return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(owner.c);
    xcb_create_pixmap(owner.c, owner.screen->root_depth, pixmap, owner.screen->root,
        static_cast<std::uint16_t>(canvas.width()), static_cast<std::uint16_t>(canvas.height()));
    putImage(owner, pixmap, canvas);
    freeLeftPixmap(owner);
    // Both names carry the same id, which later lets freeLeftPixmap recognise the pixmap as one to
    // free.
    setRootProperty(owner, "_XROOTPMAP_ID", XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    setRootProperty(owner, "ESETROOT_PMAP_ID", XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    QJsonObject named;
    for (const auto& [key, file] : pictures)
        named.insert(QString::fromStdString(key), QString::fromStdString(file));
    const QByteArray json = QJsonDocument(
        QJsonObject { { QStringLiteral("pixmap"), static_cast<qint64>(pixmap) },
            { QStringLiteral("layout"), layoutOf(screens) },
            { QStringLiteral("screens"),
                named } }).toJson(QJsonDocument::Compact);
    setRootProperty(owner, RootPixmapPicture::recordProperty, owner.atom("UTF8_STRING"), 8,
        static_cast<std::uint32_t>(json.size()), json.constData());
    // A new background is not drawn by itself; clearing the whole root, which sizes of 0 mean,
    // makes it visible.
    xcb_change_window_attributes(owner.c, owner.screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(owner.c, 0, owner.screen->root, 0, 0, 0, 0);
    // By default the server frees a client's pixmaps on disconnect. This mode keeps them after
    // owner closes, until a client kills it by the pixmap's id.
    xcb_set_close_down_mode(owner.c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // A request with a reply forces the queued ones out and waits until the server has handled
    // them; a broken connection gives null.
    const auto sync = owned(xcb_get_input_focus_reply(owner.c, xcb_get_input_focus(owner.c), nullptr));
    return sync != nullptr && xcb_connection_has_error(owner.c) == 0;
}

} // namespace

RootPixmapPicture::RootPixmapPicture(ScreenSource& screens, QString displayName)
    : screens_(screens)
    , displayName_(std::move(displayName))
{
    watch_ = screens_.watch([this] { followLayout(); });
}

RootPixmapPicture::~RootPixmapPicture()
{
    screens_.unwatch(watch_);
}

void RootPixmapPicture::followLayout()
{
    std::optional<Record> record;
    {
        const Root root(displayName_);
        if (!root.ok())
            return;
        record = currentRecord(root);
    }
    const std::vector<ScreenInfo> screens = screens_.screens();
    // Without a valid record the root is left alone. With one, a notice that moved nothing, such
    // as a new refresh rate, ends here, while a second screen plugged in changes the layout string
    // and repaints.
    if (record && record->layout != layoutOf(screens))
        paint(displayName_, screens, record->screens);
}

// The path comes from the record on the root, so a picture set by an earlier run is found and one
// replaced by another program is not.
std::optional<std::string> RootPixmapPicture::picture(const std::string& screenKey)
{
    const Root root(displayName_);
    if (!root.ok())
        return std::nullopt;
    const std::optional<Record> record = currentRecord(root);
    if (!record)
        return std::nullopt;
    const auto found = record->screens.find(screenKey);
    if (found == record->screens.end())
        return std::nullopt;
    return found->second;
}

bool RootPixmapPicture::setPicture(
    const std::string& screenKey, const std::string& path, const DesktopPictureOptions&)
{
    std::optional<Record> record;
    {
        const Root root(displayName_);
        if (!root.ok())
            return false;
        record = currentRecord(root);
    }
    const std::vector<ScreenInfo> screens = screens_.screens();
    const bool attached = std::any_of(
        screens.begin(), screens.end(), [&](const ScreenInfo& screen) { return screen.key == screenKey; });
    // Checked before anything is drawn, because paint records each path it is given, whether it
    // loads or not.
    if (!attached || !QImageReader(QString::fromStdString(path)).canRead())
        return false;
    std::map<std::string, std::string> pictures
        = record ? record->screens : std::map<std::string, std::string> {};
    // Entries of other screens are kept and an earlier one for this key is replaced; with no valid
    // record the map starts empty.
    pictures[screenKey] = path;
    return paint(displayName_, screens, pictures);
}

bool RootPixmapPicture::removePictures()
{
    const Root root(displayName_);
    // With no valid record nothing is touched, so another program's background stays.
    if (!root.ok() || !currentRecord(root))
        return false;
    // Must come before the properties go, since it reads the pixmap ids from them.
    freeLeftPixmap(root);
    for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID", recordProperty })
        xcb_delete_property(root.c, root.screen->root, root.atom(name));
    // On a root window this value restores the server's default background.
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(root.c, root.screen->root, XCB_CW_BACK_PIXMAP, &none);
    xcb_clear_area(root.c, 0, root.screen->root, 0, 0, 0, 0);
    const auto sync = owned(xcb_get_input_focus_reply(root.c, xcb_get_input_focus(root.c), nullptr));
    return sync != nullptr;
}

} // namespace kelvara::platform
