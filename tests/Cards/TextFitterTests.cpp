/*
 * Checks how card text is wrapped, shrunk, cut and stacked. Short helpers build a style and sample
 * texts; the fitter tests then compare the result with the limits they passed in, and the stack
 * test lays out three items in one box. The checks use limits and relations rather than exact
 * positions, since glyph widths depend on the installed font.
 */
#include "Kelvara/Cards/TextFitter.hpp"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// With the defaults a text may use 6 lines and shrink from size 72 to 72 * 0.45 = 32.4 at the
// least.
TextStyle message(int maxLines = 6, double minScale = 0.45)
{
    return TextStyle { QStringLiteral("DejaVu Sans"), QFont::Normal, 72, maxLines, minScale };
}

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("snowy");
    // Single spaces between the words let a test join the fitted lines with a space and get the
    // same text back.
    return list.join(QLatin1Char(' '));
}

TEST(TextFitter, FitsEachCaseWithinItsLimits)
{
    const struct {
        const char* what;
        QString text;
        double width;
        double height;
        bool shrinks;
        bool cut;
    } cases[] = {
        { "short", QStringLiteral("Merry Christmas!"), 820, 1000, false, false },
        { "a few lines", words(12), 820, 1000, false, false },
        { "too long for six lines", words(120), 820, 1000, true, true },
        { "too low for its lines", words(30), 820, 120, true, true },
    };
    for (const auto& c : cases) {
        const FittedText fit = fitText(c.text, message(), c.width, c.height);
        // The limits 6 and 0.45 repeat the defaults of message(); change them together.
        EXPECT_LE(fit.lines.size(), 6) << c.what;
        EXPECT_GE(fit.lines.size(), 1) << c.what;
        // The half unit of slack allows for rounding in the font metrics.
        EXPECT_LE(fit.height(), c.height + 0.5) << c.what;
        EXPECT_LE(fit.width, c.width + 0.5) << c.what;
        EXPECT_GE(fit.scale, 0.45 - 1e-9) << c.what;
        EXPECT_EQ(fit.scale < 1, c.shrinks) << c.what;
        EXPECT_EQ(fit.cut, c.cut) << c.what;
        if (c.cut)
            EXPECT_TRUE(fit.lines.last().endsWith(QStringLiteral("…"))) << c.what;
        else
            EXPECT_EQ(fit.lines.join(QLatin1Char(' ')), c.text) << c.what;
    }
}

TEST(TextFitter, ShrinksOnlyAsFarAsNeeded)
{
    const QString text = words(12);
    const FittedText fit = fitText(text, message(2, 0.3), 820);
    // A cut text would make the next check pass for the wrong reason, so the words must fit whole.
    // The lower minimum scale of 0.3 gives room for that.
    ASSERT_FALSE(fit.cut);
    // A clearly larger font would need more lines.
    const QFont larger = styleFont(message(2, 0.3), fit.scale + 0.05);
    EXPECT_GT(wrapText(text, larger, 820).size(), 2);
}

TEST(TextFitter, NoRoomGivesNothing)
{
    EXPECT_TRUE(fitText(words(3), message(), 820, 0).empty());
    // A height of 10 is too low even for one line at the smallest size of 32.4, so the result is
    // empty rather than a line that sticks out.
    EXPECT_TRUE(fitText(words(3), message(), 820, 10).empty());
    // A text of only spaces counts as no text, although there is enough room.
    EXPECT_TRUE(fitText(QStringLiteral("   "), message(), 820, 500).empty());
}

TEST(TextFitter, AWordWiderThanTheLineIsBroken)
{
    const QFont font = styleFont(message(), 1);
    const QStringList lines = wrapText(QString(60, QLatin1Char('m')), font, 300);
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), 300.5);
    // Joining without a separator shows that breaking a word loses no letter and adds no hyphen.
    EXPECT_EQ(lines.join(QString()), QString(60, QLatin1Char('m')));
}

TEST(TextStack, TheFlexibleItemTakesWhatIsLeftAndTheStackIsPlaced)
{
    const TextStyle line { QStringLiteral("DejaVu Sans"), QFont::Bold, 60, 1, 0.5 };
    // The middle item is the flexible one: its 120 words must settle for the height left by the
    // other two and the gaps. The last flag, set on the sign-off, makes the stack as wide as the
    // box.
    const std::vector<StackItem> items {
        { QStringLiteral("Dear Bo,"), line, LineAlign::center, false, false },
        { words(120), message(), LineAlign::center, true, false },
        { QStringLiteral("With love, Ana"), line, LineAlign::trailing, false, true },
    };
    const QRectF box(130, 540, 820, 390);
    const TextStack stack = layoutStack(items, box, 26, StackPlace::bottom);
    ASSERT_EQ(stack.items.size(), 3U);
    // The box ends at 540 + 390 = 930, and a stack placed at the bottom must end there too.
    EXPECT_NEAR(stack.bounds.bottom(), box.bottom(), 1e-6);
    EXPECT_LE(stack.bounds.height(), box.height() + 0.5);
    EXPECT_NEAR(stack.bounds.width(), box.width(), 1e-6) << "the sign-off widens the stack";
    EXPECT_NEAR(stack.items[1].frame.top(), stack.items[0].frame.bottom() + 26, 1e-6);
    // The trailing sign-off ends at the stack's right edge.
    const PlacedText& signOff = stack.items[2];
    // The end of the sign-off is its baseline start plus the advance width, measured with the
    // fitted font because the text may have been shrunk.
    const double right
        = signOff.baseline(0).x() + QFontMetricsF(signOff.fit.font).horizontalAdvance(signOff.fit.lines[0]);
    EXPECT_NEAR(right, stack.bounds.right(), 0.5);
    // A box without height gives no items at all, even for the fixed ones.
    EXPECT_TRUE(layoutStack(items, QRectF(130, 540, 820, 0), 26, StackPlace::center).items.empty());
}

} // namespace
} // namespace kelvara::app
