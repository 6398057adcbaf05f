/*
 * Shows the updates section and the move window as real widgets and checks the texts and states a
 * user would meet. The section is built on a started Updater with fake services, and clicks on it
 * act on that Updater. The move window gets callbacks in place of a real move, so a test decides
 * how the move ends. Results that arrive later are awaited with qWaitFor, which keeps the event
 * loop running.
 */
#include "Kelvara/Kit/MovePicture.hpp"
#include "Kelvara/Updates/AppFolder.hpp"
#include "Kelvara/Updates/MoveWindow.hpp"
#include "Kelvara/Updates/UpdateWindow.hpp"
#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Updates/UpdatesSection.hpp"
#include "KelvaraFolders.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara::app {

namespace {

using test::saveScreenshot;

// Holds the fakes so that a test can look at them after the updater has used them. The tests
// declare it before the updater, so it is destroyed after the updater.
struct SectionFixture {
    std::unique_ptr<Updater> make(bool portable, AppLocation::Verdict verdict, const QString& feed)
    {
        UpdateConfig config;
        config.feedUrl = QUrl(feed);
        config.publicKey = QByteArray(32, 'k');
        // The folder is only named, not created. The last field of RunningCopy is left empty,
        // which the section shows as "(?)" after the version.
        auto updater = std::make_unique<Updater>(config,
            RunningCopy { folder.path() + QStringLiteral("/Kelvara"), portable, QStringLiteral("1.4.0"), {} },
            verdict, UpdaterServices { scheduler, notices, session, launcher, defaults });
        updater->start();
        return updater;
    }
    QTemporaryDir folder;
    platform::FakeScheduler scheduler;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeProcessLauncher launcher;
    platform::FakeDefaults defaults;
};

TEST(UpdatesSection, CopiesThatDoNotUpdateThemselvesExplainWhyAndStillOfferTheButton)
{
    struct Case {
        const char* name;
        bool portable;
        AppLocation::Verdict verdict;
        QString feed;
        QString subtitle;
    };
    const QString feed = QStringLiteral("https://updates.invalid/feed.json");
    // Each row has one reason for not updating: no feed, not portable, or a place the app should
    // first move away from. The other values are those of a copy that could update itself.
    const std::vector<Case> cases {
        { "test build", true, {}, {}, QStringLiteral("Off in test builds") },
        { "system install", false, {}, feed,
            QStringLiteral("Your system's software updates keep Kelvara current") },
        { "in Downloads", true, AppLocation::Verdict::move(AppLocation::Reason::downloads), feed,
            QStringLiteral("Once Kelvara is in your Applications folder") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionFixture fixture;
        auto updater = fixture.make(c.portable, c.verdict, c.feed);
        UpdatesSection section(*updater);
        EXPECT_EQ(section.switchSubtitleLabel()->text(), c.subtitle);
        // Only the switch is disabled. The button stays usable, so that a press can give the
        // reason as a notice.
        EXPECT_FALSE(section.autoSwitch()->isEnabled());
        EXPECT_EQ(section.versionTitleLabel()->text(), QStringLiteral("Kelvara 1.4.0 (?)"));
        EXPECT_EQ(section.versionSubtitleLabel()->text(), QStringLiteral("The version on this computer"));
        EXPECT_EQ(section.button()->text(), QStringLiteral("Check for Updates…"));
        EXPECT_TRUE(section.button()->isEnabled());
        section.button()->click();
        EXPECT_TRUE(updater->notice().has_value()); // pressing it explains why
    }
}

TEST(UpdatesSection, FollowsTheSwitchAndTheChecks)
{
    SectionFixture fixture;
    // The loopback address keeps the check on this computer. The test needs the check to end, not
    // to succeed.
    auto updater = fixture.make(true, {}, QStringLiteral("https://127.0.0.1:1/feed.json"));
    UpdatesSection section(*updater);
    section.resize(520, section.sizeHint().height());
    saveScreenshot(section, QStringLiteral("updates-section"));
    EXPECT_TRUE(section.autoSwitch()->isEnabled());
    EXPECT_TRUE(section.autoSwitch()->isChecked());
    EXPECT_EQ(section.switchSubtitleLabel()->text(),
        QStringLiteral("Quietly, while your computer is locked or asleep. Nothing to click"));
    EXPECT_EQ(section.versionSubtitleLabel()->text(), QStringLiteral("Not checked yet"));

    // One click has to reach three places: the updater, the stored setting and the subtitle.
    section.autoSwitch()->click();
    EXPECT_FALSE(updater->installsAutomatically());
    EXPECT_FALSE(fixture.defaults.boolValue("updates.downloadAutomatically"));
    EXPECT_EQ(section.switchSubtitleLabel()->text(),
        QStringLiteral("Off: use Check for Updates… to look for a new version"));

    section.button()->click(); // a check runs: the button waits for it
    // The button must be disabled as soon as click returns, before the event loop has run, so a
    // second check cannot be started by pressing again.
    EXPECT_FALSE(section.button()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.button()->isEnabled(); }, 30'000));
}

TEST(UpdatesSection, LastCheckedReadsRelativeToNow)
{
    // The current time is passed in, so the results do not depend on when the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-16T15:00:00"), Qt::ISODate);
    struct Case {
        qint64 secondsAgo;
        QString reads;
    };
    // The rows sit at the edges of the units: 60 seconds is the first full minute, 59 * 60 still
    // reads in minutes, and 24 * 3600 reads as "yesterday" and not as 24 hours.
    for (const Case& c :
        std::vector<Case> { { 5, QStringLiteral("just now") }, { 60, QStringLiteral("1 minute ago") },
            { 59 * 60, QStringLiteral("59 minutes ago") }, { 2 * 3600, QStringLiteral("2 hours ago") },
            { 24 * 3600, QStringLiteral("yesterday") }, { 3 * 24 * 3600, QStringLiteral("3 days ago") } })
        EXPECT_EQ(relativeTime(now.addSecs(-c.secondsAgo), now), c.reads) << c.secondsAgo;
}

TEST(MoveWindow, AFailedMoveTurnsToTheStepsByHand)
{
    int moves = 0;
    int notNows = 0;
    const QString message
        = QStringLiteral("Kelvara couldn't copy itself into Applications (No space left on device).");
    // The move callback reports its failure at once, from inside the call. The window must still
    // read as working right after the click, and turns to the manual steps only once the event
    // loop runs.
    MoveWindow window(
        [&](std::function<void(MoveOutcome)> done) {
            ++moves;
            done(MoveOutcome::failed(message));
        },
        [&] { ++notNows; }, [] {});
    window.show();
    saveScreenshot(window, QStringLiteral("move-asking"));
    EXPECT_EQ(window.title(), QStringLiteral("Let's put Kelvara in Applications"));

    window.moveButton()->click();
    EXPECT_EQ(window.mode(), MoveWindow::Mode::working);
    EXPECT_EQ(window.moveButton()->text(), QStringLiteral("Moving…"));
    // The count of moves below must stay at 1 after this call.
    window.startMove(); // a second press while moving does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mode() == MoveWindow::Mode::manual; }, 10'000));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(window.title(), QStringLiteral("One small step for you"));
    bool shown = false;
    // The label is found by its text. isVisible also needs the window itself to be shown, so a
    // message set on a hidden page would not count.
    for (const QLabel* label : window.findChildren<QLabel*>())
        shown = shown || (label->text() == message && label->isVisible());
    EXPECT_TRUE(shown);
    saveScreenshot(window, QStringLiteral("move-manual"));

    // Closing the window counts as putting the move off, and is reported exactly once.
    window.close();
    EXPECT_EQ(notNows, 1);
}

// The arrow swings from one end to the other and back while the window shows, unless the desktop asks
// for less motion; at rest it stays at the near end.
// This build has no update feed: the window promises no updates.
TEST(MoveWindow, PromisesUpdatesOnlyInABuildWithAFeed)
{
    // The checks below hold only for a build without a feed, so the test stops here if there is
    // one.
    ASSERT_TRUE(buildFacts().feedUrl.isEmpty()) << "the tests are built without a feed";
    MoveWindow window([](std::function<void(MoveOutcome)>) {}, [] {}, [] {});
    QStringList texts;
    // Labels that are not visible at the moment are collected too, so the promise may not wait on
    // another page either.
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join(QLatin1Char(' '));
    EXPECT_FALSE(all.contains(QStringLiteral("update"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("when your computer starts"))) << all.toStdString();
}

TEST(MoveWindow, TheArrowSwingsOnlyWhileShownAndMotionIsWelcome)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "less motion" : "motion");
        platform::FakeMotionPreference motion;
        // The preference is set before the window is made, so it already holds when the window is
        // first shown.
        motion.reduce = reduce;
        MoveWindow window([](std::function<void(MoveOutcome)>) {}, [] {}, [] {}, &motion);
        // The swing runs from -1 at the near end to 1 at the far end, and rests at -1.
        EXPECT_EQ(window.swing().nudge(), -1.0);
        window.show();
        EXPECT_EQ(window.swing().running(), !reduce);
        if (!reduce) {
            // Both start at the opposite end of the range, so the first reading replaces them.
            double low = 1;
            double high = -1;
            const auto track = [&] {
                low = std::min(low, window.swing().nudge());
                high = std::max(high, window.swing().nudge());
            };
            QObject::connect(&window.swing(), &MoveArrowSwing::changed, &window, track);
            // Past one end and on the way back.
            ASSERT_TRUE(QTest::qWaitFor([&] { return high > 0.95 && window.swing().nudge() < 0.5; }, 10'000));
            EXPECT_GE(low, -1.0);
            EXPECT_LE(high, 1.0);
        }
        // Hiding must stop the swing and put the arrow back at the near end, wherever it was.
        window.hide();
        EXPECT_FALSE(window.swing().running());
        EXPECT_EQ(window.swing().nudge(), -1.0);
    }
}

} // namespace
} // namespace kelvara::app
