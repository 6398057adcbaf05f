/*
 * Reads and sets Xfce's desktop picture through the xfconf service on D-Bus, one property at a
 * time. Reading and writing both have base turn a screen key into a property path for that monitor
 * and workspace, then append the property wanted; an unknown screen ends the work there. Failed
 * calls come back as an empty optional or false, without the D-Bus error. The separate
 * currentWorkspace asks the X server over a connection of its own, and answers 0 when it cannot
 * tell.
 */
#include "Platform/X11/XfconfPicture.hpp"

#include "Platform/DesktopPictureKind.hpp"

#include <QDBusMessage>
#include <QDBusVariant>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvara::platform {

namespace {

// Applies to each blocking call: picture can make three in a row, two of them in base, so it may
// wait about 15 seconds.
constexpr int callTimeoutMs = 5000;

QDBusMessage xfconfCall(const char* member)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
        QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"), QString::fromLatin1(member));
}

} // namespace

XfconfPicture::XfconfPicture(const QDBusConnection& bus, ScreenSource& screens,
    std::function<int()> workspace, ProcessLauncher* launcher)
    : bus_(bus)
    , screens_(screens)
    , workspace_(std::move(workspace))
    , launcher_(launcher)
{
}

std::optional<QVariant> XfconfPicture::get(const QString& property)
{
    QDBusMessage call = xfconfCall("GetProperty");
    call << QString::fromLatin1(channel) << property;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool XfconfPicture::set(const QString& property, const QVariant& value)
{
    QDBusMessage call = xfconfCall("SetProperty");
    // Wrapped in QDBusVariant so that it travels as a variant; a plain QVariant would be sent as
    // the int or string inside it.
    call << QString::fromLatin1(channel) << property << QVariant::fromValue(QDBusVariant(value));
    return bus_.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// For connector HDMI-1 and workspace 2 this gives /backdrop/screen0/monitorHDMI-1/workspace2/,
// ready for a property name to be appended. It is worked out anew on each call, so a change of
// workspace is followed.
std::optional<QString> XfconfPicture::base(const std::string& screenKey)
{
    for (const ScreenInfo& screen : screens_.screens()) {
        if (screen.key != screenKey)
            continue;
        if (screen.connector.empty())
            return std::nullopt;
        int workspace = workspace_ ? workspace_() : 0;
        // One picture for every workspace: xfdesktop then reads that workspace's.
        if (const std::optional<QVariant> single = get(QStringLiteral("/backdrop/single-workspace-mode"));
            single && single->toBool())
            workspace = get(QStringLiteral("/backdrop/single-workspace-number")).value_or(0).toInt();
        return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/")
            .arg(QString::fromStdString(screen.connector))
            .arg(workspace);
    }
    return std::nullopt;
}

std::optional<std::string> XfconfPicture::picture(const std::string& screenKey)
{
    const std::optional<QString> at = base(screenKey);
    if (!at)
        return std::nullopt;
    const std::optional<QVariant> image = get(*at + QStringLiteral("last-image"));
    if (!image || image->toString().isEmpty())
        return std::nullopt;
    return image->toString().toStdString();
}

std::optional<DesktopPictureOptions> XfconfPicture::options(const std::string& screenKey)
{
    const std::optional<QString> at = base(screenKey);
    if (!at)
        return std::nullopt;
    const std::optional<QVariant> style = get(*at + QStringLiteral("image-style"));
    bool isNumber = false;
    // A missing property and a non-numeric one both leave isNumber false, so neither is mistaken
    // for style 0.
    const int imageStyle = style ? style->toInt(&isNumber) : 0;
    if (!isNumber)
        return std::nullopt;
    return numberedOptions("image-style", imageStyle, zoomed);
}

bool XfconfPicture::setPicture(
    const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options)
{
    const std::optional<QString> at = base(screenKey);
    if (!at)
        return false;
    // The two writes below are not undone as a pair: a failed style write leaves the image alone,
    // but a failed image write leaves the new style in place.
    const int imageStyle = numberedSetting(options, "image-style", 6).value_or(zoomed);
    // The style first: xfdesktop redraws on the image's change.
    return set(*at + QStringLiteral("image-style"), imageStyle)
        && set(*at + QStringLiteral("last-image"), QString::fromStdString(path));
}

bool XfconfPicture::openSettings()
{
    return openWallpaperSettings(DesktopPictureKind::xfce, launcher_);
}

int currentWorkspace(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    // Sets screenNumber from the display name, so :0.1 gives 1. The result is never null, and even
    // a failed connection must be disconnected, hence the closer ahead of the error check.
    xcb_connection_t* c = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), &screenNumber);
    const auto closer = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>(c, &xcb_disconnect);
    if (xcb_connection_has_error(c) != 0)
        return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return 0;
    const char atomName[] = "_NET_CURRENT_DESKTOP";
    // The 1 asks for the atom only if it already exists, so the lookup does not create it.
    const auto atom = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof atomName - 1, atomName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return 0;
    const auto reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, it.data->root, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // One 32-bit unit was requested, so a usable answer is exactly 4 bytes; an unset property has
    // format 0 and stops here.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    // Bounded before the cast, as 0xFFFFFFFF would otherwise become -1.
    return value < 1024 ? static_cast<int>(value) : 0;
}

} // namespace kelvara::platform
