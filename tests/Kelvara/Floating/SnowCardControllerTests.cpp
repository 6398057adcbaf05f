// The snow-card panel on the offscreen platform: where it stands, one card at a time with each hook once,
// the temporary folder emptied at the right moments, Escape (not while composing or saving), presses
// elsewhere leaving it open, and the status line that clears itself.
#include "Kelvara/Cards/CardFiles.hpp"
#include "Kelvara/Cards/SnowCardForm.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/WindowServer.hpp"
#include "Platform/X11/X11WindowStack.hpp"
#include "tests/Kelvara/Floating/SnowCardStandIns.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::app {
namespace {

TEST(SnowCardPanelPlace, CentresOnTallFramesAndRestsOnTheBottomOfLowOnes)
{
    // The panel is 548 by 748. Centring gives (1440 - 548) / 2 = 446 and (1000 - 748) / 2 = 126. A
    // frame 700 high is too low, so the top is 700 - 748 = -48. The second screen adds its origin:
    // 1920 + 226 = 2146 and 30 + 151 = 181. The narrow frame stays centred at (300 - 548) / 2 =
    // -124.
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

class SnowCardControllerTest : public ::testing::Test, public kelvara::app::testing::SnowCardStandIns {
protected:
    ~SnowCardControllerTest() override
    {
        // Closing here still sweeps and counts, so it must happen while the members exist.
        controller.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void show(int& closes)
    {
        controller.show(QStringLiteral("Ana"), QStringLiteral("w3-village"), true,
            kelvara::Rect { 0, 0, 1440, 1000 }, [&closes] { ++closes; });
    }
    // Gives null when no panel is open or the panel holds no form, so callers check it before
    // sending keys.
    QLineEdit* toField() const
    {
        auto* form = controller.panel() ? controller.panel()->findChild<SnowCardForm*>() : nullptr;
        return form ? form->toField() : nullptr;
    }

    platform::FakeMotionPreference motion;
    // Declared before the controller, whose sweep hook writes to it, so it also outlives the
    // controller.
    int clears = 0;
    SnowCardController controller { &motion, [this] { ++clears; } };
    SnowCardControllerTest() { standIn(controller); }
};

TEST_F(SnowCardControllerTest, ShowOpensAModelledCardAndANewCardEndsTheOldOneFirst)
{
    int first = 0;
    int second = 0;
    show(first);
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(controller.panel()->geometry().topLeft(), QPoint(446, 126));
    // In the window list the snow hides 14 pt in from the panel's edges, where the sheet begins.
    ASSERT_NE(controller.panel()->windowHandle(), nullptr);
    EXPECT_EQ(controller.panel()->windowHandle()->property(platform::ownWindowInsetProperty), QVariant(14.0));
    // It lives in the card tier, under the snow's overlays.
    const auto& order = platform::processWindowStack().order();
    // internalWinId only reads the id, whereas winId would create a native window if there were
    // none, so the lookup cannot alter what it checks.
    const auto entry = std::find_if(order.begin(), order.end(),
        [&](const platform::StackEntry& e) { return e.window == controller.panel()->internalWinId(); });
    ASSERT_NE(entry, order.end());
    EXPECT_EQ(entry->tier, platform::StackTier::card);
    ASSERT_NE(controller.model(), nullptr);
    EXPECT_EQ(controller.model()->from(), QStringLiteral("Ana"));
    EXPECT_EQ(controller.model()->wallpaperID(), QStringLiteral("w3-village"));
    EXPECT_TRUE(controller.model()->footer());
    EXPECT_FALSE(controller.model()->introDone());
    EXPECT_EQ(clears, 1);

    // The folder is swept as the old card closes and as the new one opens.
    motion.reduce = true;
    // The first card still had its intro to run; with reduced motion this one opens with the intro
    // already done.
    show(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(clears, 3);
    EXPECT_TRUE(controller.model()->introDone());

    // Closing through the model ends the card just as the controller does: one hook call and one
    // sweep, the fourth. The controller's close after it finds no card and adds neither.
    controller.model()->close();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(second, 1);
    EXPECT_EQ(clears, 4);
    controller.close();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(clears, 4);
}

TEST_F(SnowCardControllerTest, ClosingSweepsTheFolderAlsoWhenAFileWasHandedOn)
{
    // The sweep itself spares handed-on files; the card's other files go with it.
    int closes = 0;
    show(closes);
    controller.handOn(QStringLiteral("/nowhere/card.png"));
    controller.close();
    EXPECT_EQ(closes, 1);
    // One sweep from the opening and one from the close: handing a file on does not hold the
    // second back.
    EXPECT_EQ(clears, 2);
}

TEST_F(SnowCardControllerTest, EscapeClosesUnlessComposingOrSaving)
{
    int closes = 0;
    show(closes);
    QLineEdit* field = toField();
    ASSERT_NE(field, nullptr);

    // The text "ni" is still uncommitted, so Escape belongs to the input method and must not close
    // the card.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field, &composing);
    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.isOpen());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    // Committing ends the composition. Without it the final Escape would still be refused, and the
    // saving check would pass for the wrong reason.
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

    // Nothing is composing or saving now, so the key that was refused twice closes the card. The
    // wait allows for a close that finishes through the event loop.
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
    // The newer status replaces the one due to last 30 s. The wait ends after 10 s, so the
    // clearing must come from the 0.05 s of the newer one.
    controller.showStatus(QStringLiteral("Saved"), 0.05);
    EXPECT_EQ(model->status(), QStringLiteral("Saved"));
    QTRY_VERIFY_WITH_TIMEOUT(!model->status().has_value(), 10000);

    controller.showStatus(QStringLiteral("Copied"), 0.01);
    // The card closes with a status still waiting to clear, and the model pointer is not used
    // after this.
    controller.close();
    controller.showStatus(QStringLiteral("late"), 0.01); // no card: nothing to show, nothing breaks
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(SnowCardControllerTest, CopyPutsThePNGOnTheClipboardAndSaysSo)
{
    int closes = 0;
    show(closes);
    controller.model()->copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QImage pasted;
    // Decoding the bytes, not just finding the format, shows that a complete picture was copied.
    ASSERT_TRUE(pasted.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(pasted.size(), QSize(1080, 1080));
    EXPECT_EQ(controller.model()->status(), QStringLiteral("Copied! Paste it into a chat."));
    EXPECT_EQ(beeps, 0);
}

TEST_F(SnowCardControllerTest, SaveWritesWhereChosenAndRefusesThePartialName)
{
    int closes = 0;
    show(closes);
    controller.model()->setTo(QStringLiteral("Bo"));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("card.png"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // These bytes are not a PNG, so the target decodes only once a save has really replaced
        // it.
        old.write("old");
    }
    // The cases share one target and run in this order. The beeps are a running total: the partial
    // name adds the only one, and the good save leaves it at 1.
    const struct {
        std::optional<QString> choice;
        bool written;
        int beeps;
    } cases[] = {
        { std::nullopt, false, 0 }, // cancelled
        { partialCardPath(target), false, 1 }, // the hidden partial name
        { target, true, 1 },
    };
    for (const auto& each : cases) {
        controller.model()->save();
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(proposedPath.endsWith(QStringLiteral("/Snow card for Bo.png")))
            << proposedPath.toStdString();
        EXPECT_TRUE(controller.saving());
        // The stored answer is emptied before it is called, so the check at the top of the next
        // round proves that the new save asked again.
        std::exchange(chosen, nullptr)(each.choice);
        EXPECT_FALSE(controller.saving());
        EXPECT_EQ(beeps, each.beeps);
        QImage saved(target, "PNG");
        EXPECT_EQ(!saved.isNull(), each.written);
    }
    EXPECT_EQ(controller.model()->status(), QStringLiteral("Saved."));
}

TEST_F(SnowCardControllerTest, AnAnswerForAClosedCardIsIgnored)
{
    int closes = 0;
    show(closes);
    controller.model()->save();
    ASSERT_TRUE(chosen);
    controller.close();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("late.png"));
    // The answer names a writable place, so only the card's having closed can keep the file from
    // appearing.
    std::exchange(chosen, nullptr)(target);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
} // namespace kelvara::app
