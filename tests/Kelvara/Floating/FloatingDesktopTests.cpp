// The floating panels on a real X desktop (Xvfb, openbox, xcompmgr): the tree panel opens beside a
// clicked tree above the snow overlay without taking the focus from the window the user works in, takes
// a click on its first try, and goes on a click elsewhere; the note card is photographed too.
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Platform/X11/X11ClickMonitor.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"
#include "tests/Platform/DesktopSession.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kelvara::app::testing {
namespace {

std::unique_ptr<kelvara::testing::DesktopSession> session;
std::string whyNoDesktop;

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

std::string output(const std::string& command)
{
    std::string text;
    session->run(command, &text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::uint32_t activeWindow()
{
    return static_cast<std::uint32_t>(std::strtoul(output("xdotool getactivewindow").c_str(), nullptr, 10));
}

// The root's child that holds the window (its frame, for a managed one), and its place in the stacking
// order, bottom first; -1 when unknown.
int stackPlace(std::uintptr_t window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    auto current = static_cast<xcb_window_t>(window);
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (tree == nullptr)
            return -1;
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root)
            break;
        current = parent;
    }
    xcb_query_tree_reply_t* top = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (top == nullptr)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(top);
    int place = -1;
    for (int i = 0; i < xcb_query_tree_children_length(top); ++i)
        if (children[i] == current)
            place = i;
    std::free(top);
    return place;
}

// Stands in for the snow overlay: a full-screen, click-through, always-on-top tint with the overlay's own
// window states, in the overlay's tier.
class OverlayStandIn final : public QWidget {
public:
    OverlayStandIn()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(0, 0, 1440, 900);
        platform::prepareOverlayWindow(winId(), platform::OverlayLayer::above);
        show();
        platform::setOverlayInputShape(winId(), false);
        platform::processWindowStack().enroll(
            winId(), platform::StackTier::overlay, platform::StackKind::managed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 40, 90, 60));
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 300; ++i)
            painter.drawEllipse(QPointF((i * 97) % 1440, (i * 53) % 900), 2.5, 2.5);
    }
};

QString screenshotPath(const char* name)
{
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

TEST(FloatingDesktopTest, TreePanelOpensAboveTheOverlayWithoutTakingTheFocus)
{
    if (!session && whyNoDesktop == kelvara::testing::DesktopSession::missingServer)
        GTEST_SKIP() << whyNoDesktop;
    ASSERT_TRUE(session) << whyNoDesktop;

    // The window the user works in, of another program, active.
    session->spawn({ "xterm", "-geometry", "90x26+700+120", "-title", "work" });
    const std::uint32_t work = static_cast<std::uint32_t>(std::strtoul(
        output("xdotool search --sync --onlyvisible --name work | head -1").c_str(), nullptr, 10));
    ASSERT_NE(work, 0u);
    session->run("xdotool windowactivate --sync " + std::to_string(work));
    ASSERT_TRUE(waitFor([work] { return activeWindow() == work; }));

    OverlayStandIn overlayWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlayWindow, 20000));

    // A world with a tree on the ground of a 1440 × 900 screen.
    platform::ScreenInfo screen { "A", "A", true, 1 };
    screen.frame = kelvara::Rect { 0, 0, 1440, 900 };
    screen.visibleFrame = kelvara::Rect { 0, 0, 1440, 900 };
    FakeOverlay overlay { OverlaySpec { screen, std::nullopt, 0, std::make_shared<SnowStore>() } };
    overlay.sync();
    overlay.world().treeState.treeRandom = TreeRandom::seeded(3);
    const TreeAddResult added = addTree(overlay.world());
    ASSERT_EQ(added.kind, TreeAddResult::Kind::added);
    const ChristmasTree& tree = overlay.world().treeState.trees.front();
    const kelvara::Rect box { tree.x - 40, tree.y - tree.height, 80, tree.height };

    platform::FakeScreenSource screens;
    screens.list = { screen };
    platform::FakeScheduler scheduler;
    platform::X11ClickMonitor treeClicks { 1, {}, platform::PressButtons::leftAndRight };
    DesktopPanels panels { screens, scheduler, { nullptr, &treeClicks }, nullptr };
    panels.showTreePanel(added.id, box, overlay);
    TreePanelWindow* panel = panels.treePanel().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 20000));

    // Beside the tree, above the overlay and the working window, which keeps the focus.
    EXPECT_EQ(panel->geometry().left(), int(box.maxX()) + 10);
    ASSERT_TRUE(waitFor([&] { return stackPlace(panel->winId()) > stackPlace(overlayWindow.winId()); }))
        << "panel " << stackPlace(panel->winId()) << " overlay " << stackPlace(overlayWindow.winId());
    EXPECT_GT(stackPlace(panel->winId()), stackPlace(work));
    EXPECT_EQ(activeWindow(), work);

    // Drawn over the overlay's tint: the panel's light face where it stands.
    QImage shot;
    const QPoint inPanel = panel->geometry().center();
    ASSERT_TRUE(waitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return QColor(shot.pixel(inPanel)).lightness() > 150;
    }));
    ASSERT_TRUE(shot.save(screenshotPath("tree-panel.png")));

    // A click on a chip works on the first try and leaves the focus where it was.
    QAbstractButton* tinsel = nullptr;
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Tinsel"))
            tinsel = button;
    ASSERT_NE(tinsel, nullptr);
    const QPoint chip = tinsel->mapToGlobal(tinsel->rect().center());
    session->run(
        "xdotool mousemove --sync " + std::to_string(chip.x()) + " " + std::to_string(chip.y()) + " click 1");
    EXPECT_TRUE(waitFor([&] { return tree.ornaments.contains(ChristmasTree::Ornaments::tinsel); }));
    EXPECT_TRUE(panels.treePanel().panel() != nullptr);
    EXPECT_EQ(activeWindow(), work);

    // A click in the working window closes the panel.
    session->run("xdotool mousemove --sync 1000 300 click 1");
    EXPECT_TRUE(waitFor([&] { return panels.treePanel().panel() == nullptr; }));
}

TEST(FloatingDesktopTest, NoteCardPhotographed)
{
    if (!session && whyNoDesktop == kelvara::testing::DesktopSession::missingServer)
        GTEST_SKIP() << whyNoDesktop;
    ASSERT_TRUE(session) << whyNoDesktop;
    OverlayStandIn overlayWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlayWindow, 20000));
    platform::FakeScheduler scheduler;
    QuoteCardController card { scheduler, nullptr, nullptr };
    const PanelScreen screen { kelvara::Rect { 0, 0, 1440, 900 }, DesktopFlip { 900 } };
    card.show("The reindeer asked me to tell you: your snow is the fluffiest on the whole route tonight, and "
              "Dasher wants to roll in it.",
        { 720, 300 }, screen, nullptr, 30, nullptr);
    ASSERT_TRUE(card.isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.panel(), 20000));
    // In the card's side margin, clear of the writing.
    const QPoint inCard = card.panel()->geometry().topLeft() + QPoint(20, card.panel()->height() / 2);
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return card.panel()->windowOpacity() > 0.99 && QColor(shot.pixel(inCard)).lightness() > 150;
    }));
    ASSERT_TRUE(shot.save(screenshotPath("quote-card.png")));
}

} // namespace
} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    using kelvara::app::testing::session;
    using kelvara::app::testing::whyNoDesktop;
    session = kelvara::testing::DesktopSession::start(whyNoDesktop, 1440, 900);
    if (session)
        setenv("DISPLAY", session->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", session ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    const int result = RUN_ALL_TESTS();
    session.reset();
    return result;
}
