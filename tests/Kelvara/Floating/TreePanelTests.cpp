// The tree panel on a real world: it opens beside a clicked tree with the tree's values, its edits reach
// the world, and it closes when the tree can no longer be edited or on a press outside it.
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Floating/HeightSlider.hpp"
#include "Kelvara/Floating/TreePanelView.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Platform/Fakes/FakeClickMonitor.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

using Ornaments = ChristmasTree::Ornaments;

// Runs the panel against a real world with one tree in it, while screens, scheduler and pointer
// presses are fakes. Tests open the panel through open(), press its controls by accessible name
// and read the outcome from the tree itself.
class TreePanelTest : public ::testing::Test {
protected:
    TreePanelTest()
    {
        screens.list = { screen };
        overlay.sync();
        world().isSnowing = false;
        // The fixed seed makes whatever the tree code draws at random the same on each run, and
        // snowfall is off so that no new snow disturbs the world.
        world().treeState.treeRandom = TreeRandom::seeded(5);
        const TreeAddResult added = addTree(world());
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed add is
        // recorded here and the test body still runs.
        EXPECT_EQ(added.kind, TreeAddResult::Kind::added);
        treeID = added.id;
    }
    ~TreePanelTest() override
    {
        panels.treePanel().hide();
        // Qt carries out deleteLater() from a running event loop, and these tests run none.
        // Sending the deferred deletes here lets closed panels go while the members are still
        // alive, since this body runs before they are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Simulation& world() { return overlay.world(); }
    // Looked up by id on each call, so no reference is kept across a change to the tree list. Once
    // the tree has been removed value() throws; check treeIndex() first.
    ChristmasTree& tree() { return world().treeState.trees[treeIndex(world(), treeID).value()]; }
    // The tree's drawn box in global points (y down).
    kelvara::Rect box()
    {
        // The tree stands on t.y and y grows downwards, so the top is t.y minus the height. A tree
        // of 260 at y = 800 would give a box from 540 to 800, 40 to each side of t.x.
        const ChristmasTree& t = tree();
        return { t.x - 40, t.y - t.height, 80, t.height };
    }
    // Goes the same way as a click on the tree would: id, box and overlay are handed to the
    // desktop panels. The result is null when no panel opened.
    TreePanelWindow* open()
    {
        panels.showTreePanel(treeID, box(), overlay);
        return panels.treePanel().panel();
    }
    // Finds a control by the name a screen reader would speak, which ties the tests to that name
    // and not to the layout. The type narrows the search, the first match wins, and a closed panel
    // or an unknown name gives null.
    template <typename Widget> Widget* find(const QString& name)
    {
        TreePanelWindow* panel = panels.treePanel().panel();
        if (panel == nullptr)
            return nullptr;
        for (Widget* widget : panel->findChildren<Widget*>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }
    void click(const QString& name)
    {
        QAbstractButton* button = find<QAbstractButton>(name);
        // In a helper a fatal assertion leaves just the helper: the test is marked as failed but
        // its next lines still run.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    bool closed()
    {
        // Pending events are handled first, so a close that was merely posted counts as well.
        QCoreApplication::processEvents();
        return panels.treePanel().panel() == nullptr;
    }

    platform::ScreenInfo screen = fakeScreen("A", 11, 0);
    // Members are built in the order they are declared: the overlay copies its spec from `screen`,
    // which must therefore stand above it.
    FakeOverlay overlay { OverlaySpec { screen, std::nullopt, 25, std::make_shared<SnowStore>() } };
    platform::FakeScreenSource screens;
    platform::FakeScheduler scheduler;
    platform::FakeClickMonitor clicks;
    // Built on the fakes above and so declared after them. Destruction runs in reverse, which
    // means the panels are gone before the screens, scheduler and click monitor they were given.
    DesktopPanels panels { screens, scheduler, { nullptr, &clicks }, nullptr };
    std::uint32_t treeID = 0;
};

TEST_F(TreePanelTest, OpensBesideTheTreeWithItsValues)
{
    TreePanelWindow* panel = open();
    ASSERT_NE(panel, nullptr);
    const TreePanelModel& model = panels.treePanel().model();
    EXPECT_EQ(model.treeID(), treeID);
    EXPECT_EQ(model.height(), 260);
    EXPECT_EQ(model.topper(), ChristmasTree::Topper::star);
    EXPECT_EQ(model.ornaments(), (Ornaments { Ornaments::baubles, Ornaments::lights }));
    EXPECT_FALSE(model.atDock());
    // Right of the tree, 10 pt away, its top level with the tree's top unless that would take it below
    // the visible frame (whose bottom is at 800).
    EXPECT_EQ(panel->geometry().left(), std::lround(box().maxX() + 10));
    // std::lround returns long and std::min wants two arguments of one type, hence 800L. The 6 is
    // the margin kept above the bottom of the visible frame.
    EXPECT_EQ(panel->geometry().top(), std::min(std::lround(box().minY()), 800L - 6 - panel->height()));
    // Strictly above the tree's top: this tree is low enough that the limit of 794 minus the
    // panel's height decided the position.
    EXPECT_LT(panel->geometry().top(), std::lround(box().minY()));
    EXPECT_EQ(panel->width(), TreePanelView::panelWidth);
    // isVisibleTo() asks whether the section would show along with the panel, so the answer does
    // not depend on the panel itself being on screen.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("On top"))->isVisibleTo(panel)) << "no Dock section";

    // A tree the world does not know opens nothing.
    panels.showTreePanel(treeID + 40, box(), overlay);
    // The panel opened above is gone too: asking for an unknown tree does not leave the previous
    // one standing.
    EXPECT_TRUE(closed());
}

TEST_F(TreePanelTest, EveryChangeReachesTheWorldAndComesBack)
{
    struct Step {
        const char* control;
        std::function<bool(const ChristmasTree&)> holds;
    };
    // The steps build on one another. The tree starts with baubles and lights, so "Lights"
    // switches the lights off and leaves baubles, and "Tinsel" then adds to those. Reordering the
    // steps changes what each must expect.
    const Step steps[] = {
        { "Bonsai", [](const ChristmasTree& t) { return t.height == 90; } },
        { "Large", [](const ChristmasTree& t) { return t.height == 400; } },
        { "None", [](const ChristmasTree& t) { return !t.topper; } },
        { "Heart", [](const ChristmasTree& t) { return t.topper == ChristmasTree::Topper::heart; } },
        { "Lights", [](const ChristmasTree& t) { return t.ornaments == Ornaments::baubles; } },
        { "Tinsel",
            [](const ChristmasTree& t) {
                return t.ornaments == Ornaments { Ornaments::baubles, Ornaments::tinsel };
            } },
        { "Surprise me",
            [](const ChristmasTree& t) { return t.ornaments.contains(Ornaments::lights) && t.topper; } },
    };
    ASSERT_NE(open(), nullptr);
    for (const Step& step : steps) {
        click(QString::fromLatin1(step.control));
        EXPECT_TRUE(step.holds(tree())) << step.control;
        // The model follows the tree, and the chips the model.
        EXPECT_EQ(panels.treePanel().model().height(), tree().height) << step.control;
        EXPECT_EQ(panels.treePanel().model().ornaments(), tree().ornaments) << step.control;
        EXPECT_EQ(panels.treePanel().model().topper(), tree().topper) << step.control;
        // Nothing advances the world's time in this test, so the stamp set by the edit equals the
        // present time exactly.
        EXPECT_EQ(tree().lastTouched, world().time);
    }
    // The height was last set to 400 by "Large"; the chip is still checked after "Surprise me", so
    // that step kept the height within its range.
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("Large"))->isChecked());

    // The slider sends what the pointer says, held at the ends.
    HeightSlider* slider = panels.treePanel().panel()->findChild<HeightSlider*>();
    ASSERT_NE(slider, nullptr);
    // Both presses land outside the slider: 40 to the left of it gives the lowest height, 60, and
    // 50 past its right end the highest, 520.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(-40, 11));
    EXPECT_EQ(tree().height, 60);
    QTest::mouseMove(slider, QPoint(slider->width() + 50, 11));
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() + 50, 11));
    EXPECT_EQ(tree().height, 520);
    // The value label is recognised by its text ending in " pt"; should several match, the last
    // one is taken.
    QLabel* value = nullptr;
    for (QLabel* label : panels.treePanel().panel()->findChildren<QLabel*>())
        if (label->text().endsWith(QStringLiteral(" pt")))
            value = label;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("520 pt"));

    // A screen reader reads the height in points and steps it by 20, held at the ends.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(slider);
    // Qt returns null for an object it has no accessible interface for, and everything below reads
    // through this pointer.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Slider);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Height"));
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("520 points"));
    QAccessibleActionInterface* actions = reader->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    // At the upper end a step up changes nothing; the step down that follows goes from 520 to 500.
    // Both are read from the tree, so the action went all the way to the world.
    EXPECT_EQ(tree().height, 520);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(tree().height, 500);
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("500 points"));

    // "Close" leaves the tree; "Remove tree" takes it away; both close the panel.
    click(QStringLiteral("Close"));
    EXPECT_TRUE(closed());
    // The tree outlives its panel, which is what lets the panel be opened on it again for the
    // removal.
    EXPECT_TRUE(treeIndex(world(), treeID).has_value());
    ASSERT_NE(open(), nullptr);
    click(QStringLiteral("Remove tree"));
    EXPECT_TRUE(closed());
    EXPECT_FALSE(treeIndex(world(), treeID).has_value());
}

TEST_F(TreePanelTest, ChipsShowTheModel)
{
    ASSERT_NE(open(), nullptr);
    TreePanelModel& model = panels.treePanel().model();
    struct Case {
        double height;
        const char* chip;
        const char* text;
    };
    // The chip goes by the exact height and the text by the rounded one, so they can seem to
    // disagree: 134.9 reads "135 pt" but is still Bonsai, while 135 itself is Small. In the same
    // way 334.5 is Medium and 335 Large.
    const Case cases[] = { { 134.9, "Bonsai", "135 pt" }, { 135, "Small", "135 pt" },
        { 334.5, "Medium", "335 pt" }, { 335, "Large", "335 pt" } };
    for (const Case& c : cases) {
        // Set on the model and not through the tree, so this checks just the way from model to
        // chips.
        model.setHeight(c.height);
        // All four chips are asked for each height, which also proves that the previous chip was
        // released.
        for (const char* chip : { "Bonsai", "Small", "Medium", "Large" })
            EXPECT_EQ(
                find<QAbstractButton>(QString::fromLatin1(chip))->isChecked(), std::string(chip) == c.chip)
                << c.height << " " << chip;
        EXPECT_EQ(TreePanelView::heightText(c.height), QString::fromLatin1(c.text));
    }
    model.setOrnaments(Ornaments { Ornaments::baubles, Ornaments::lights });
    // Counting across all the ornament chips shows that none beyond the two given is checked.
    int selected = 0;
    for (const char* chip :
        { "Baubles", "Lights", "Tinsel", "Candy canes", "Bells", "Gingerbread", "Bows", "Stars" })
        selected += find<QAbstractButton>(QString::fromLatin1(chip))->isChecked() ? 1 : 0;
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("Lights"))->isChecked());
    model.setTopper(std::nullopt);
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("None"))->isChecked());
    model.setAtDock(true);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("Behind"))->isVisibleTo(panels.treePanel().panel()));
}

// The pale snowflake would vanish on its pale chip: it alone of the toppers sits on a backing disc.
TEST_F(TreePanelTest, ThePaleSnowflakeTopperIsBackedToShow)
{
    ASSERT_NE(open(), nullptr);
    for (const char* name : { "Star", "Snowflake", "Bow", "Bell", "Heart", "Spire" }) {
        auto* chip = find<PanelChip>(QString::fromLatin1(name));
        ASSERT_NE(chip, nullptr) << name;
        EXPECT_EQ(chip->backsPicture(), std::string(name) == "Snowflake") << name;
    }
    QImage pale(8, 8, QImage::Format_ARGB32);
    pale.fill(QColor(0xdb, 0xe8, 0xff));
    EXPECT_TRUE(PanelChip::isPale(pale));
    pale.fill(Qt::transparent);
    EXPECT_FALSE(PanelChip::isPale(pale)) << "nothing solid";
    // A null image has no pixels to judge, so it counts as not pale.
    EXPECT_FALSE(PanelChip::isPale(QImage()));
}

TEST_F(TreePanelTest, ATreeOnTheDockCanStandBehindIt)
{
    // The Dock appears as a window 680 wide and 70 high from 300, 730, which puts its bottom at
    // 800, the bottom of the visible frame.
    overlay.syncWindows({ WindowRect::make(dockWindowID, 300, 730, 680, 70, true, false) });
    // Moved onto the Dock's pile as a drag would leave it.
    Pile* dock = world().pile(dockWindowID);
    ASSERT_NE(dock, nullptr);
    // The last argument is the middle of the Dock, 300 + 680 / 2 = 640.
    settleTree(world(), *treeIndex(world(), treeID), *dock, false, 640);
    // A precondition for the rest: the Dock section depends on which surface the tree stands on.
    ASSERT_EQ(tree().surfaceID, dockWindowID);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(panels.treePanel().model().atDock());
    click(QStringLiteral("Behind"));
    EXPECT_TRUE(tree().behindDock);
    EXPECT_TRUE(panels.treePanel().model().behindDock());
    click(QStringLiteral("On top"));
    EXPECT_FALSE(tree().behindDock);
}

TEST_F(TreePanelTest, ThePanelGrowsWhenItsTreeIsMovedOntoTheDockWhileOpen)
{
    overlay.syncWindows({ WindowRect::make(dockWindowID, 300, 730, 680, 70, true, false) });
    TreePanelWindow* panel = open();
    ASSERT_NE(panel, nullptr);
    // Measured while the tree is still off the Dock, as the height to outgrow.
    const int bare = panel->height();

    Pile* dock = world().pile(dockWindowID);
    ASSERT_NE(dock, nullptr);
    settleTree(world(), *treeIndex(world(), treeID), *dock, false, 640);
    // refresh() reads the tree again and resizes the open panel; showTreePanel() is not called a
    // second time.
    panels.treePanel().refresh();
    ASSERT_EQ(panels.treePanel().panel(), panel) << "the same panel stays open";
    QWidget* onTop = find<QWidget>(QStringLiteral("On top"));
    ASSERT_NE(onTop, nullptr);
    EXPECT_TRUE(onTop->isVisibleTo(panel));
    EXPECT_GT(panel->height(), bare) << "room for the dock section";
    EXPECT_EQ(panel->height(), panel->findChild<TreePanelView*>()->heightForWidth(TreePanelView::panelWidth));
    // QRect::bottom() is top + height - 1, so a panel that ends exactly on the margin reports 793.
    EXPECT_LE(panel->geometry().bottom(), 800 - 6) << "still inside the visible frame";
}

TEST_F(TreePanelTest, RefreshClosesWhenTheTreeCannotBeEdited)
{
    // "gone" has to come last: the other changes are undone at the end of the round, but a removed
    // tree cannot be edited again.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        { "picked up", [this] { tree().state = ChristmasTree::State::held; } },
        { "hidden", [this] { tree().hidden = true; } },
        { "snow play melts", [this] { world().snowPlayMelts = true; } },
        { "gone", [this] { removeTree(world(), treeID); } },
    };
    for (const auto& [name, change] : cases) {
        ASSERT_NE(open(), nullptr) << name;
        // A refresh with nothing changed must keep the panel, otherwise the close seen further
        // down would prove nothing.
        panels.refreshTreePanel();
        EXPECT_FALSE(closed()) << name;
        // The fox knocked the star off meanwhile: the panel shows it.
        tree().topper.reset();
        panels.refreshTreePanel();
        EXPECT_FALSE(panels.treePanel().model().topper()) << name;
        change();
        panels.refreshTreePanel();
        EXPECT_TRUE(closed()) << name;
        if (!treeIndex(world(), treeID))
            break;
        // Puts back everything a round may have changed, the topper included, so that the next
        // open() finds an editable tree.
        tree().state = ChristmasTree::State::standing;
        tree().hidden = false;
        tree().topper = ChristmasTree::Topper::star;
        world().snowPlayMelts = false;
    }
}

TEST_F(TreePanelTest, APressOutsideClosesAndAPressInsideDoesNot)
{
    TreePanelWindow* panel = open();
    ASSERT_NE(panel, nullptr);
    // The monitor for raw presses runs while a panel is open and stops with it, as checked after
    // the close.
    ASSERT_TRUE(clicks.isRunning());
    // Copied before any press, because the panel pointer must not be used once the panel has
    // closed.
    const QRect frame = panel->frameGeometry();
    // Raw presses: inside the panel's box, then on the desktop beside it.
    clicks.click(frame.center().x(), frame.center().y());
    EXPECT_FALSE(closed());
    clicks.click(frame.right() + 30, frame.center().y());
    EXPECT_TRUE(closed());
    EXPECT_FALSE(clicks.isRunning());

    // Presses on this program's windows: the panel's own keep it, another window's close it.
    panel = open();
    QWidget other;
    other.resize(100, 100);
    other.show();
    // These presses travel as Qt events and not through the fake monitor, so they exercise the
    // second way the panel learns of a press.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("Tinsel")), Qt::LeftButton);
    EXPECT_FALSE(closed());
    QTest::mousePress(&other, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(treeIndex(world(), treeID).has_value());
}

TEST_F(TreePanelTest, ClosingWithTheOverlayForgetsItsWorld)
{
    ASSERT_NE(open(), nullptr);
    panels.closeFor(overlay);
    EXPECT_TRUE(closed());
    // An edit that arrives afterwards reaches nothing.
    const double height = tree().height;
    // The tree stays in the world at a height other than 100, so an edit that still got through
    // would show in the comparison below.
    panels.treePanel().apply(TreePanelChange::Height { 100 });
    EXPECT_EQ(tree().height, height);
}

} // namespace
} // namespace kelvara::app::testing
