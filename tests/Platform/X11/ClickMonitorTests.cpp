/*
 * Drives the X11 click monitor with clicks that xdotool makes on the test display, and checks
 * which of them reach the handler and at what position. The handler from record() appends to a
 * list in the fixture, and settlesAt() runs the Qt event loop until that list has the expected
 * length. Tests start the monitor, wait a moment, click, and settle before they read the list,
 * since indexing it earlier could go past its end. The last test needs neither a display nor the
 * fixture.
 */
#include "tests/Platform/X11/PrivateDesktop.hpp"

#include "Platform/X11/X11ClickMonitor.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::platform {

namespace {

class X11ClickMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KELVARA_NEED_DISPLAY();
        // A skip raised in SetUp keeps the test body from running, so click() can count on finding
        // xdotool.
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed; it clicks for this test";
    }

    // Blocks until xdotool has exited. A failed assertion here returns from this helper only; the
    // calling test goes on.
    static void click(int x, int y, int button = 1)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                      { QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                          QStringLiteral("click"), QString::number(button) }),
            0);
    }

    std::function<void(GlobalClick)> record()
    {
        return [this](GlobalClick heard) { clicks.push_back(heard); };
    }

    // Waits for `count` clicks, then a little longer so that one too many would show.
    bool settlesAt(std::size_t count)
    {
        // A count of 0 is met at once, so settlesAt(0) rests on the 200 ms wait that follows: a
        // click heard in that time makes the sizes differ.
        const bool arrived = QTest::qWaitFor([this, count] { return clicks.size() >= count; }, 20000);
        QTest::qWait(200);
        return arrived && clicks.size() == count;
    }

    // Not cleared when a monitor is restarted, so settlesAt() takes running totals: a repeated
    // settlesAt(1) proves that the click in between added nothing.
    std::vector<GlobalClick> clicks;
};

} // namespace

TEST_F(X11ClickMonitorTest, HearsLeftClicksOnTheDesktopOnlyWhileStarted)
{
    X11ClickMonitor monitor;
    EXPECT_FALSE(monitor.isRunning());
    click(40, 50); // not started: nobody listens
    ASSERT_TRUE(monitor.start(record()));
    EXPECT_TRUE(monitor.isRunning());
    QTest::qWait(100);

    click(100, 120);
    ASSERT_TRUE(settlesAt(1));
    EXPECT_EQ(clicks[0], (GlobalClick { 100, 120 }));

    click(200, 220, 3); // the right button launches nothing
    EXPECT_TRUE(settlesAt(1));

    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    click(300, 320);
    EXPECT_TRUE(settlesAt(1));

    ASSERT_TRUE(monitor.start(record()));
    QTest::qWait(100);
    click(400, 420);
    ASSERT_TRUE(settlesAt(2));
    EXPECT_EQ(clicks[1], (GlobalClick { 400, 420 }));
}

TEST_F(X11ClickMonitorTest, ClicksOnOurOwnWindowsAreNotTold)
{
    QWindow own;
    own.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // Spans x 500 to 699 and y 300 to 449, so 600, 370 falls inside and 60, 70 outside.
    own.setGeometry(500, 300, 200, 150);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));

    X11ClickMonitor monitor;
    ASSERT_TRUE(monitor.start(record()));
    QTest::qWait(100);
    click(600, 370); // on our window
    EXPECT_TRUE(settlesAt(0));
    click(60, 70); // on the bare desktop
    ASSERT_TRUE(settlesAt(1)) << clicks.size() << " clicks";
    EXPECT_EQ(clicks[0], (GlobalClick { 60, 70 }));
}

TEST_F(X11ClickMonitorTest, APanelsMonitorHearsTheRightButtonToo)
{
    X11ClickMonitor monitor(1, {}, PressButtons::leftAndRight);
    ASSERT_TRUE(monitor.start(record()));
    QTest::qWait(100);
    click(200, 220, 3);
    ASSERT_TRUE(settlesAt(1));
    EXPECT_EQ(clicks[0], (GlobalClick { 200, 220 }));
    click(210, 230, 2); // the middle button still closes nothing
    click(220, 240, 1);
    ASSERT_TRUE(settlesAt(2));
    EXPECT_EQ(clicks[1], (GlobalClick { 220, 240 }));
}

TEST_F(X11ClickMonitorTest, PositionsAreInPoints)
{
    // At a scale of 2 both coordinates are halved: a click at 300, 500 is heard at 150, 250.
    X11ClickMonitor monitor(2);
    ASSERT_TRUE(monitor.start(record()));
    QTest::qWait(100);
    click(300, 500);
    ASSERT_TRUE(settlesAt(1));
    EXPECT_EQ(clicks[0], (GlobalClick { 150, 250 }));
}

TEST_F(X11ClickMonitorTest, AHandlerMayStopTheMonitor)
{
    X11ClickMonitor monitor;
    ASSERT_TRUE(monitor.start([this, &monitor](GlobalClick heard) {
        clicks.push_back(heard);
        // Stops the monitor while its own callback is still running; the later click must leave
        // the total at 1.
        monitor.stop();
    }));
    QTest::qWait(100);
    click(110, 130);
    ASSERT_TRUE(settlesAt(1));
    EXPECT_FALSE(monitor.isRunning());
    click(120, 140);
    EXPECT_TRUE(settlesAt(1));
}

TEST(X11ClickMonitor, WithoutADisplayItCannotStart)
{
    X11ClickMonitor monitor(1, QStringLiteral(":9999"));
    EXPECT_FALSE(monitor.start([](GlobalClick) {}));
    EXPECT_FALSE(monitor.isRunning());
}

} // namespace kelvara::platform
