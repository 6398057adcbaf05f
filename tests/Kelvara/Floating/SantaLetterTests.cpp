// Santa's letter panel on the offscreen platform: where it stands, one letter at a time with each hook
// once, its own end of animation, presses outside (not while saving), the tap that skips, and the picture
// it saves and copies.
#include "Kelvara/Floating/LetterStage.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SantaLetterView.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/Fakes/FakeClickMonitor.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// Runs the letter controller against a fake scheduler, click monitor and motion preference, so
// time passes and presses arrive when a test says so. Most tests open a letter through the
// fixture's show, reach its view and model through the controller's panel, and then press, save or
// copy as a user would. Beeps are counted, and the save chooser's answer is held until the test
// gives it, which lets a test act while a save is pending. The tests without the fixture check the
// file writing and the proposed file name on their own.
SantaLetters::Written letter()
{
    SantaLetters::Written written;
    written.greeting = "Dear Ada,";
    // These three words are the 3 in the 3.0 / 18 of the timing tests, so a longer body moves the
    // ends they expect.
    written.body = { "One two three" };
    written.signOff = "Love,";
    written.postscript = "P.S. Hi";
    return written;
}

class SantaLetterTest : public ::testing::Test {
protected:
    SantaLetterTest()
    {
        // The letter reads its time from the scheduler that runs its timers, so one advance moves
        // both together.
        controller.setClock([this] { return scheduler.now(); });
        controller.setBeep([this] { ++beeps; });
        // The chooser only records the proposal and the callback. Saving stays pending until the
        // test calls chosen, with a path or with nullopt for a cancel.
        controller.setSaveChooser(
            [this](const QString& proposed, std::function<void(std::optional<QString>)> done) {
                proposedPath = proposed;
                chosen = std::move(done);
            });
    }
    ~SantaLetterTest() override
    {
        // Members are destroyed after this body, so the panel closes and its deferred deletion
        // runs while the controller and the fakes still exist.
        controller.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The frame is read at the call, so a test can change or reset it before showing a letter.
    void show(int& closes, Vec2 point = { 720, 800 })
    {
        controller.show(letter(), point, frame, [&closes] { ++closes; });
    }
    // Looked up on each call, since another show may put a new view in place. Gives null when the
    // controller has no panel.
    SantaLetterView* view() const
    {
        return controller.panel() ? controller.panel()->findChild<SantaLetterView*>() : nullptr;
    }
    // Pending events run first, so a close that finishes through the event loop counts as done.
    bool closed()
    {
        QCoreApplication::processEvents();
        return controller.panel() == nullptr;
    }

    // The fakes stand before the controller because it is built with references to them;
    // destruction goes in reverse, so it is gone before they are.
    platform::FakeScheduler scheduler;
    platform::FakeClickMonitor clicks;
    platform::FakeMotionPreference motion;
    SantaLetterController controller { scheduler, &clicks, &motion };
    // The middle of this frame is (0 + 1440 / 2, 30 + 870 / 2) = (720, 465), the point the
    // placement and click tests count from.
    std::optional<kelvara::Rect> frame = kelvara::Rect { 0, 30, 1440, 870 };
    QString proposedPath;
    std::function<void(std::optional<QString>)> chosen;
    int beeps = 0;
};

TEST_F(SantaLetterTest, StandsInTheMiddleAndTheEnvelopeComesFromTheGift)
{
    int closes = 0;
    show(closes, { 100, 900 });
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(controller.panel()->geometry(), QRect(720 - 260, 465 - 350, 520, 700));
    // The offset is the gift's point less the panel's middle: 100 - 720 = -620 and 900 - 465 =
    // 435.
    EXPECT_EQ(view()->model().fromGift(), (Vec2 { -620, 435 }));

    // Without a screen the letter stands around the gift, and the envelope starts in its middle.
    frame.reset();
    show(closes, { 300, 400 });
    EXPECT_EQ(controller.panel()->geometry(), QRect(300 - 260, 400 - 350, 520, 700));
    EXPECT_EQ(view()->model().fromGift(), (Vec2 { 0, 0 }));
}

TEST_F(SantaLetterTest, ANewLetterEndsTheOldOneAndEachTimerFinishesOnlyItsOwn)
{
    int first = 0;
    int second = 0;
    show(first);
    // A QPointer turns null when its object is destroyed, so the last check can tell a deleted
    // model from one merely closed.
    QPointer<LetterModel> old = &view()->model();
    scheduler.advance(1);
    show(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    LetterModel& current = view()->model();
    // Three words: finished 3/18 + 3.55 s after opening, counted from the second letter's own start.
    const double end = 3.0 / 18 + 3.55;
    // The end is about 3.717 s after opening. The second letter opened at 1 s, so it is due at
    // 4.717 s on the scheduler; the checks fall at 3.707 s and 4.727 s.
    scheduler.advance(end - 1 - 0.01);
    EXPECT_FALSE(current.finished());
    scheduler.advance(1.02);
    EXPECT_TRUE(current.finished());
    EXPECT_FALSE(view()->animating());
    controller.close();
    // The second close finds nothing open and must not call the hook again.
    controller.close();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(SantaLetterTest, WithoutMotionTheLetterIsFinishedSoonerAtTheSameLetterTime)
{
    motion.reduce = true;
    int closes = 0;
    show(closes);
    LetterModel& model = view()->model();
    EXPECT_NEAR(view()->moment().t, LetterClock::writingStarts, 1e-9);
    EXPECT_NEAR(view()->moment().fade, 0, 1e-9);
    EXPECT_TRUE(view()->buttonRow()->isVisible());
    // The end comes at 3 / 18 + 1.6 = 1.767 s here, 1.95 s sooner than with motion. The checks
    // stand 0.01 s on either side of it.
    scheduler.advance(3.0 / 18 + 1.6 - 0.01);
    EXPECT_FALSE(model.finished());
    scheduler.advance(0.02);
    EXPECT_TRUE(model.finished());
    // Closing removes the window at once.
    controller.close();
    EXPECT_TRUE(closed());
}

TEST_F(SantaLetterTest, PressesOutsideCloseItButNotWhileSaving)
{
    int closes = 0;
    show(closes);
    clicks.click(720, 465); // on the letter
    EXPECT_FALSE(closed());
    view()->model().onSave();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(controller.saving());
    // The panel spans x 460 to 979 and y 115 to 814, so (10, 10) is outside it; the pending
    // chooser alone keeps the letter open.
    clicks.click(10, 10);
    EXPECT_FALSE(closed());
    // A cancel ends the saving but leaves the letter up, so the same press now closes it.
    chosen(std::nullopt);
    EXPECT_FALSE(controller.saving());
    clicks.click(10, 10);
    EXPECT_TRUE(closed());
    EXPECT_EQ(closes, 1);
}

TEST_F(SantaLetterTest, ATapOnThePaperSkipsToTheEndButNotDuringTheFlight)
{
    int closes = 0;
    show(closes);
    SantaLetterView* letterView = view();
    const QPoint onPaper = LetterStage::layout(0).paper.center().toPoint();
    scheduler.advance(0.8);
    // At 0.8 s the tap changes nothing; the same tap at 1.4 s skips.
    QTest::mouseClick(letterView, Qt::LeftButton, {}, onPaper);
    EXPECT_FALSE(letterView->model().skipped());
    scheduler.advance(0.6);
    QTest::mouseClick(letterView, Qt::LeftButton, {}, onPaper);
    EXPECT_TRUE(letterView->model().skipped());
    EXPECT_TRUE(letterView->model().finished());
    // The scheduler still stands at 1.4 s, so the tap itself has moved the letter to its last
    // moment.
    EXPECT_EQ(letterView->moment().t, LetterClock::everything);
    EXPECT_FALSE(letterView->animating());
    EXPECT_TRUE(letterView->buttonRow()->isVisible());
}

TEST_F(SantaLetterTest, CloseButtonClosesAndTheButtonsWaitForTheUnfoldedPaper)
{
    int closes = 0;
    show(closes);
    SantaLetterView* letterView = view();
    scheduler.advance(1.9);
    // Calling frame by hand brings the view to the scheduler's time, 1.9 s and then 2.0 s, without
    // relying on an animation tick.
    letterView->frame();
    EXPECT_FALSE(letterView->buttonRow()->isVisible());
    scheduler.advance(0.1);
    letterView->frame();
    EXPECT_TRUE(letterView->buttonRow()->isVisible());
    letterView->findChild<QPushButton*>(QStringLiteral("letterClose"))->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(closes, 1);
}

TEST_F(SantaLetterTest, SavesTheWholePictureUnderTheOpeningDateEvenAfterClosing)
{
    QTemporaryDir folder;
    int closes = 0;
    show(closes);
    const QDate opened = view()->model().date().date();
    view()->model().onSave();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(proposedPath, proposedLetterPath(opened));
    EXPECT_TRUE(QFileInfo(proposedPath).fileName().startsWith(QStringLiteral("Letter from Santa - ")));
    EXPECT_TRUE(proposedPath.endsWith(QStringLiteral(".png")));
    // "Close" while the dialog is open: the file is still written.
    controller.close();
    const QString target = folder.filePath(QStringLiteral("letter.png"));
    chosen(target);
    QImage saved(target);
    EXPECT_EQ(saved.size(), QSize(1200, 1600));
    EXPECT_EQ(beeps, 0);
}

TEST(LetterFile, AFailedWriteLeavesNoPartialFileAndASuccessfulOneReplaces)
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    // A folder where the file should go: the write fails and nothing is left beside it.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("taken.png")));
    EXPECT_FALSE(writeLetterFile(dir.filePath(QStringLiteral("taken.png")), QByteArray("png bytes")));
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("taken.png") });
    // A missing parent folder is a failure too: the writer does not create it.
    EXPECT_FALSE(
        writeLetterFile(dir.filePath(QStringLiteral("missing/letter.png")), QByteArray("png bytes")));

    const QString path = dir.filePath(QStringLiteral("letter.png"));
    ASSERT_TRUE(writeLetterFile(path, QByteArray("old")));
    ASSERT_TRUE(writeLetterFile(path, QByteArray("new bytes")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading back exactly the second bytes rules out both appending and keeping the old file.
    EXPECT_EQ(file.readAll(), QByteArray("new bytes"));
}

TEST_F(SantaLetterTest, AFailedSaveBeepsAndTheLetterStays)
{
    QTemporaryDir folder;
    int closes = 0;
    show(closes);
    view()->model().onSave();
    // The folder does not exist, so the write fails after the user has already chosen.
    chosen(folder.filePath(QStringLiteral("no/such/folder/letter.png")));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(closed());
}

TEST_F(SantaLetterTest, CopyPutsThePictureAndItsPngBytesOnTheClipboard)
{
    int closes = 0;
    show(closes);
    view()->model().onCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The clipboard carries two forms, an image and encoded PNG bytes. Each is checked by itself,
    // since a program may ask for either one.
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(1200, 1600));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1200, 1600));
}

// A slash in a locale's date would act as a folder separator: a name with 12/24 in it would land
// in a folder ending in 12. Comparing the folders catches that. The locale is passed in, so the
// expected English name does not depend on the machine.
TEST(LetterFileName, TheDateIsMadeSafeForAFileName)
{
    const QString path
        = proposedLetterPath(QDate(2026, 12, 24), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Letter from Santa - Dec 24, 2026.png"));
    // Whatever the locale writes in its date, the file stays in the same folder.
    for (const QLocale& locale : { QLocale(QLocale::Persian, QLocale::Iran),
             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China) })
        EXPECT_EQ(QFileInfo(proposedLetterPath(QDate(2026, 12, 24), locale)).dir(), QFileInfo(path).dir())
            << locale.name().toStdString();
}

} // namespace
} // namespace kelvara::app
