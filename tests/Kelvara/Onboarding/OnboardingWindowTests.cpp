// The welcome window on the offscreen platform: its size, the footer's dots and buttons, Return, the
// pages' texts and controls, the pictures' characters and how closing ends the walk.

#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Onboarding/OnboardingFooter.hpp"
#include "Kelvara/Onboarding/OnboardingPages.hpp"
#include "Kelvara/Onboarding/OnboardingPictures.hpp"
#include "Kelvara/Onboarding/OnboardingWindow.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "tests/Kelvara/Onboarding/OnboardingFixture.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace kelvara::app::testing {

namespace {

// makeWindow builds a window over a new model, with callbacks that read the fixture's fields or
// count calls; the tests then drive the model, the footer or keys and read back what the current
// page shows. Most never show the window, so they ask isHidden(), which tells whether a widget was
// hidden itself, where isVisible() would be false throughout.
class OnboardingWindowTest : public OnboardingTest {
protected:
    // May be called repeatedly in one test: each call replaces the window and its model, so
    // references from the earlier call must not be used again. Without wallpapers the model gets a
    // null manager and the walk has no wallpaper page.
    OnboardingWindow& makeWindow(Place place = fine(), Wallpapers wallpapers = Wallpapers::offered,
        QString shortcut = QStringLiteral("Ctrl+Alt+Super+S"))
    {
        bundleSix(wallpapers);
        auto* walk = new OnboardingModel(settings, loginItem(),
            wallpapers == Wallpapers::offered ? &manager() : nullptr, place, scheduler);
        OnboardingWindow::Services services;
        // Captured by value, because the parameter is gone when makeWindow returns, while the page
        // may ask later. The season and the tray's place are read through `this` instead.
        services.pages.toggleShortcut = [shortcut] { return shortcut; };
        services.pages.inSeason = [this] { return season; };
        services.pages.trayAtBottom = [this] { return trayAtBottom; };
        services.motion = &motion;
        services.openApplications = [this] { ++opened; };
        services.quit = [this] { ++quits; };
        window = std::make_unique<OnboardingWindow>(walk, services);
        return *window;
    }

    // Looks up the model on each call, so it follows the window that makeWindow built last.
    OnboardingModel& walk() { return window->model(); }

    // Searches the current page only and gives null when nothing there has that name and type. A
    // pointer found on one page should be looked up again after a step to another.
    template <typename T = QWidget> T* find(const char* name) const
    {
        return window->page()->findChild<T*>(QString::fromLatin1(name));
    }

    // Includes labels that are hidden. Since contains() on a string list compares whole entries, a
    // test must give a label's full text, or join the list first to look for a phrase.
    QStringList labelTexts() const
    {
        QStringList texts;
        for (const QLabel* label : window->page()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    bool season = false;
    // Empty stands for a tray whose place is unknown.
    std::optional<bool> trayAtBottom;
    // Counted, not just noted, so that a callback running twice would show.
    int opened = 0;
    int quits = 0;
    std::unique_ptr<OnboardingWindow> window;
};

} // namespace

TEST_F(OnboardingWindowTest, TheWindowIsAFixedSizeWithoutMinimising)
{
    OnboardingWindow& shown = makeWindow();
    EXPECT_EQ(shown.size(), QSize(600, 540));
    // Equal minimum and maximum are what keep a user from resizing the window.
    EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
    EXPECT_FALSE(shown.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(shown.stage()->size(), QSize(600, 240));
}

// Positions count from 0 and the spoken label from 1. With wallpapers a fine walk has hello,
// yours, wallpaper and ready: 4 pages. From Downloads without them it has install, hello, yours
// and ready, also 4. After a move the same 4 are counted, but the walk opens on the second, so
// position 1 reads "Page 2 of 4".
TEST_F(OnboardingWindowTest, TheDotsCountTheInstallStepAMoveAlreadyTook)
{
    struct Case {
        const char* name;
        Place place;
        Wallpapers wallpapers;
        int position, count;
        const char* label;
    };
    const Case cases[] = {
        { "a fine first walk", fine(), Wallpapers::offered, 0, 4, "Page 1 of 4" },
        { "after a move", Place { AppLocation::Verdict::fine(), true, AppLocation::Leftover::leave },
            Wallpapers::none, 1, 4, "Page 2 of 4" },
        { "from Downloads", inDownloads(), Wallpapers::none, 0, 4, "Page 1 of 4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingWindow& shown = makeWindow(c.place, c.wallpapers);
        EXPECT_EQ(shownPosition(walk()), c.position);
        EXPECT_EQ(shownCount(walk()), c.count);
        EXPECT_EQ(shown.footer().dots().accessibleName(), QString::fromLatin1(c.label));
        EXPECT_TRUE(shown.footer().backButton().isHidden()) << "no Back on the first page";
    }
}

TEST_F(OnboardingWindowTest, ThePrimaryButtonFollowsThePage)
{
    OnboardingWindow& shown = makeWindow();
    // One button serves all pages and is relabelled, so this reference stays good through the
    // steps below.
    QPushButton& primary = shown.footer().primaryButton();
    EXPECT_EQ(primary.text(), QStringLiteral("Continue"));
    shown.primaryAction();
    EXPECT_FALSE(shown.footer().backButton().isHidden());
    shown.primaryAction();
    ASSERT_EQ(walk().page(), OnboardingPage::wallpaper);
    EXPECT_EQ(primary.text(), QStringLiteral("Not now"));
    // A pick changes the label without a page change, so the footer has to follow the model's
    // picks as well as its page.
    walk().setPickedWallpaper(QStringLiteral("w1-rooftop"));
    EXPECT_EQ(primary.text(), QStringLiteral("Use this wallpaper"));
    shown.footer().backButton().click();
    EXPECT_EQ(walk().page(), OnboardingPage::yours);
    // The first press leads from yours back to wallpaper, the second from wallpaper on to ready.
    shown.primaryAction();
    shown.primaryAction();
    EXPECT_EQ(primary.text(), QStringLiteral("Start snowing"));
}

// Without wallpapers the walk is hello, yours, ready, so the third key press is the one that
// closes the window. Qt reports the main key as Key_Return and the keypad's as Key_Enter, and both
// have to work.
TEST_F(OnboardingWindowTest, ReturnPressesThePrimaryButtonAndTheLastPageCloses)
{
    OnboardingWindow& shown = makeWindow(fine(), Wallpapers::none);
    int done = 0;
    shown.onDone = [&done] { ++done; };
    shown.show();
    // The window is really shown here, since the keys go to it and isVisible() must turn false at
    // the end.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_EQ(walk().page(), OnboardingPage::yours);
    QTest::keyClick(&shown, Qt::Key_Enter);
    EXPECT_EQ(walk().page(), OnboardingPage::ready);
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_FALSE(shown.isVisible()) << "\"Start snowing\" closes the window";
    EXPECT_EQ(done, 1);
    // Closing an already closed window must not report the end again.
    shown.close();
    EXPECT_EQ(done, 1) << "the end of the walk runs once";
}

TEST_F(OnboardingWindowTest, AClearedEndRunsNothing)
{
    OnboardingWindow& shown = makeWindow();
    int done = 0;
    shown.onDone = [&done] { ++done; };
    shown.show();
    // Calling an empty std::function throws, so the window has to test onDone before it runs it on
    // closing.
    shown.onDone = {};
    shown.close();
    EXPECT_EQ(done, 0);
}

// Follows one failed move from start to finish: the first Return starts it, a second is ignored
// while it runs, and after the failure Return quits instead, with the other two ways on offered in
// the footer.
TEST_F(OnboardingWindowTest, TheInstallPageMovesOnceOnReturnAndOffersTheWayOutAfterAFailure)
{
    OnboardingWindow& shown = makeWindow(inDownloads(AppLocation::Leftover::trash));
    int moves = 0;
    std::function<void(MoveOutcome)> pending;
    walk().setMove([&](std::function<void(MoveOutcome)> done) {
        ++moves;
        // Kept instead of called, so the move stays under way until the test ends it and the state
        // in between can be examined.
        pending = std::move(done);
    });
    OnboardingFooter& footer = shown.footer();
    for (QWidget* button : std::initializer_list<QWidget*> { &footer.backButton(), &footer.primaryButton(),
             &footer.notNowButton(), &footer.openApplicationsButton(), &footer.quitButton() })
        EXPECT_TRUE(button->isHidden()) << "before a failure the footer shows only the dots";
    EXPECT_EQ(find<QLabel>("leftover")->text(),
        QStringLiteral("Kelvara reopens from Applications and puts the download in the Trash."));

    shown.pressReturn();
    auto* move = find<QAbstractButton>("moveButton");
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->isEnabled()) << "the capsule rests while moving";
    {
        // Still the accent, at 60 %, not the grey of a disabled control: sampled left of the words.
        QImage drawn(move->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the transparent picture receives
        // only what the button paints and its alpha can be measured.
        move->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        // One button height in from the left and halfway down: 40 pixels tall would mean (40, 20),
        // clear of a round end with a radius of 20. pixelColor undoes the premultiplication, so
        // red, green and blue compare directly with the accent; the tolerance covers rounding at
        // 60 % alpha.
        const QColor seen = drawn.pixelColor(move->height(), move->height() / 2);
        // Taken from the active group by name, because the button is disabled now and its current
        // group could hold another colour.
        const QColor accent = move->palette().color(QPalette::Active, QPalette::Highlight);
        EXPECT_NEAR(seen.alphaF(), 0.6, 0.02);
        EXPECT_NEAR(seen.red(), accent.red(), 3) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), accent.green(), 3);
        EXPECT_NEAR(seen.blue(), accent.blue(), 3);
    }
    EXPECT_FALSE(find<QPushButton>("installNotNow")->isEnabled());
    shown.pressReturn();
    // A second start waiting in the scheduler would run here and raise the count to 2.
    scheduler.advance(0);
    EXPECT_EQ(moves, 1) << "Return does not start a second move";

    // Ends the held move; the error text must reach the page word for word.
    pending(
        MoveOutcome::failed(QStringLiteral("Kelvara couldn't copy itself into Applications (disk full).")));
    EXPECT_FALSE(footer.quitButton().isHidden());
    EXPECT_FALSE(footer.openApplicationsButton().isHidden());
    EXPECT_FALSE(footer.notNowButton().isHidden());
    EXPECT_TRUE(
        labelTexts().contains(QStringLiteral("Kelvara couldn't copy itself into Applications (disk full).")));
    shown.pressReturn();
    EXPECT_EQ(quits, 1) << "after a failure Return quits";
    footer.openApplicationsButton().click();
    EXPECT_EQ(opened, 1);
    // Declining after the failure continues the walk at hello, without the app having moved.
    footer.notNowButton().click();
    EXPECT_EQ(walk().page(), OnboardingPage::hello);
}

// Only a build that looks for updates promises them on the install page.
TEST_F(OnboardingWindowTest, TheInstallPagePromisesUpdatesOnlyInABuildWithAFeed)
{
    for (const bool feed : { false, true }) {
        SCOPED_TRACE(feed ? "with a feed" : "without a feed");
        Place place = inDownloads();
        place.looksForUpdates = feed;
        makeWindow(place);
        ASSERT_EQ(walk().page(), OnboardingPage::install);
        // Joined, so a phrase is found whichever label holds it. The second phrase is expected in
        // both builds, which shows that the page's texts were there when the first is missing.
        const QString all = labelTexts().join(QLatin1Char(' '));
        EXPECT_EQ(all.contains(QStringLiteral("up to date")), feed) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("starts with your computer"))) << all.toStdString();
    }
}

TEST_F(OnboardingWindowTest, TheLeftoverSentenceFollowsWhatBecomesOfTheDownload)
{
    using L = AppLocation::Leftover;
    EXPECT_EQ(leftoverSentence(L::eject),
        QStringLiteral("Kelvara reopens from Applications and ejects the download."));
    EXPECT_EQ(leftoverSentence(L::leave), QStringLiteral("Kelvara reopens from Applications."));
    // The full wording for the Trash is checked on the install page itself; here it only has to
    // differ from leaving the download alone.
    EXPECT_NE(leftoverSentence(L::trash), leftoverSentence(L::leave));
}

// The ready page places the tray where it is: up by the clock at the top, down by it at the bottom.
TEST_F(OnboardingWindowTest, TheReadyPageSaysWhereTheTrayIs)
{
    EXPECT_EQ(traySentence(false), QStringLiteral("Kelvara lives in your tray, up by the clock."));
    EXPECT_EQ(traySentence(true), QStringLiteral("Kelvara lives in your tray, down by the clock."));
    EXPECT_EQ(traySentence(std::nullopt), QStringLiteral("Kelvara lives in your tray, by the clock."));
}

// Its picture shows the tray where the words put it: a bottom panel with the callout over it, else a top
// one with the callout under it.
TEST_F(OnboardingWindowTest, TheReadyPicturePutsTheTrayWhereTheWordsDo)
{
    // An unknown place is drawn like the top, hence value_or(false), although the sentence for it
    // names neither up nor down.
    for (const std::optional<bool> bottom :
        { std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>() }) {
        SCOPED_TRACE(bottom ? (*bottom ? "bottom" : "top") : "unknown");
        trayAtBottom = bottom;
        makeWindow();
        // Three steps, as wallpapers are offered by default: yours, wallpaper, ready.
        walk().next();
        walk().next();
        walk().next();
        ASSERT_EQ(walk().page(), OnboardingPage::ready);
        auto* picture = qobject_cast<MenuBarPicture*>(window->stage());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->atBottom(), bottom.value_or(false));
        // The window is never shown, so the picture is given its preferred size by hand before
        // positions are read from it.
        picture->resize(picture->sizeHint());
        // The icon's centre lies in the lower half exactly when the tray is at the bottom, so the
        // drawing is checked and not just the flag.
        EXPECT_EQ(picture->iconFrame().center().y() > picture->height() / 2.0, bottom.value_or(false));
    }
}

// Either reason is enough: the season alone or the any-time setting alone brings the sentence, and
// with neither it must be absent.
TEST_F(OnboardingWindowTest, TheHelloPageTellsOfSantaInSeasonOrWhenHeVisitsAnyTime)
{
    struct Case {
        bool season, anyTime, visiting;
    };
    for (const Case& c :
        { Case { true, false, true }, Case { false, false, false }, Case { false, true, true } }) {
        SCOPED_TRACE(::testing::Message() << "season " << c.season << " any time " << c.anyTime);
        // Both are set before the window is built, so its first page already finds them.
        season = c.season;
        settings.setSantaAnyTime(c.anyTime);
        makeWindow();
        const QString visiting
            = QStringLiteral("Roll snowballs, build snowmen and meet the fox. Santa is visiting too.");
        EXPECT_EQ(labelTexts().contains(visiting), c.visiting);
    }
}

TEST_F(OnboardingWindowTest, TheYoursPageBindsTheSnowAndTheLoginSwitch)
{
    // An amount of 0.6 with heavy snow and blizzard off fits none of the picker's levels, so it
    // falls back to index 1. Clicking segment 0 then writes 0.35, and turning on the blizzard from
    // outside moves the picker to 3: the binding works in both directions.
    settings.setAmount(0.6);
    settings.setHeavySnow(false);
    settings.setBlizzard(false);
    makeWindow();
    walk().next();
    auto* levels = find<SegmentedControl>("snowLevel");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->selected(), 1) << "no preset matches: Snow";
    levels->segment(0).click();
    EXPECT_DOUBLE_EQ(settings.amount(), 0.35);
    EXPECT_EQ(levels->selected(), 0);
    settings.setBlizzard(true);
    EXPECT_EQ(levels->selected(), 3) << "the picker follows the settings";

    auto* login = find<SwitchButton>("openAtLogin");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isEnabled());
    EXPECT_TRUE(login->isChecked());
    login->click();
    EXPECT_FALSE(walk().openAtLogin());
    // The switch changes only the model's choice; the sum is zero only if the service was neither
    // asked to register nor to unregister.
    EXPECT_EQ(loginService.unregisterCalls + loginService.registerCalls, 0) << "applied only at the end";
    EXPECT_EQ(find<KeyCaps>("shortcut")->text(), QStringLiteral("Ctrl+Alt+Super+S"));
}

TEST_F(OnboardingWindowTest, FromDownloadsTheLoginSwitchIsOffAndSaysWhy)
{
    makeWindow(inDownloads(), Wallpapers::none, QString());
    // The walk starts at install here, so it takes two steps to reach yours, and the move is
    // skipped.
    walk().next();
    walk().next();
    ASSERT_EQ(walk().page(), OnboardingPage::yours);
    EXPECT_FALSE(find<SwitchButton>("openAtLogin")->isEnabled());
    EXPECT_EQ(find<QLabel>("openAtLoginSubtitle")->text(),
        QStringLiteral("Available once Kelvara is in Applications."));
    // The empty shortcut passed above is shown as words, not as blank key caps.
    EXPECT_EQ(find<KeyCaps>("shortcut")->text(), QStringLiteral("Not set"));
}

TEST_F(OnboardingWindowTest, TheWallpaperPageOffersFiveTilesAndAClickOnThePickedOneUnpicksIt)
{
    makeWindow();
    walk().next();
    walk().next();
    ASSERT_EQ(walk().page(), OnboardingPage::wallpaper);
    // More than five must be on hand, or the limit of five tiles would not be put to the test.
    ASSERT_GT(walk().paintings().size(), 5u);
    const QList<OnboardingPaintingTile*> tiles = window->page()->findChildren<OnboardingPaintingTile*>();
    ASSERT_EQ(tiles.size(), 5) << "the first five in catalogue order";
    EXPECT_EQ(tiles.front()->paintingId(), walk().paintings().front().id);
    // The tiles act as a choice that can be undone: a click picks one and leaves the others
    // unchecked, and a second click on the same tile clears the pick, which brings the button back
    // to "Not now".
    tiles[1]->click();
    EXPECT_EQ(walk().pickedWallpaper(), QString::fromStdString(tiles[1]->paintingId()));
    EXPECT_TRUE(tiles[1]->isChecked());
    EXPECT_FALSE(tiles[0]->isChecked());
    auto* stage = qobject_cast<WallpaperStage*>(window->stage());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->shownName().toStdString(), walk().paintings()[1].name) << "the stage follows the pick";
    tiles[1]->click();
    EXPECT_FALSE(walk().pickedWallpaper().has_value());
    EXPECT_FALSE(tiles[1]->isChecked());
    EXPECT_EQ(window->footer().primaryButton().text(), QStringLiteral("Not now"));
}

TEST_F(OnboardingWindowTest, TheReadyPageShowsTheShortcutRowOnlyWhenOneIsSet)
{
    for (const QString& shortcut : { QStringLiteral("Ctrl+Alt+Super+S"), QString() }) {
        SCOPED_TRACE(shortcut.toStdString());
        makeWindow(fine(), Wallpapers::none, shortcut);
        walk().next();
        walk().next();
        ASSERT_EQ(walk().page(), OnboardingPage::ready);
        const auto rows = window->page()->findChildren<QWidget*>(QStringLiteral("featureRow"));
        // The shortcut has a feature row of its own, so the count drops from 2 to 1 without it.
        EXPECT_EQ(rows.size(), shortcut.isEmpty() ? 1 : 2);
        // With no shortcut the text sought is the bare "Or press ", so this also catches a row
        // left with nothing after the words.
        EXPECT_EQ(labelTexts().contains(QStringLiteral("Or press ") + shortcut), !shortcut.isEmpty());
    }
}

// ---- The pictures' characters

namespace {

// Gives CharacterArt an empty temporary folder, so a test decides by its draw calls which pictures
// exist and the fallbacks can be provoked one by one.
class WelcomeStageTest : public OnboardingTest {
protected:
    void SetUp() override { CharacterArt::setFolder(art.path()); }
    // The folder is set through a static call and would outlast the test, so it is put back before
    // `art` is deleted.
    void TearDown() override { CharacterArt::setFolder(QString()); }

    // Writes a plain red picture under the given name. A failed save marks the test as failed but
    // ends only this helper, as ASSERT returns from the function it stands in.
    void draw(const char* name, QSize size = QSize(20, 40))
    {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(art.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }

    // Keeps the order of the figures, so comparing the list checks their sequence as well as who
    // is there.
    static std::vector<QString> names(const WelcomeStage& stage)
    {
        std::vector<QString> names;
        for (const auto& figure : stage.figures())
            names.push_back(figure.picture);
        return names;
    }

    QTemporaryDir art;
};

} // namespace

// Santa has only his icon and the fox has no picture at all. Santa therefore keeps his place with
// the icon, while the fox is dropped: five figures, the one snowman picture used twice.
TEST_F(WelcomeStageTest, TheHelloSceneLeavesOutAMissingFoxAndUsesTheIconForAMissingStagePicture)
{
    for (const char* name : { "stage-reindeer", "icon-santa", "stage-snowman", "stage-tree" })
        draw(name);
    WelcomeStage hello(settings, true, false);
    EXPECT_EQ(names(hello),
        (std::vector<QString> { QStringLiteral("reindeer"), QStringLiteral("santa"),
            QStringLiteral("snowman"), QStringLiteral("snowman"), QStringLiteral("tree") }));
    const auto figures = hello.figures();
    EXPECT_DOUBLE_EQ(figures[1].frame.height(), 62) << "Santa's icon stands in at Santa's height";
    EXPECT_DOUBLE_EQ(figures[1].frame.bottom(), figures[0].frame.bottom()) << "the team shares a baseline";
    EXPECT_DOUBLE_EQ(figures[3].frame.bottom(), figures[2].frame.bottom()) << "the snowmen stand on one line";

    // Drawn after the stage was built: figures() has to look for the pictures anew, and the fox
    // then joins at the end of the list.
    draw("fox-pose-sit");
    EXPECT_EQ(hello.figures().back().picture, QStringLiteral("fox-pose-sit"));
    EXPECT_DOUBLE_EQ(hello.figures().back().frame.height(), 70);
}

// Every picture is on hand and Santa is allowed at any time, so a lone snowman comes from the
// scene itself and not from missing art. His left edge is 0.12 of the 600 wide stage, at 72.
TEST_F(WelcomeStageTest, TheYoursSceneHasOneSnowmanAndNoSantaWhateverTheSeason)
{
    for (const char* name :
        { "stage-reindeer", "stage-santa", "stage-snowman", "stage-tree", "fox-pose-sit" })
        draw(name);
    settings.setSantaAnyTime(true);
    WelcomeStage yours(settings, false, true);
    ASSERT_EQ(names(yours), std::vector<QString> { QStringLiteral("snowman") });
    EXPECT_DOUBLE_EQ(yours.figures().front().frame.height(), 84);
    EXPECT_DOUBLE_EQ(yours.figures().front().frame.left(), 0.12 * 600);
}

TEST_F(WelcomeStageTest, TheTrayRingPulsesOnlyWithoutReducedMotion)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        // Set before the picture is built, so it starts out with the right preference.
        motion.reduce = reduce;
        MenuBarPicture picture(settings, &motion);
        picture.show();
        picture.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picture));
        if (reduce) {
            // A pulse that must not come cannot be waited for. One round of events is processed,
            // and the running clock shows that the animation has started, so the missing pulse
            // means something.
            QCoreApplication::processEvents();
            EXPECT_TRUE(picture.preview().clock().running()) << "the snow runs";
            EXPECT_FALSE(picture.pulsing());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&picture] { return picture.pulsing(); }));
        }
    }
}

} // namespace kelvara::app::testing
