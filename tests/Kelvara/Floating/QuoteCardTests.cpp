// Santa's note card: one at a time, each close hook once, its time, a click on it, a press elsewhere, and
// a long text that makes the card taller instead of being cut.
#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/QuoteCardView.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Kelvara/State/HelplineNote.hpp"
#include "Platform/Fakes/FakeClickMonitor.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::app {
namespace {

class QuoteCardTest : public ::testing::Test {
protected:
    ~QuoteCardTest() override
    {
        card.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void show(const std::string& text, double seconds, int& closes)
    {
        card.show(text, { 720, 400 }, screen, &owner, seconds, [&closes] { ++closes; });
    }
    bool closed()
    {
        QCoreApplication::processEvents();
        return !card.isOpen();
    }

    platform::FakeScheduler scheduler;
    platform::FakeClickMonitor clicks;
    QuoteCardController card { scheduler, &clicks, nullptr };
    // A 1440 × 900 primary screen; its visible frame in the y-up space.
    PanelScreen screen { kelvara::Rect { 0, 70, 1440, 805 }, DesktopFlip { 900 } };
    int owner = 0;
};

TEST_F(QuoteCardTest, ANewCardEndsTheOldOneAndEachHookRunsOnce)
{
    int first = 0;
    int second = 0;
    show("Stay cozy.", 30, first);
    TreePanelWindow* old = card.panel();
    ASSERT_NE(old, nullptr);
    show("Warm socks help.", 14, second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_NE(card.panel(), old);
    card.close();
    card.close();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(QuoteCardTest, TheCardGoesWhenItsTimeIsUp)
{
    int closes = 0;
    show("Stay cozy.", 14, closes);
    scheduler.advance(13.9);
    EXPECT_TRUE(card.isOpen());
    scheduler.advance(0.2);
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(closes, 1);
}

TEST_F(QuoteCardTest, StandsOnItsPointAndAClickOnItClosesIt)
{
    int closes = 0;
    show("Stay cozy.", 30, closes);
    TreePanelWindow* panel = card.panel();
    // Centred on x = 720; its bottom 12 pt above y = 400 (y up), that is at 900 - 412 (y down).
    EXPECT_EQ(panel->geometry(), QRect(550, 900 - 412 - 222, 340, 222));
    // A raw press inside is the card's; a click on it closes it.
    clicks.click(720, 300);
    EXPECT_FALSE(closed());
    auto* view = panel->findChild<QuoteCardView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->accessibleName(), QStringLiteral("A note from Santa: Stay cozy."));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(closed());
    EXPECT_EQ(closes, 1);

    show("Stay cozy.", 30, closes);
    clicks.click(100, 100);
    EXPECT_TRUE(closed());
    EXPECT_EQ(closes, 2);
}

TEST_F(QuoteCardTest, ALongTextMakesTheCardTaller)
{
    const QString shortText = QStringLiteral("Stay cozy.");
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("The elves are knitting scarves for every snowman this year. ");
    EXPECT_EQ(QuoteCardView::sizeFor(shortText).height, 222);
    const PanelSize tall = QuoteCardView::sizeFor(longText);
    EXPECT_GT(tall.height, 222);
    EXPECT_EQ(tall.width, 340);

    int closes = 0;
    show(longText.toStdString(), 30, closes);
    // Still inside the visible frame: at most 6 pt from its top (y down: 25 + 6).
    EXPECT_EQ(card.panel()->height(), int(tall.height));
    EXPECT_GE(card.panel()->geometry().top(), 31);
}

// The care note's second sentence starts its own line, and its address stays whole.
TEST_F(QuoteCardTest, ALineFeedStartsANewLine)
{
    const QStringList lines = QuoteCardView::lines(QString::fromStdString(helplineNote(std::nullopt)));
    ASSERT_GE(lines.size(), 2);
    const auto starts = [&](const QString& head) {
        return std::any_of(
            lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(head); });
    };
    EXPECT_TRUE(starts(QStringLiteral("A helpline near you:"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.join(u' ').contains(QStringLiteral("https://findahelpline.com")))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(QuoteCardView::lines(QStringLiteral("One.\r\nTwo.")),
        QStringList({ QStringLiteral("One."), QStringLiteral("Two.") }));
}

// However long the text, the header stays below the card's band; a short text keeps its stack centred.
TEST_F(QuoteCardTest, TheHeaderKeepsItsPlaceBelowTheBand)
{
    const QString care = QString::fromStdString(helplineNote(std::nullopt));
    QString longest;
    for (int i = 0; i < 12; ++i)
        longest += QStringLiteral("The elves are knitting scarves for every snowman this year. ");
    for (const QString& text : { care, longest, QStringLiteral("Stay cozy.") }) {
        const double height = QuoteCardView::sizeFor(text).height;
        EXPECT_GE(QuoteCardView::headerTop(text, height), 54) << text.toStdString();
    }
    EXPECT_EQ(QuoteCardView::headerTop(longest, QuoteCardView::sizeFor(longest).height),
        QuoteCardView::minimumHeaderTop());
    EXPECT_GT(QuoteCardView::headerTop(QStringLiteral("Stay cozy."), 222), 70);
}

} // namespace
} // namespace kelvara::app
