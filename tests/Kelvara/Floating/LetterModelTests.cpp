// The letter's model: its words, its clock, its date, its two one-way flags and where its pictures are
// found (a miss is looked for again, a hit is kept).
#include "Kelvara/Floating/LetterModel.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// Fixes the greeting, sign-off and postscript so that the tests vary only the body lines, which
// are moved in rather than copied.
SantaLetters::Written letterWith(std::vector<std::string> body)
{
    SantaLetters::Written letter;
    letter.greeting = "Dear Ada,";
    letter.body = std::move(body);
    letter.signOff = "Love,";
    letter.postscript = "P.S. The elves say hello.";
    return letter;
}

TEST(LetterWords, SplitAtPlainSpacesKeepingEmptiesAndLineFeeds)
{
    // The body lines are joined with one line feed between them and then cut at each plain space,
    // so a word can hold a line feed or a tab. Two spaces give an empty word between them, outer
    // spaces give empty words at the ends, and an empty body still gives one empty word.
    const struct {
        std::vector<std::string> body;
        QStringList words;
    } cases[] = {
        { { "Hello there", "friend" }, { "Hello", "there\nfriend" } },
        { { "Hello  there" }, { "Hello", "", "there" } },
        { {}, { "" } },
        { { " snow " }, { "", "snow", "" } },
        { { "tab\there", "", "end" }, { "tab\there\n\nend" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(letterWords(c.body), c.words) << c.words.join(QLatin1Char('|')).toStdString();
}

TEST(LetterClock, PaperPhasesFollowTheWordCount)
{
    // W = 18: the words take one second, the sign-off shows at 2.95, the postmark lands at 3.75.
    const struct {
        // The rows follow revealed = (t - 1.95) * 18: t = 0 gives -35.1 and t = 3.35 gives 25.2.
        // It is held neither at 0 nor at the word count, while the other three values stay within
        // 0 to 1. The signature is half there 0.4 s after the sign-off shows, the stamp 0.075 s
        // after it begins to land.
        double t;
        double revealed, signature, stamp, postscript;
    } cases[] = {
        { 0, -35.1, 0, 0, 0 },
        { 1.95 - 1.0 / 18, -1, 0, 0, 0 },
        { 1.95 + 2.5 / 18, 2.5, 0, 0, 0 },
        { 2.95 + 0.4, 25.2, 0.5, 0, 0 },
        { 3.75 + 0.075, 33.75, 1, 0.5, 0.1875 },
        { 1000, 17964.9, 1, 1, 1 },
    };
    for (const auto& c : cases) {
        const LetterClock::Paper p = LetterClock::paper(c.t, 18);
        EXPECT_NEAR(p.revealed, c.revealed, 1e-9) << c.t;
        EXPECT_NEAR(p.signature, c.signature, 1e-9) << c.t;
        EXPECT_NEAR(p.stamp, c.stamp, 1e-9) << c.t;
        EXPECT_NEAR(p.stampScale, 1.4 - 0.4 * c.stamp, 1e-9) << c.t;
        EXPECT_NEAR(p.postscript, c.postscript, 1e-9) << c.t;
    }
    // The finish is the word time, W / 18, plus 3.55 s. The flag takes off the 1.95 s before the
    // first word: 4.55 - 1.95 = 2.6.
    EXPECT_NEAR(LetterClock::finishAfter(18, false), 4.55, 1e-9);
    EXPECT_NEAR(LetterClock::finishAfter(18, true), 2.6, 1e-9);
    EXPECT_NEAR(LetterClock::finishAfter(1, false), 1.0 / 18 + 3.55, 1e-9);
}

TEST(LetterClock, TheEnvelopeLeavesAsThePaperRises)
{
    // Halfway through the drop: the envelope half faded and 40 pt down, the paper 60 pt low and folded.
    const LetterClock::Envelope envelope = LetterClock::envelope(1.25);
    EXPECT_NEAR(1 - envelope.departure, 0.5, 1e-9);
    EXPECT_NEAR(160 * envelope.departure * envelope.departure, 40, 1e-9);
    const LetterClock::Sheet sheet = LetterClock::sheet(1.25);
    EXPECT_NEAR(sheet.drop, 60, 1e-9);
    EXPECT_NEAR(sheet.heightScale, 0.34, 1e-9);
    // The sheet is at full height at 1.95, the same moment at which revealed reaches 0, so the
    // words begin on open paper.
    EXPECT_NEAR(LetterClock::sheet(1.95).heightScale, 1, 1e-9);
    EXPECT_NEAR(LetterClock::envelope(0).arrival, 0, 1e-9);
    EXPECT_NEAR(LetterClock::envelope(0.25).arrival, 0.75, 1e-9);
    EXPECT_NEAR(LetterClock::envelope(0.625).seal, 0.5, 1e-9);

    // The envelope starts at the gift, but x is not let below -150 and y is held between -200 and
    // 230. A gift inside those bounds, such as (90, -30), is itself the start.
    const struct {
        Vec2 gift, start;
    } starts[] = {
        { { -400, 400 }, { -150, 230 } },
        { { 0, -400 }, { 0, -200 } },
        { { 90, -30 }, { 90, -30 } },
    };
    for (const auto& c : starts)
        EXPECT_EQ(LetterClock::envelopeStart(c.gift), c.start);
}

TEST(LetterClock, ReducedMotionStartsUnfoldedAndFadesIn)
{
    // Reduced motion adds 1.95 to the elapsed time, which passes over the envelope and the
    // unfolding, and fades in over 0.4 s instead: 0.2 s in, t is 2.15 and the fade 0.5. Skipping
    // wins over both: t jumps to 1000, where the phases have long ended, with no fade.
    const struct {
        double elapsed;
        bool reduce, skipped;
        double t, fade;
    } cases[] = {
        { 0.3, false, false, 0.3, 1 },
        { 0, true, false, 1.95, 0 },
        { 0.2, true, false, 2.15, 0.5 },
        { 3, true, false, 4.95, 1 },
        { 0.1, true, true, 1000, 1 },
        { 0.1, false, true, 1000, 1 },
    };
    for (const auto& c : cases) {
        const LetterClock::Moment m = LetterClock::moment(c.elapsed, c.reduce, c.skipped);
        EXPECT_NEAR(m.t, c.t, 1e-9) << c.elapsed;
        EXPECT_NEAR(m.fade, c.fade, 1e-9) << c.elapsed;
    }
}

TEST(LetterDate, PostmarkAndFileNameInAFixedLocale)
{
    // The locales are named here so that the result does not hang on the settings of the machine
    // running the test.
    const QDate eve(2026, 12, 24);
    EXPECT_EQ(
        letterDate(eve, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("Dec 24, 2026"));
    EXPECT_EQ(
        letterDate(eve, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("24 Dec 2026"));
    // One minute before midnight, the postmark must still carry the 24th.
    const LetterModel model(
        letterWith({ "Hi" }), QDateTime(eve, QTime(23, 59)), {}, false, [] { return 0.0; });
    EXPECT_EQ(
        model.postmarkDate(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("DEC 24, 2026"));
    // Slashes, colons and backslashes become hyphens; spaces stay.
    EXPECT_EQ(fileSafe(QStringLiteral("24/12/2026 a:b\\c")), QStringLiteral("24-12-2026 a-b-c"));
}

TEST(LetterModelFlags, SkippedAndFinishedTurnTrueOnceAndTellOnce)
{
    double now = 5;
    // The clock reads now by reference, so now is declared first and outlives the model.
    LetterModel model(
        letterWith({ "One two" }), QDateTime::currentDateTime(), { 10, 20 }, false, [&] { return now; });
    EXPECT_EQ(model.start(), 5);
    EXPECT_EQ(model.wordCount(), 2);
    // The spies must be connected before the setters run, or they would miss the signals they
    // count.
    QSignalSpy skipped(&model, &LetterModel::skippedChanged);
    QSignalSpy finished(&model, &LetterModel::finishedChanged);
    model.setSkipped(true);
    model.setSkipped(true);
    model.setFinished(true);
    // A flag that is set stays set: this call neither clears it nor sends a second signal.
    model.setFinished(false);
    EXPECT_TRUE(model.skipped());
    EXPECT_TRUE(model.finished());
    EXPECT_EQ(skipped.count(), 1);
    EXPECT_EQ(finished.count(), 1);
}

// Each test gets its own fixture and so its own empty folder, which QTemporaryDir deletes at the
// end.
class PictureShelfTest : public ::testing::Test {
protected:
    void put(const char* name)
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels until it is filled.
        picture.fill(Qt::red);
        // ASSERT leaves only this helper, not the test that called it; that test goes on, marked
        // as failed.
        ASSERT_TRUE(picture.save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }
    QTemporaryDir folder;
};

TEST_F(PictureShelfTest, AvailabilityIsAskedAgainEveryTime)
{
    PictureShelf shelf(folder.path());
    // Four of the five needed pictures; the postmark is held back, so the answer must be no until
    // it is put there.
    for (const char* name :
        { "letter-paper", "letter-envelope-closed", "letter-envelope-open", "letter-stamp" })
        put(name);
    EXPECT_FALSE(shelf.letterArtAvailable());
    put("letter-postmark");
    EXPECT_TRUE(shelf.letterArtAvailable());
    // The seals and the approval picture are drawn when there but are not needed.
    EXPECT_FALSE(shelf.has(QStringLiteral("letter-approved")));
    // A yes is not remembered either: taking one needed file away turns the answer back to no.
    QFile::remove(folder.filePath(QStringLiteral("letter-stamp.png")));
    EXPECT_FALSE(shelf.letterArtAvailable());
}

TEST_F(PictureShelfTest, MissesAreLookedForAgainAndHitsAreKept)
{
    PictureShelf shelf(folder.path());
    EXPECT_TRUE(shelf.picture(QStringLiteral("letter-seal-left")).isNull());
    put("letter-seal-left");
    EXPECT_EQ(shelf.picture(QStringLiteral("letter-seal-left")).size(), QSize(4, 4));
    QFile::remove(folder.filePath(QStringLiteral("letter-seal-left.png")));
    // The file is gone, so this picture can only come from the shelf's memory.
    EXPECT_EQ(shelf.picture(QStringLiteral("letter-seal-left")).size(), QSize(4, 4));
    // A file that is not a picture is a miss too, and not remembered.
    QFile broken(folder.filePath(QStringLiteral("letter-stamp.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png");
    // Closing flushes the text to disk before the shelf reads the file; put() then overwrites it
    // under the same name.
    broken.close();
    EXPECT_TRUE(shelf.picture(QStringLiteral("letter-stamp")).isNull());
    put("letter-stamp");
    EXPECT_FALSE(shelf.picture(QStringLiteral("letter-stamp")).isNull());
    // What one shelf remembers is not shared: this new one has no folder and finds nothing, though
    // the shelf above now holds the stamp.
    EXPECT_TRUE(PictureShelf(QString()).picture(QStringLiteral("letter-stamp")).isNull());
}

} // namespace
} // namespace kelvara::app
