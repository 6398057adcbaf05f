// The root window's pixmap on an Xvfb of the test's own (1280×800): its size, its pixels read back, the
// properties other programs read, and what happens when another program sets a pixmap.
#include "tests/Platform/X11/PictureFixture.hpp"
#include "tests/Platform/X11/PrivateDesktop.hpp"

#include "Platform/X11/RootPixmapPicture.hpp"

#include <QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvara::testing {

namespace {

// Replies from xcb are allocated with malloc and belong to the caller. A null reply is fine:
// unique_ptr does not call its deleter for null.
template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return { reply, &std::free };
}

// A connection of the test's own to the display.
class XConnection {
public:
    explicit XConnection(const QString& display)
        : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        // The root of the first screen. The setup data belongs to the connection and is not freed
        // here.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XConnection() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 asks the server to create the atom when it does not exist yet, so a name nobody
        // has used still gives a valid atom.
        return owned(
            xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr))
            ->atom;
    }
    std::optional<xcb_pixmap_t> pixmap(const char* property) const
    {
        // The length of 1 counts units of 32 bits, which is one pixmap id.
        const auto reply = owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, atom(property), XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // This length is in bytes: 4 is one id. A property that is not set still gives a reply,
        // with a length of 0, and so counts as none.
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
    }
    // Width and height of a drawable; none when it does not exist.
    std::optional<QSize> size(xcb_drawable_t drawable) const
    {
        // The server answers an unknown drawable with an error and no reply. The tests use this to
        // see that a pixmap was freed.
        const auto reply = owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, drawable), nullptr));
        if (!reply)
            return std::nullopt;
        return QSize(reply->width, reply->height);
    }
    QImage image(xcb_drawable_t drawable, QSize size) const
    {
        // ~0U asks for all planes. The drawable has to be at least as large as size, or the server
        // refuses and the image is null.
        const auto reply = owned(xcb_get_image_reply(c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), ~0U),
            nullptr));
        if (!reply)
            return {};
        QImage out(size, QImage::Format_RGB32);
        // A straight copy works because a pixel of depth 24 takes four bytes here, as in
        // Format_RGB32: 1280 × 800 × 4 is 4096000 bytes.
        std::memcpy(out.bits(), xcb_get_image_data(reply.get()), static_cast<std::size_t>(out.sizeInBytes()));
        return out;
    }
    // Another program's pixmap of one colour, announced as the root's picture.
    xcb_pixmap_t setForeignPixmap(std::uint32_t colour)
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, pixmap, root_, 16, 16);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, pixmap, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all { 0, 0, 16, 16 };
        xcb_poly_fill_rectangle(c_, pixmap, gc, 1, &all);
        xcb_change_property(
            c_, XCB_PROP_MODE_REPLACE, root_, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        // A round trip: xcb buffers requests, and this reply comes only after the server has
        // handled those before it. Without it the code under test, on another connection, might
        // look before the pixmap is there.
        owned(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return pixmap;
    }
    xcb_window_t root() const { return root_; }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

// Starts an X server for each test in place of the shared one, so that no root property or pixmap
// carries over from one test to the next.
class RootPixmapTest : public PictureFixture {
protected:
    // A failure or skip in here keeps GoogleTest from running the test body, so the body can rely
    // on x being set.
    void SetUp() override
    {
        if (desktop.startDisplay().isEmpty()) {
            if (PrivateDesktop::installed("Xvfb"))
                FAIL() << "Xvfb is installed but did not start";
            GTEST_SKIP() << "Xvfb is not installed; install the xvfb package to run this test";
        }
        x = std::make_unique<XConnection>(desktop.display());
    }

    // Reads the property anew on each call, since the pixmap id changes when a picture is set.
    // Gives a null image when no pixmap is announced.
    QImage shown() const
    {
        const std::optional<xcb_pixmap_t> pixmap = x->pixmap("_XROOTPMAP_ID");
        return pixmap ? x->image(*pixmap, x->size(*pixmap).value_or(QSize())) : QImage();
    }

    // Declared before x, so it is destroyed after it: the connection closes while the server still
    // runs.
    PrivateDesktop desktop;
    std::unique_ptr<XConnection> x;
};

TEST_F(RootPixmapTest, EachScreenShowsItsPictureInOnePixmapOfTheRootsSize)
{
    platform::RootPixmapPicture root(screens, desktop.display());
    const std::string red = picture(QStringLiteral("red.png"), Qt::red);
    // Tall and narrow, unlike the screen, so the corner checks below show that a picture of
    // another shape still fills its whole screen.
    const std::string blue = picture(QStringLiteral("blue.png"), Qt::blue, 10, 40);
    EXPECT_FALSE(root.readsOwnPicture());
    EXPECT_EQ(root.picture("A"), std::nullopt);

    ASSERT_TRUE(root.setPicture("A", red, {}));
    const std::optional<xcb_pixmap_t> first = x->pixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(first.has_value());
    // Both properties have to name the same pixmap, as other programs may read either.
    EXPECT_EQ(x->pixmap("ESETROOT_PMAP_ID"), first);
    EXPECT_EQ(x->size(*first), QSize(1280, 800));
    EXPECT_EQ(shown().pixel(100, 700), QColor(Qt::red).rgb());
    // x = 1000 lies on screen B, which has no picture yet and is black.
    EXPECT_EQ(shown().pixel(1000, 100), QColor(Qt::black).rgb());
    EXPECT_EQ(root.picture("A"), red);
    EXPECT_EQ(root.picture("B"), std::nullopt);

    // The second screen joins; the first keeps its picture, the old pixmap is freed.
    ASSERT_TRUE(root.setPicture("B", blue, {}));
    const std::optional<xcb_pixmap_t> second = x->pixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    // No size means that the server no longer knows the old pixmap.
    EXPECT_EQ(x->size(*first), std::nullopt);
    const QImage both = shown();
    EXPECT_EQ(both.pixel(100, 700), QColor(Qt::red).rgb());
    // With the next check this covers opposite corners of B: top right, and bottom left at x =
    // 640, its first column.
    EXPECT_EQ(both.pixel(1279, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(both.pixel(640, 799), QColor(Qt::blue).rgb());
    // What the root window itself shows.
    EXPECT_EQ(x->image(x->root(), QSize(1280, 800)).pixel(1000, 400), QColor(Qt::blue).rgb());
    // Another run reads the same from the root.
    platform::RootPixmapPicture again(screens, desktop.display());
    EXPECT_EQ(again.picture("B"), blue);

    // Saves a screenshot only when the variable names a folder; the result of the test does not
    // depend on it.
    if (const QByteArray shots = qgetenv("KELVARA_SCREENSHOTS"); !shots.isEmpty())
        x->image(x->root(), QSize(1280, 800))
            .save(QString::fromLocal8Bit(shots) + QStringLiteral("/root-two-screens.png"));
}

TEST_F(RootPixmapTest, AnotherProgramsPixmapIsKeptOnOtherScreensAndVoidsOurRecord)
{
    platform::RootPixmapPicture root(screens, desktop.display());
    // Set before our first picture, so that there is something foreign on the root to keep.
    x->setForeignPixmap(0x00ff00);
    ASSERT_TRUE(root.setPicture("B", picture(QStringLiteral("blue.png"), Qt::blue), {}));
    EXPECT_EQ(shown().pixel(5, 5), QColor(Qt::green).rgb()); // drawn over what the root showed
    EXPECT_EQ(shown().pixel(700, 5), QColor(Qt::blue).rgb());

    // Replaces the property after our picture was set, so the root no longer shows our pixmap and
    // the record for B must not be believed.
    x->setForeignPixmap(0xffff00);
    EXPECT_EQ(root.picture("B"), std::nullopt);
    EXPECT_FALSE(root.removePictures()); // not ours to take off
    // The refused removal has to leave the other program's property in place.
    EXPECT_TRUE(x->pixmap("_XROOTPMAP_ID").has_value());
}

TEST_F(RootPixmapTest, RemovingTakesOurPixmapOffAndAMissingPictureSetsNothing)
{
    platform::RootPixmapPicture root(screens, desktop.display());
    EXPECT_FALSE(root.setPicture("A", folder.filePath(QStringLiteral("missing.png")).toStdString(), {}));
    // The picture is fine, but no screen has the key "gone"; only A and B exist.
    EXPECT_FALSE(root.setPicture("gone", picture(QStringLiteral("red.png"), Qt::red), {}));
    EXPECT_FALSE(x->pixmap("_XROOTPMAP_ID").has_value());

    ASSERT_TRUE(root.setPicture("A", picture(QStringLiteral("red.png"), Qt::red), {}));
    // Kept from before the removal: once the property is gone, the id could not be looked up to
    // check that the pixmap was freed.
    const std::optional<xcb_pixmap_t> ours = x->pixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(root.removePictures());
    EXPECT_FALSE(x->pixmap("_XROOTPMAP_ID").has_value());
    EXPECT_FALSE(x->pixmap("ESETROOT_PMAP_ID").has_value());
    EXPECT_EQ(x->size(*ours), std::nullopt);
    EXPECT_EQ(root.picture("A"), std::nullopt);
}

} // namespace

} // namespace kelvara::testing
