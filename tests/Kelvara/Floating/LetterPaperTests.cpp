// The letter sheet at fixed letter times, read back from a recording painter: what is written at each
// moment and at which opacity, where the stamp and the postmark land, and the saved picture.
#include "Kelvara/Floating/LetterPaper.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"
#include "tests/Kelvara/Floating/RecordingPainter.hpp"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::app {
namespace {

using testing::DrawnPicture;
using testing::DrawnText;
using testing::RecordingDevice;

// The body makes five words, not six, because "softly" and "on" are joined by a line feed and not
// a space. The times in the tests below count on five.
SantaLetters::Written letter(bool niceList)
{
    SantaLetters::Written written;
    written.greeting = "Dear Ada,";
    written.body = { "Snow fell softly", "on the roof." };
    written.signOff = "Warmly,";
    written.postscript = "P.S. Hello!";
    written.niceList = niceList;
    return written;
}

class LetterPaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own pictures, made by the build.
        ASSERT_TRUE(letterArtAvailable());
        registerLetterFonts();
    }
    // Makes a new model and a new device on each call, so recordings do not pile up. The next call
    // destroys the old device, and with it the returned reference and any pointer from
    // pictureSized(). The painter is local and ends before the caller reads the recording.
    RecordingDevice& paintAt(double t, bool niceList = false)
    {
        model = std::make_unique<LetterModel>(letter(niceList), QDateTime(QDate(2026, 12, 24), QTime(9, 0)),
            Vec2 {}, false, [] { return 0.0; });
        device = std::make_unique<RecordingDevice>(QSize(420, 560));
        QPainter painter(device.get());
        LetterPaper::paint(painter, *model, t);
        return *device;
    }
    // The most opaque run holding the text; alpha -1 when none does.
    double alphaOf(const QString& text) const
    {
        // Starting at -1 keeps text that was never drawn apart from text drawn with alpha 0.
        double alpha = -1;
        for (const DrawnText& drawn : device->engine.texts)
            if (drawn.text.contains(text))
                alpha = std::max(alpha, drawn.alpha());
        return alpha;
    }
    // A recorded picture carries no name, so it is recognised by its pixel size. This works only
    // while the picture sought shares its size with no other one on the sheet; the first match
    // wins.
    const DrawnPicture* pictureSized(QSize size) const
    {
        const auto& pictures = device->engine.pictures;
        const auto found = std::find_if(
            pictures.begin(), pictures.end(), [&](const DrawnPicture& p) { return p.picture == size; });
        return found == pictures.end() ? nullptr : &*found;
    }

    std::unique_ptr<LetterModel> model;
    std::unique_ptr<RecordingDevice> device;
};

// Turns the -1 for text not drawn into 0, so that both ways of being unseen pass the same check.
double visible(double alpha)
{
    return std::max(alpha, 0.0);
}

TEST_F(LetterPaperTest, BeforeTheWritingOnlyPaperAndStampShow)
{
    // One word's time before 1.95, and a little more: revealed is just below -1, the last moment
    // before the greeting starts to show.
    paintAt(1.95 - 1.0 / 18 - 0.001);
    for (const char* text : { "Dear Ada,", "Snow", "Warmly,", "Santa", "NORTH POLE", "P.S." })
        EXPECT_LE(visible(alphaOf(QString::fromLatin1(text))), 0.0) << text;
    EXPECT_EQ(device->engine.pictures.size(), 2u); // the paper and the postage stamp
    EXPECT_EQ(device->engine.paths, 0); // no flourish
}

TEST_F(LetterPaperTest, WordsFadeInOneByOneAndTheGreetingComesFirst)
{
    // The fourth word ("fell" is the second) holds the line feed: "softly\n\non".
    paintAt(1.95 + 2.5 / 18);
    // With revealed at 2.5, the word at index i has alpha 2.5 - i held within 0 to 1: "Snow" (0)
    // and "fell" (1) are full, "softly" (2) is at 0.5 and "roof." (4) is still unseen. The
    // greeting goes one step ahead of index 0.
    EXPECT_DOUBLE_EQ(alphaOf(QStringLiteral("Dear Ada,")), 1);
    EXPECT_NEAR(alphaOf(QStringLiteral("Snow")), 1, 0.01);
    EXPECT_NEAR(alphaOf(QStringLiteral("fell")), 1, 0.01);
    EXPECT_NEAR(alphaOf(QStringLiteral("softly")), 0.5, 0.01);
    EXPECT_LE(visible(alphaOf(QStringLiteral("roof."))), 0.0);
    EXPECT_LE(visible(alphaOf(QStringLiteral("Warmly,"))), 0.0);
}

TEST_F(LetterPaperTest, TheSignOffShowsAtOnceAndTheFlourishFollowsTheName)
{
    // Five words: the sign-off at 5/18 + 1.95.
    const double signOff = 5.0 / 18 + 1.95;
    paintAt(signOff - 0.001);
    EXPECT_LE(visible(alphaOf(QStringLiteral("Warmly,"))), 0.0);
    paintAt(signOff + 0.47);
    EXPECT_DOUBLE_EQ(alphaOf(QStringLiteral("Warmly,")), 1);
    EXPECT_DOUBLE_EQ(alphaOf(QStringLiteral("Santa")), 1);
    // The name is fully opaque 0.47 s after the sign-off, yet no path is drawn; the flourish
    // starts between then and 0.6 s.
    EXPECT_EQ(device->engine.paths, 0);
    paintAt(signOff + 0.6);
    EXPECT_GT(device->engine.paths, 0);
}

TEST_F(LetterPaperTest, StampAndPostmarkLandInTheirPlaces)
{
    paintAt(LetterClock::everything, true);
    const QImage stamp = letterPicture(QStringLiteral("letter-stamp"));
    const QImage postmark = letterPicture(QStringLiteral("letter-postmark"));
    const DrawnPicture* stampDrawn = pictureSized(stamp.size());
    const DrawnPicture* postmarkDrawn = pictureSized(postmark.size());
    ASSERT_NE(stampDrawn, nullptr);
    ASSERT_NE(postmarkDrawn, nullptr);
    // Centres are compared because a turned picture's recorded box is wider than the picture but
    // keeps its centre.
    EXPECT_NEAR(stampDrawn->box.center().x(), 360, 0.5);
    EXPECT_NEAR(stampDrawn->box.center().y(), 64, 0.5);
    EXPECT_NEAR(stampDrawn->box.width(), 54, 0.5);
    EXPECT_NEAR(postmarkDrawn->box.center().x(), 312, 0.5);
    EXPECT_NEAR(postmarkDrawn->box.center().y(), 88, 0.5);
    EXPECT_NEAR(postmarkDrawn->opacity, 1, 1e-6);
    EXPECT_NEAR(alphaOf(QStringLiteral("DEC")), 0.85, 0.01);
    // Two factors multiply here, 0.85 * 0.9 = 0.765, since the recorded alpha is the pen colour's
    // alpha times the painter's opacity.
    EXPECT_NEAR(alphaOf(QStringLiteral("Nice List")), 0.85 * 0.9, 0.01);
    EXPECT_NEAR(alphaOf(QStringLiteral("P.S. Hello!")), 1, 0.01);

    // Halfway through the landing the postmark is half there, 1.2 times its size.
    paintAt(LetterClock::postmarkAt(5) + 0.075, true);
    // The pointer has to be fetched again, as paintAt() has replaced the device that held the old
    // recording.
    postmarkDrawn = pictureSized(postmark.size());
    ASSERT_NE(postmarkDrawn, nullptr);
    EXPECT_NEAR(postmarkDrawn->opacity, 0.5, 1e-6);
    // The centre is the same as after landing, so the postmark shrinks about its own middle.
    EXPECT_NEAR(postmarkDrawn->box.center().x(), 312, 0.5);
}

TEST_F(LetterPaperTest, ALetterOffTheNiceListHasNoStampOverTheSignature)
{
    paintAt(LetterClock::everything, false);
    // Below 0 means the text was not drawn at all, which is stricter than being transparent.
    EXPECT_LT(alphaOf(QStringLiteral("Nice List")), 0);
    EXPECT_EQ(pictureSized(letterPicture(QStringLiteral("letter-approved")).size()), nullptr);
}

TEST(LetterImage, TheSnowDotsAreFixed)
{
    const std::vector<LetterImage::SnowDot> dots = LetterImage::snowDots(1200, 1600);
    ASSERT_EQ(dots.size(), 260u);
    // The first dot is pinned to known numbers, so a change in how the dots are worked out shows
    // up here.
    EXPECT_NEAR(dots[0].radius, 3.66, 0.005);
    EXPECT_NEAR(dots[0].x, 314.80, 0.005);
    EXPECT_NEAR(dots[0].opacity, 0.842, 0.0005);
    // The last dot of a second call matches as well, so nothing carries over from one call to the
    // next.
    EXPECT_EQ(LetterImage::snowDots(1200, 1600)[259].x, dots[259].x);
}

TEST(LetterImage, IsTheWholeLetterAtTwelveHundredBySixteenHundred)
{
    const LetterModel model(
        letter(true), QDateTime(QDate(2026, 12, 24), QTime(9, 0)), {}, false, [] { return 0.0; });
    const QImage image = LetterImage::render(model);
    EXPECT_EQ(image.size(), QSize(1200, 1600));
    // The corner is the night sky; the middle is the paper.
    EXPECT_LT(QColor(image.pixel(2, 2)).lightness(), 90);
    // Lightness runs from 0 to 255; the gap between 90 and 180 leaves room for shading in the sky
    // and the paper.
    EXPECT_GT(QColor(image.pixel(600, 300)).lightness(), 180);
}

} // namespace
} // namespace kelvara::app
