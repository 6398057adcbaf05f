// Santa's letter and the wish slip on a real X server, photographed for a person to look at: the letter
// unfolded and written, the slip with a wish on it and the star it turns into. The clock is stepped by
// hand, so each photograph shows a known moment.
#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/QuoteCardView.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SantaLetterView.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Kelvara/Floating/WishSlipController.hpp"
#include "Kelvara/Floating/WishSlipView.hpp"
#include "Kelvara/State/HelplineNote.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

namespace {

QImage photograph(QWidget& window, const QString& name, const std::function<bool(const QImage&)>& drawn)
{
    return photographWindow(window, QStringLiteral(KELVARA_SCREENSHOT_DIR), name, drawn);
}

// Paper, not the night sky behind it.
bool light(const QImage& shot, QPoint at)
{
    return QColor(shot.pixel(at)).lightness() > 160;
}

// The longest letter of the stock, with the longest postscript: the one most likely to run short of paper.
SantaLetters::Written letter()
{
    const std::vector<SantaLetters::Letter>& stock = SantaLetters::letters();
    std::size_t longest = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < stock.size(); ++i) {
        std::size_t length = 0;
        for (const std::string& line : stock[i].body)
            length += line.size();
        if (length > most) {
            most = length;
            longest = i;
        }
    }
    SantaLetters::Written written = SantaLetters::write(static_cast<int>(longest), "Ada", 3, 2, "evening",
        "P.S. One of the elves tried to build a snowman out of gift ribbon. It did not go well.");
    written.niceList = true;
    return written;
}

class LetterScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    }
    platform::FakeScheduler scheduler;
    const kelvara::Rect screen { 0, 0, 1280, 1024 };
};

} // namespace

TEST_F(LetterScreenshotTest, TheLetterUnfoldedAndWritten)
{
    SantaLetterController controller { scheduler, nullptr, nullptr };
    controller.setClock([this] { return scheduler.now(); });
    controller.show(letter(), { 200, 900 }, screen, nullptr);
    ASSERT_NE(controller.panel(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel(), 10000));
    auto* view = controller.panel()->findChild<SantaLetterView*>();

    // Mid-way: the envelope open, its seal breaking.
    scheduler.advance(0.6);
    view->frame();
    photograph(*controller.panel(), QStringLiteral("letter-envelope.png"),
        [](const QImage& shot) { return light(shot, QPoint(150, 420)); });

    scheduler.advance(20);
    EXPECT_TRUE(view->model().finished());
    const QImage shot = photograph(*controller.panel(), QStringLiteral("letter.png"),
        [&](const QImage& image) { return light(image, QPoint(85, 200)) && view->buttonRow()->isVisible(); });
    // Paper under the words, the night around it.
    EXPECT_TRUE(light(shot, QPoint(85, 330)));
    EXPECT_FALSE(light(shot, QPoint(20, 20)));
    // The picture "Save as image" writes, kept beside the photographs.
    const QImage saved = LetterImage::render(view->model());
    EXPECT_EQ(saved.size(), QSize(1200, 1600));
    EXPECT_TRUE(saved.save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/letter-image.png")));
    controller.close();
}

TEST_F(LetterScreenshotTest, TheWishSlipAndItsStar)
{
    WishSlipController controller { scheduler, nullptr, nullptr };
    controller.setClock([this] { return scheduler.now(); });
    controller.show(screen, nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel(), 10000));
    WishSlipView* view = controller.view();
    scheduler.advance(1);
    view->frame();
    // Empty, with the pencil waiting after "I wish…".
    photograph(*controller.panel(), QStringLiteral("wish-slip-empty.png"), [&](const QImage& shot) {
        return light(shot, QPoint(60, 135)) && light(shot, QPoint(460, 135)) && view->field()->isVisible();
    });
    view->field()->setText(QStringLiteral("A red sled for my little sister"));
    // Both ends of the slip: it is unfolded.
    photograph(*controller.panel(), QStringLiteral("wish-slip.png"), [&](const QImage& shot) {
        return light(shot, QPoint(60, 135)) && light(shot, QPoint(460, 135)) && view->field()->isVisible();
    });

    view->sendButton()->click();
    scheduler.advance(0.96);
    view->frame();
    photograph(*controller.panel(), QStringLiteral("wish-star.png"), [&](const QImage& shot) {
        // The star's glow is warm in the middle.
        const QColor middle(shot.pixel(260, 135));
        return middle.red() > 200 && middle.blue() < 200;
    });
    scheduler.advance(1);
    EXPECT_EQ(controller.panel(), nullptr);
}

// The care note, the longest note the card shows: its header on the cream below the red band, and its
// second sentence on a line of its own.
TEST_F(LetterScreenshotTest, TheCareNoteCard)
{
    QuoteCardController controller { scheduler, nullptr, nullptr };
    const int owner = 0;
    const std::string note = helplineNote(std::nullopt);
    controller.show(note, { 640, 300 }, PanelScreen { screen, DesktopFlip { 1024 } }, &owner, 120, nullptr);
    ASSERT_NE(controller.panel(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel(), 10000));
    const QString text = QString::fromStdString(note);
    const double height = QuoteCardView::sizeFor(text).height;
    const int headerMiddle = static_cast<int>(QuoteCardView::headerTop(text, height)) + 7;
    const QImage shot = photograph(*controller.panel(), QStringLiteral("quote-card-care.png"),
        [&](const QImage& image) { return QColor(image.pixel(170, 20)).red() > 150; });
    // The band is red; the row through the header is cream with the header's ink on it.
    const QColor band(shot.pixel(170, 20));
    EXPECT_GT(band.red(), 150);
    EXPECT_LT(band.green(), 110);
    int inked = 0;
    for (int x = 60; x < 280; ++x) {
        const QColor pixel(shot.pixel(x, headerMiddle));
        EXPECT_FALSE(pixel.red() > 150 && pixel.green() < 110) << "red under the header at " << x;
        inked += pixel.lightness() < 180 ? 1 : 0;
    }
    EXPECT_GT(inked, 10) << "the header is drawn";
    controller.close();
}

} // namespace kelvara::app::testing
