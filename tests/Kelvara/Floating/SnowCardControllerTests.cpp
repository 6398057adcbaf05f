// The snow-card panel on the offscreen platform: where it stands, one card at a time with each hook once,
// the temporary folder emptied at the right moments, Escape (not while composing or saving), presses
// elsewhere leaving it open, and the status line that clears itself.
#include "Kelvara/Cards/SnowCardForm.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

TEST(SnowCardPanelPlace, CentresOnTallFramesAndRestsOnTheBottomOfLowOnes)
{
    const struct {
        kelvara::Rect frame;
        QPoint topLeft;
    } cases[] = {
        { { 0, 0, 1440, 1000 }, { 446, 126 } }, // centred
        { { 0, 0, 1440, 700 }, { 446, -48 } }, // bottom on the frame's bottom, top above it
        { { 1920, 30, 1000, 1050 }, { 2146, 181 } }, // a second screen with a top bar
        { { 0, 0, 300, 748 }, { -124, 0 } }, // never moved sideways
    };
    for (const auto& each : cases) {
        const QRect place = snowCardPanelPlace(each.frame);
        EXPECT_EQ(place.topLeft(), each.topLeft) << each.frame.x << "," << each.frame.height;
        EXPECT_EQ(place.size(), QSize(548, 748));
    }
}

class SnowCardControllerTest : public ::testing::Test {
protected:
    ~SnowCardControllerTest() override
    {
        controller.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void show(int& closes)
    {
        controller.show(QStringLiteral("Ana"), QStringLiteral("w3-village"), true,
            kelvara::Rect { 0, 0, 1440, 1000 }, [&closes] { ++closes; });
    }
    QLineEdit* toField() const
    {
        auto* form = controller.panel() ? controller.panel()->findChild<SnowCardForm*>() : nullptr;
        return form ? form->toField() : nullptr;
    }

    platform::FakeMotionPreference motion;
    int clears = 0;
    SnowCardController controller { &motion, [this] { ++clears; } };
    SnowCardControllerTest()
    {
        controller.setEditorFactory(
            [](SnowCardModel& model, CardPictures&) { return new SnowCardForm(model, nullptr); });
    }
};

TEST_F(SnowCardControllerTest, ShowOpensAModelledCardAndANewCardEndsTheOldOneFirst)
{
    int first = 0;
    int second = 0;
    show(first);
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(controller.panel()->geometry().topLeft(), QPoint(446, 126));
    ASSERT_NE(controller.model(), nullptr);
    EXPECT_EQ(controller.model()->from(), QStringLiteral("Ana"));
    EXPECT_EQ(controller.model()->wallpaperID(), QStringLiteral("w3-village"));
    EXPECT_TRUE(controller.model()->footer());
    EXPECT_FALSE(controller.model()->introDone());
    EXPECT_EQ(clears, 1);

    // Files handed on outlive the card, not the next card.
    controller.keepFiles();
    motion.reduce = true;
    show(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(clears, 2);
    EXPECT_TRUE(controller.model()->introDone());

    controller.model()->close();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(second, 1);
    EXPECT_EQ(clears, 3);
    controller.close();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(clears, 3);
}

TEST_F(SnowCardControllerTest, ClosingKeepsTheFolderWhenAFileWasHandedOn)
{
    int closes = 0;
    show(closes);
    controller.keepFiles();
    controller.close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clears, 1); // only the one at show
}

TEST_F(SnowCardControllerTest, EscapeClosesUnlessComposingOrSaving)
{
    int closes = 0;
    show(closes);
    QLineEdit* field = toField();
    ASSERT_NE(field, nullptr);

    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field, &composing);
    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.isOpen());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(field, &committed);

    controller.setSaving(true);
    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.isOpen());
    controller.setSaving(false);

    // A press on another window of this program leaves the card open.
    QWidget elsewhere;
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.isOpen());

    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isOpen(), 10000);
    EXPECT_EQ(closes, 1);
}

TEST_F(SnowCardControllerTest, TheNewestStatusClearsItselfAndAClosedCardGetsNone)
{
    int closes = 0;
    show(closes);
    SnowCardModel* model = controller.model();
    controller.showStatus(QStringLiteral("Copied"), 30);
    controller.showStatus(QStringLiteral("Saved"), 0.05);
    EXPECT_EQ(model->status(), QStringLiteral("Saved"));
    QTRY_VERIFY_WITH_TIMEOUT(!model->status().has_value(), 10000);

    controller.showStatus(QStringLiteral("Copied"), 0.01);
    controller.close();
    controller.showStatus(QStringLiteral("late"), 0.01); // no card: nothing to show, nothing breaks
    EXPECT_FALSE(controller.isOpen());
}

} // namespace
} // namespace kelvara::app
