// A moving card hands out its video: made by a job the test drives, reused while nothing it shows changed,
// cancelled without a trace, and passed to Copy, Save…, Show in folder and Email. Files given to other
// programs outlive the next card and go after a day.
#include "Kelvara/Cards/CardFiles.hpp"
#include "tests/Kelvara/Floating/SnowCardActionsFixture.hpp"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace kelvara::app::testing {
namespace {

using SnowCardVideoWriter::Outcome;

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The job is driven by hand: after copy() the model stays in the exporting state until
// jobs.finish() delivers an outcome, and only then is the clipboard looked at.
TEST_F(SnowCardActionsTest, CopyMakesTheVideoInAFolderOfItsOwnAndPutsItsFileOnTheClipboard)
{
    show(SnowCardKind::moving);
    model().copy();
    ASSERT_EQ(jobs.started.size(), 1u);
    EXPECT_TRUE(model().exporting());
    EXPECT_EQ(model().progress(), 0.0);
    const QString path = jobs.started[0].job.path;
    EXPECT_TRUE(insideCardFolder(path)) << path.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Snow card for Bo.mp4"));
    // A UUID written without braces is 32 hex digits and 4 hyphens, 36 characters, so the last
    // part of the directory path shows that the video has a folder to itself.
    EXPECT_EQ(QFileInfo(path).absolutePath().section(u'/', -1).size(), 36) << "a UUID folder";
    EXPECT_EQ(jobs.started[0].job.card.size(), QSize(1080, 1080));
    EXPECT_EQ(jobs.started[0].job.scene.height, 1080);

    model().copy(); // busy: nothing more
    EXPECT_EQ(jobs.started.size(), 1u);
    jobs.finish(0);
    EXPECT_FALSE(model().exporting());
    EXPECT_EQ(model().progress(), 1.0);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front(), QUrl::fromLocalFile(path));
    // GNOME's file manager reads this type: the first line is the verb, "copy" or "cut", and the
    // file URLs follow one to a line. Plain URLs alone do not carry the verb.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
        "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    // The same clipboard data also holds a PNG still, for programs that take a picture but no
    // file.
    QImage still;
    EXPECT_TRUE(still.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(model().status(), QStringLiteral("Video copied. Paste it into a chat (Messages, WhatsApp…)."));
    EXPECT_EQ(beeps, 0);
}

TEST_F(SnowCardActionsTest, AnUnchangedCardReusesItsVideoAndAnyChangeMakesANewOne)
{
    show(SnowCardKind::moving);
    model().copy();
    jobs.finish(0);
    model().share();
    // Sharing after copying starts no second job, so the count stays at 1 and the file manager is
    // shown the very path the first job wrote.
    ASSERT_EQ(jobs.started.size(), 1u) << "the same video, at once";
    ASSERT_EQ(files.shownItems.size(), 1u);
    EXPECT_EQ(QString::fromStdString(files.shownItems[0]), jobs.started[0].job.path);
    EXPECT_FALSE(model().exporting());

    // Each entry changes one thing and nothing is undone between them, so every step differs from
    // the step before by that one property.
    const std::vector<std::pair<const char*, std::function<void(SnowCardModel&)>>> changes = {
        { "message", [](SnowCardModel& m) { m.setMessage(QStringLiteral("Let it snow")); } },
        { "design", [](SnowCardModel& m) { m.setDesign(SnowCardDesign::nightSky); } },
        { "size", [](SnowCardModel& m) { m.setSize(SnowCardSize::story); } },
        { "friend", [](SnowCardModel& m) { m.setTo(QStringLiteral("Di")); } },
        { "sender", [](SnowCardModel& m) { m.setFrom(QStringLiteral("Eve")); } },
    };
    for (const auto& [what, change] : changes) {
        // Read before the change, this count is also the index of the job to come. In the first
        // round it is 1: the new job is started[1], and its path is compared with that of
        // started[0].
        const std::size_t before = jobs.started.size();
        change(model());
        model().copy();
        ASSERT_EQ(jobs.started.size(), before + 1) << what;
        EXPECT_NE(jobs.started.back().job.path, jobs.started[before - 1].job.path) << what;
        jobs.finish(before);
    }
    // The story size was set in the third step and stayed through the friend and sender steps, so
    // the last job still draws 1080 by 1920.
    EXPECT_EQ(jobs.started.back().job.card.size(), QSize(1080, 1920));

    // A video removed behind the card's back is made again.
    QFile::remove(jobs.started.back().job.path);
    model().copy();
    // One video for the first copy, one for each of the five changes and one for the removed file
    // make 7, which is changes.size() + 2. The card itself did not change before this copy.
    EXPECT_EQ(jobs.started.size(), changes.size() + 2);
}

TEST_F(SnowCardActionsTest, AFailedVideoSaysSoAndDropsTheHandOff)
{
    show(SnowCardKind::moving);
    // The clipboard belongs to the whole application, so URLs left there by an earlier test would
    // look like a hand-off from this one.
    QGuiApplication::clipboard()->clear();
    model().copy();
    jobs.finish(0, Outcome::write);
    EXPECT_FALSE(model().exporting());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(model().status(), QStringLiteral("The video could not be made. Try again, or pick Picture."));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An emptied clipboard may give no data object at all or one without URLs; both mean that no
    // file was handed over.
    EXPECT_TRUE(data == nullptr || data->urls().isEmpty());
    model().copy();
    EXPECT_EQ(jobs.started.size(), 2u) << "nothing to reuse";
}

TEST_F(SnowCardActionsTest, CancellingOrClosingStopsTheJobAndItsLateOutcomeIsIgnored)
{
    const struct {
        const char* how;
        bool close;
    } cases[] = { { "cancel", false }, { "close", true } };
    for (const auto& each : cases) {
        // Clearing the recorded jobs makes index 0 the job of this round, and clearing the shown
        // items keeps one round's hand-offs out of the next.
        jobs = {};
        files.shownItems.clear();
        show(SnowCardKind::moving);
        // Taken while the card is open, and read further down only on the cancel path, where the
        // card is still there.
        SnowCardModel* card = controller.model();
        model().share();
        ASSERT_EQ(jobs.started.size(), 1u);
        if (each.close)
            controller.close();
        else
            model().cancelVideo();
        // The job is told to stop through its cancel flag. The outcome arrives separately, which
        // is why the test can deliver it late.
        EXPECT_TRUE(jobs.started[0].cancel->cancelled()) << each.how;
        if (!each.close) {
            EXPECT_FALSE(card->exporting());
        }
        jobs.finish(0, Outcome::cancelled);
        jobs.finish(0); // even a late success is not handed on
        EXPECT_TRUE(files.shownItems.empty()) << each.how;
        // Being cancelled is not a failure: unlike Outcome::write, it brings neither a beep nor,
        // on a card left open, a status.
        EXPECT_EQ(beeps, 0);
        if (!each.close) {
            EXPECT_FALSE(card->status().has_value());
            model().share();
            // The cancelled job left nothing to reuse, so sharing again raises the count from 1 to
            // 2.
            EXPECT_EQ(jobs.started.size(), 2u) << "a fresh job";
            controller.close();
        }
    }
}

TEST_F(SnowCardActionsTest, SaveWritesTheVideoWhereChosenAndRefusesThePartialName)
{
    show(SnowCardKind::moving);
    model().save();
    jobs.finish(0);
    // The chooser is looked for after the job has finished, when there is a video to save.
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(proposedPath.endsWith(QStringLiteral("/Snow card for Bo.mp4"))) << proposedPath.toStdString();
    const QString target = root.filePath(QStringLiteral("mine.mp4"));
    // std::exchange empties `chosen` before the answer is given. The later ASSERT_TRUE(chosen) can
    // then pass only if the second save() opened the chooser anew.
    std::exchange(chosen, nullptr)(partialCardPath(target));
    EXPECT_EQ(beeps, 1);
    // Answering with the partial name must not lead to a write under the final name either.
    EXPECT_FALSE(QFile::exists(target));

    model().save(); // the same card: the same video, the chooser at once
    ASSERT_TRUE(chosen);
    EXPECT_EQ(jobs.started.size(), 1u);
    std::exchange(chosen, nullptr)(target);
    EXPECT_EQ(contents(target), contents(jobs.started[0].job.path));
    EXPECT_EQ(model().status(), QStringLiteral("Saved."));
}

TEST_F(SnowCardActionsTest, EmailOfAVideoAttachesItOrCopiesItIntoVideosKelvaraWithAFreeName)
{
    show(SnowCardKind::moving);
    model().setEmailTo(QStringLiteral("ana@example.com"));
    model().email();
    jobs.finish(0);
    // First the plain case: a mail route opens and takes the video as an attachment straight from
    // the card folder, without a copy.
    ASSERT_EQ(mail.composed.size(), 1u);
    EXPECT_EQ(QString::fromStdString(mail.composed[0].draft.attachment), jobs.started[0].job.path);
    EXPECT_EQ(model().status(), QStringLiteral("Your email is ready in your mail app. Press Send."));

    // With both routes refusing, email() falls back to copying the video into the user's videos,
    // showing it and opening a mail link.
    mail.opens[platform::MailRoute::portal] = false;
    mail.opens[platform::MailRoute::mailCommand] = false;
    const QString kelvara = QDir(videosFolder()).filePath(QStringLiteral("Kelvara"));
    const QString names[] = { QStringLiteral("Snow card for Bo.mp4"),
        QStringLiteral("Snow card for Bo 2.mp4"), QStringLiteral("Snow card for Bo 3.mp4") };
    // The same request three times: each round finds the names of the earlier rounds taken, so the
    // copies become the plain name, then " 2", then " 3", and none is overwritten.
    for (const QString& name : names) {
        files.shownItems.clear();
        mail.links.clear();
        now = now.addSecs(5);
        model().email();
        const QString copy = QDir(kelvara).filePath(name);
        EXPECT_EQ(contents(copy), contents(jobs.started[0].job.path)) << name.toStdString();
        ASSERT_EQ(files.shownItems.size(), 1u);
        EXPECT_EQ(QString::fromStdString(files.shownItems[0]), copy);
        EXPECT_EQ(mail.links.size(), 1u);
        // value(0) gives an empty URL when the list is empty, so a missing URL fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().value(0), QUrl::fromLocalFile(copy));
        EXPECT_EQ(model().status(),
            QStringLiteral("Video saved in Videos › Kelvara. Drag it into the email, then Send."));
    }
    // The attachment and all three copies came from the one video.
    EXPECT_EQ(jobs.started.size(), 1u);

    // No videos folder to copy into: a beep, the card stays below the mail program.
    controller.setOutlets([this] {
        // The new set replaces the outlets as a whole, so the ones still needed are filled in
        // again and the videos folder keeps its default.
        SnowCardController::Outlets outlets;
        outlets.mail = &mail;
        outlets.files = &files;
        outlets.folder = [this] { return folder.path(); };
        outlets.startVideo = jobs.starter();
        outlets.now = [this] { return now; };
        return outlets;
    }());
    // Counting from zero ties the single beep to this last request.
    beeps = 0;
    now = now.addSecs(5);
    model().email();
    EXPECT_EQ(beeps, 1);
}

TEST_F(SnowCardActionsTest, HandedOnFilesOutliveTheNextCardAndGoAfterADay)
{
    show(SnowCardKind::moving);
    model().save(); // made for the save only: goes with the card
    jobs.finish(0);
    // An empty answer is a chooser closed without a choice, so this video is never given to
    // anyone.
    std::exchange(chosen, nullptr)(std::nullopt);
    const QString forSave = jobs.started[0].job.path;
    model().setMessage(QStringLiteral("Copy me"));
    model().copy();
    // The changed message forced a second video, which makes this job number 1. Both files now lie
    // in the card folder with different fates.
    jobs.finish(1);
    const QString copied = jobs.started[1].job.path;
    ASSERT_TRUE(QFile::exists(forSave));

    now = now.addSecs(60);
    show(); // the next card
    EXPECT_FALSE(QFile::exists(forSave));
    EXPECT_TRUE(QFile::exists(copied));
    now = now.addSecs(3600);
    // This card needs no job to be driven: its file is shown as soon as share() returns.
    model().share();
    ASSERT_EQ(files.shownItems.size(), 1u);
    const QString shown = QString::fromStdString(files.shownItems[0]);
    controller.close();
    EXPECT_TRUE(QFile::exists(copied));
    EXPECT_TRUE(QFile::exists(shown));

    // Measured from the copy, the clock has moved 60 + 3600 + keptSeconds - 60, so the copied file
    // is an hour past the limit. The shown file was made 3660 seconds later and is 60 seconds
    // short of it.
    now = now.addSecs(SnowCardFolder::keptSeconds - 60);
    show();
    EXPECT_FALSE(QFile::exists(copied)) << "a day old";
    EXPECT_TRUE(QFile::exists(shown)) << "not yet a day old";
    EXPECT_TRUE(QFile::exists(videosFolder())) << "nothing outside the card folder is touched";
}

} // namespace
} // namespace kelvara::app::testing
