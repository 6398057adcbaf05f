// The wish slip on the offscreen platform: the model's corrections and its one send with its delay, the
// controller's outcomes (each handler once, nothing dismisses a wish on its way, Escape and input
// methods), and the view's buttons, field and pencil.
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Kelvara/Floating/WishSlipController.hpp"
#include "Kelvara/Floating/WishSlipView.hpp"
#include "Platform/Fakes/FakeClickMonitor.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

TEST(WishModel, CorrectionsShakeTheSlip)
{
    platform::FakeScheduler scheduler;
    WishModel model(false, scheduler, [&] { return scheduler.now(); });
    const QString eighty(80, QLatin1Char('a'));
    // `shakes` is the running total after the row, not the row's own count, because a single model
    // goes through all the rows.
    const struct {
        QString typed;
        QString kept;
        int shakes;
    } cases[] = {
        { QStringLiteral("a sled"), QStringLiteral("a sled"), 0 },
        { eighty, eighty, 0 },
        { eighty + QLatin1Char('b'), eighty, 1 },
        { QStringLiteral("snow\nday"), QStringLiteral("snow day"), 2 },
    };
    // 80 letters fit untouched and the 81st is cut with a shake. A line break becomes a space and
    // shakes as well, even though that text is short, which brings the total to 2.
    for (const auto& c : cases) {
        model.write(c.typed);
        EXPECT_EQ(model.text(), c.kept);
        EXPECT_EQ(model.shakes(), c.shakes);
    }
}

TEST(WishModel, SendsOnceAfterTheFoldWithTheCleanedWords)
{
    // 8 + 40 + 1 + 52 = 101 characters. The cut to 80 comes before the trimming: 8 + 40 + 1 leave
    // room for 31 of the y's, and dropping the two leading spaces then leaves 78. Trimming first
    // would have kept 33 y's.
    const QString hundred = QStringLiteral("  a wish") + QString(40, QLatin1Char('x')) + QLatin1Char('\n')
        + QString(52, QLatin1Char('y'));
    const struct {
        bool reduceMotion;
        QString text;
        bool quietly;
        double delay;
        // Empty when the wish carries no words, either because it was sent quietly or because
        // nothing but blanks was typed.
        std::optional<std::string> words;
    } cases[] = {
        { false, QStringLiteral(" \ta sled\t "), false, 1.25, "a sled" },
        { true, QStringLiteral("a sled"), false, 0.4, "a sled" },
        { false, QStringLiteral("a sled"), true, 1.25, std::nullopt },
        { false, QStringLiteral("   "), false, 1.25, std::nullopt },
        { false, hundred, false, 1.25,
            (QStringLiteral("a wish") + QString(40, QLatin1Char('x')) + QLatin1Char(' ')
                + QString(31, QLatin1Char('y')))
                .toStdString() },
    };
    for (const auto& c : cases) {
        platform::FakeScheduler scheduler;
        // Starting away from zero lets sentAt() be told apart from a time that was never set.
        scheduler.advance(10);
        WishModel model(c.reduceMotion, scheduler, [&] { return scheduler.now(); });
        int calls = 0;
        std::optional<std::string> got;
        model.onSent = [&](std::optional<std::string> words) {
            ++calls;
            got = std::move(words);
        };
        model.setText(c.text);
        model.send(c.quietly);
        // The second send must change nothing: neither another call nor, in the quiet row, words
        // in place of silence.
        model.send(false);
        EXPECT_TRUE(model.sending());
        EXPECT_EQ(model.sentAt(), 10);
        // The two advances straddle the delay: 0.01 before it nothing has been handed over, 0.01
        // after it the handler has run once.
        scheduler.advance(c.delay - 0.01);
        EXPECT_EQ(calls, 0);
        scheduler.advance(0.02);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.words) << c.text.toStdString();
    }
}

TEST(WishMotion, TheTimelineJumpsWithoutMotion)
{
    // `opened` and `sent` are seconds since the slip opened and since it was sent; -1 stands for
    // not sent yet. The rows at 5 are long past the opening, so they show the sending alone.
    const struct {
        double opened, sent;
        bool reduce;
        double widthScale, heightScale, starScale, starOpacity;
    } cases[] = {
        { 0, -1, false, 0.04, 1, 0, 0 },
        { 0.225, -1, false, 0.5, 1, 0, 0 },
        { 0, -1, true, 1, 1, 1, 0 },
        { 5, 0.6, false, 0.08, 0.6, 0, 0 },
        { 5, 0.96, false, 0.08, 0.6, 1.2, 1 },
        { 5, 1.2, false, 0.08, 0.6, 1, 1 },
        { 5, 0.2, true, 0.08, 0.6, 1, 0 },
        { 5, 0.4, true, 0.08, 0.6, 1, 1 },
    };
    // The star appears, overshoots to 1.2 at 0.96 s and is back at 1 by 1.2 s, just before the
    // slip's 1.25 s are over. With reduced motion the sizes jump and the star merely fades in.
    for (const auto& c : cases) {
        const WishMotion m = wishMotion(c.opened, c.sent, c.reduce);
        EXPECT_NEAR(m.widthScale, c.widthScale, 1e-9) << c.opened << " " << c.sent;
        EXPECT_NEAR(m.heightScale, c.heightScale, 1e-9) << c.sent;
        EXPECT_NEAR(m.starScale, c.starScale, 1e-9) << c.sent;
        EXPECT_NEAR(m.starOpacity, c.starOpacity, 1e-9) << c.sent;
    }
    // With Reduce Motion the slip is a third faded when the panel closes at 0.4 s.
    EXPECT_NEAR(wishMotion(5, 0.4, true).fly, 1.0 / 3, 1e-9);
    // The shake count may be fractional while a shake runs: at a whole number the slip is at rest,
    // and an eighth further on it is 8 aside.
    EXPECT_NEAR(shakeOffset(3), 0, 1e-9);
    EXPECT_NEAR(shakeOffset(3.125), 8, 1e-9);
}

// One fake scheduler supplies both the timers and the clock, so advance() moves the sending delay
// and the animation together. The counters record how often each handler ran.
class WishSlipTest : public ::testing::Test {
protected:
    WishSlipTest()
    {
        controller.setClock([this] { return scheduler.now(); });
    }
    // Closed panels wait for a deferred delete that no event loop would carry out here; they go
    // before the members do.
    ~WishSlipTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void show()
    {
        controller.show(
            frame,
            [this](std::optional<std::string> words, Vec2 point) {
                ++sends;
                sentWords = std::move(words);
                sentPoint = point;
            },
            [this] { ++dismissals; });
    }
    bool closed()
    {
        QCoreApplication::processEvents();
        return controller.panel() == nullptr;
    }
    // Valid while a slip is open, since the view goes with it.
    QLineEdit* field() const { return controller.view()->field(); }
    void type(const QString& text)
    {
        scheduler.advance(1); // the slip has settled and the field is live
        // frame() is called by hand to bring the slip up to the new time. As the clock moves by a
        // second, typing after a send would use up most of the 1.25 s delay.
        controller.view()->frame();
        field()->setText(text);
    }

    platform::FakeScheduler scheduler;
    platform::FakeClickMonitor clicks;
    platform::FakeMotionPreference motion;
    // Declared after the scheduler, click monitor and motion preference it is given, so that it is
    // destroyed before them.
    WishSlipController controller { scheduler, &clicks, &motion };
    // The centre is 0 + 1440 / 2 = 720 and 30 + 870 / 2 = 465, which the expected positions below
    // are built from.
    std::optional<kelvara::Rect> frame = kelvara::Rect { 0, 30, 1440, 870 };
    int sends = 0;
    int dismissals = 0;
    std::optional<std::string> sentWords;
    Vec2 sentPoint;
};

TEST_F(WishSlipTest, ANewSlipDismissesTheOpenOneFirst)
{
    show();
    WishPanelWindow* first = controller.panel();
    // Centred on 720, 465 with half the width, 260, and half the height, 165, taken off.
    EXPECT_EQ(first->geometry(), QRect(720 - 260, 465 - 165, 520, 330));
    show();
    EXPECT_EQ(dismissals, 1);
    // Just the addresses are compared; the dismissed panel must not be read any more.
    EXPECT_NE(controller.panel(), first);
    EXPECT_EQ(sends, 0);
}

TEST_F(WishSlipTest, SendingHandsTheWordsOverAboveTheCentreAndNothingDismissesIt)
{
    show();
    type(QStringLiteral("a red sled"));
    controller.view()->sendButton()->click();
    EXPECT_FALSE(controller.view()->sendButton()->isVisible());
    // Both ways of dismissing are tried while the wish is under way, and neither may close the
    // slip or reach the dismiss handler.
    clicks.click(5, 5);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(closed());
    scheduler.advance(1.26);
    EXPECT_TRUE(closed());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(sentWords, std::optional<std::string>("a red sled"));
    // The point handed over lies 32 above the slip's centre, at 720, 433.
    EXPECT_EQ(sentPoint, (Vec2 { 720, 465 - 32 }));
}

TEST_F(WishSlipTest, APressOutsideDismissesAndOneOnTheSlipDoesNot)
{
    show();
    // The slip covers 460 to 980 across and 300 to 630 down, so its centre is inside and 5, 5 is
    // outside.
    clicks.click(720, 465);
    EXPECT_FALSE(closed());
    clicks.click(5, 5);
    EXPECT_TRUE(closed());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(sends, 0);
}

TEST_F(WishSlipTest, EscapeWaitsForTheInputMethod)
{
    show();
    type(QStringLiteral("a "));
    // A preedit text "ni" is now being composed, and Escape belongs to the input method until it
    // is committed or dropped.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(field(), &composing);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(closed());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("ni"));
    QApplication::sendEvent(field(), &committed);
    // The committed text joined the words already there, so the first Escape cost the user
    // nothing.
    EXPECT_EQ(controller.model()->text(), QStringLiteral("a ni"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(WishSlipTest, BlankWordsCannotBeSentButCanBeWishedQuietly)
{
    show();
    type(QStringLiteral("   "));
    EXPECT_FALSE(controller.view()->sendButton()->isEnabled());
    // Return does not pass through the disabled button, so blank words have to be refused on this
    // path too.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(controller.model()->sending());
    controller.view()->quietButton()->click();
    EXPECT_TRUE(controller.model()->sending());
    scheduler.advance(1.3);
    EXPECT_EQ(sends, 1);
    // The handler did run, but without words: a quiet wish is told apart from a dismissal.
    EXPECT_EQ(sentWords, std::nullopt);
}

TEST_F(WishSlipTest, ReturnSendsAndATooLongWishIsCutWithAShake)
{
    motion.reduce = true;
    show();
    type(QString(81, QLatin1Char('w')));
    // The cut made by the model comes back into the field, so the user sees the 80 letters that
    // will be sent.
    EXPECT_EQ(field()->text(), QString(80, QLatin1Char('w')));
    EXPECT_EQ(controller.model()->shakes(), 1);
    QTest::keyClick(field(), Qt::Key_Return);
    // Just past the 0.4 s delay for reduced motion; with the ordinary 1.25 s nothing would have
    // been sent yet.
    scheduler.advance(0.41);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(sentWords, std::optional<std::string>(std::string(80, 'w')));
}

TEST_F(WishSlipTest, ThePencilFollowsTheWordsUpToItsLimit)
{
    show();
    WishSlipView* view = controller.view();
    EXPECT_EQ(view->fieldWidth(), 330);
    ASSERT_TRUE(view->pencilOffset());
    // Empty, it stands after the placeholder and leaves "I wish…" readable.
    const double empty = *view->pencilOffset();
    // The width of the placeholder in the field's own font plus a gap of 6.
    EXPECT_EQ(empty, QFontMetricsF(view->field()->font()).horizontalAdvance(QStringLiteral("I wish…")) + 6);
    EXPECT_GT(empty, 40);
    type(QStringLiteral("a"));
    EXPECT_LT(*view->pencilOffset(), empty) << "then it follows the words";
    type(QStringLiteral("a sled"));
    const double short_ = *view->pencilOffset();
    EXPECT_GT(short_, 6);
    type(QString(60, QLatin1Char('W')));
    // Sixty W's are within the 80 letters allowed but wider than the field, so the pencil stops at
    // 326, 4 short of the field's width of 330.
    EXPECT_EQ(*view->pencilOffset(), 326);
}

TEST_F(WishSlipTest, TheSlipSettlesAndStopsDrawing)
{
    show();
    WishModel* model = controller.model();
    scheduler.advance(0.6);
    // No type() here, since its one-second advance would jump over the moment being tested: at 0.6
    // s the slip still moves, at 0.7 s it has settled and the field shows.
    controller.view()->frame();
    EXPECT_FALSE(model->settled());
    scheduler.advance(0.1);
    controller.view()->frame();
    EXPECT_TRUE(model->settled());
    EXPECT_TRUE(field()->isVisible());
}

} // namespace
} // namespace kelvara::app
