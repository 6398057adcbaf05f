// The tip bubble on a real X desktop with a window manager and a compositor: photographed for a person
// to look at, checked to land its arrow on the point, and to let clicks through to the window below.

#include "Kelvara/Tips/TipBubble.hpp"
#include "Kelvara/Tips/TipBubbleView.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kelvara::app {
namespace {

std::unique_ptr<testing::DesktopSession> session;
std::string whyNoDesktop;

// Another program's window below the bubble (xev, dark), which prints the presses it gets: a bubble keeps
// off the program's own windows, so the window it points into is someone else's.
class OtherWindow {
public:
    OtherWindow()
    {
        xev_.start(QStringLiteral("stdbuf"),
            { QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-rv"),
                QStringLiteral("-geometry"), QStringLiteral("600x400+100+150"), QStringLiteral("-name"),
                QStringLiteral("Below") });
    }
    ~OtherWindow()
    {
        xev_.kill();
        xev_.waitForFinished(5000);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    bool exposed() { return said("Expose event") > 0; }
    int presses() { return said("ButtonPress event"); }

private:
    qsizetype said(const char* what)
    {
        output_ += xev_.readAllStandardOutput();
        return output_.count(what);
    }
    QProcess xev_;
    QByteArray output_;
};

TEST(TipBubbleDesktopTest, BubblePointsAtTheSpotAndLetsClicksThrough)
{
    if (!session && whyNoDesktop == testing::DesktopSession::missingServer)
        GTEST_SKIP() << whyNoDesktop;
    ASSERT_TRUE(session) << whyNoDesktop;
    OtherWindow below;
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.exposed(); }, 10000)) << "xev showed no window";

    TipBubble bubble;
    TipContent content;
    content.title = "Make a snowball";
    content.message = "Press on the snow and roll it along to make it bigger. Flick to throw it!";
    content.character = "snowman";
    const Vec2 spot { 400, 420 };
    bubble.show(content, TipGeometry::Pointing::down, spot, 60);
    ASSERT_TRUE(bubble.isShowing());
    TipBubbleView* window = bubble.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    // Faded in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowOpacity() >= 1.0; }, 10000));

    // The arrow's tip, 14 above the window's bottom edge, is on the spot.
    const QRect frame = window->geometry();
    EXPECT_EQ(frame.bottom() + 1 - 14, int(spot.y));
    EXPECT_EQ(frame.left() + frame.width() / 2, int(spot.x));

    QImage shot;
    // Inside the body's top padding, clear of the text.
    const QPoint inBubble(frame.left() + frame.width() / 2, frame.top() + 18);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QColor there(shot.pixel(inBubble));
            return there.lightness() > 180; // the light body over the dark window
        },
        10000));
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/tip-bubble.png")));

    // A real click on the bubble reaches the window below it.
    const std::string click = "xdotool mousemove " + std::to_string(inBubble.x()) + " "
        + std::to_string(inBubble.y()) + " click 1";
    ASSERT_EQ(session->run(click), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses() > 0; }, 10000));

    bubble.hide(true);
    EXPECT_FALSE(bubble.isShowing());
    QPointer<TipBubbleView> fading(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fading.isNull(); }, 10000));
}

TEST(TipBubbleDesktopTest, BubbleHidesAfterItsSecondsAndOnANewTip)
{
    if (!session && whyNoDesktop == testing::DesktopSession::missingServer)
        GTEST_SKIP() << whyNoDesktop;
    ASSERT_TRUE(session) << whyNoDesktop;
    TipBubble bubble;
    TipContent content;
    content.title = "Here I am!";
    content.message = "Click me any time.";
    content.face = true;
    bubble.show(content, TipGeometry::Pointing::up, { 700, 30 }, 60);
    QPointer<TipBubbleView> first(bubble.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->windowOpacity() >= 1.0; }, 10000));
    // The face tip, photographed for a person to look at.
    ASSERT_TRUE(first->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/tip-bubble-face.png")));
    bubble.show(content, TipGeometry::Pointing::none, { 700, 30 }, 0.2);
    // The first goes at once, without a fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    EXPECT_TRUE(bubble.isShowing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bubble.isShowing(); }, 10000));
}

} // namespace
} // namespace kelvara::app

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelvara::app::session = kelvara::testing::DesktopSession::start(kelvara::app::whyNoDesktop, 1024, 768);
    if (kelvara::app::session)
        setenv("DISPLAY", kelvara::app::session->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", kelvara::app::session ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    const int result = RUN_ALL_TESTS();
    return result;
}
