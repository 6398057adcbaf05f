// The Wallpaper page over a wallpaper manager on a fake desktop picture: what it shows for the running
// effect and for one picked in "Wallpaper for", the "Santa in December" switch, the buttons' calls into
// the manager and their greying while it works, and the footer's texts.

#include "Kelvara/Kit/BusySpinner.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"
#include "Kelvara/SettingsWindow/WallpaperPage.hpp"
#include "Kelvara/State/Settings.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/WallpaperPageFixture.hpp"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace kelvara::app::testing {

namespace {

// The tests arrange files, settings and the desktop first, then call openWallpaper, and use the
// lookups below only after that, since those read the window it creates. Each lookup searches the
// page anew, because picking another effect can add or remove the grid and the December switch.
class WallpaperPageViewTest : public WallpaperPageTest {
protected:
    // A single screen with the key S1 means desktop.picture("S1") is the whole result of a set or
    // restore. The list is filled here, before manager() builds the manager on its first call.
    WallpaperPageViewTest()
    {
        start();
        platform::ScreenInfo screen("S1", "Screen");
        screen.frame = Rect { 0, 0, 80, 50 };
        screen.visibleFrame = screen.frame;
        screens.list = { screen };
    }

    // Builds a window and leads it to the Wallpaper page. On a second call the new window is made
    // before the assignment destroys the old one, so widgets fetched from the earlier window must
    // not be used afterwards.
    SettingsView& openWallpaper(bool withManager = true)
    {
        SettingsModels made = models();
        // The manager is made once and kept by the fixture, so a window opened later in the same
        // test shares its state.
        if (withManager)
            made.wallpaper = &manager();
        window = std::make_unique<SettingsWindow>(made);
        navigation->setPage(SettingsPage::wallpaper);
        return window->view();
    }

    // The lookups that return references do so without a null check: they are for widgets the test
    // knows are there. A test about a missing widget calls findChild itself.
    QWidget& page() { return *window->view().pageWidget(); }
    WallpaperPage& controller() { return *page().findChild<WallpaperPage*>(); }
    EffectBanner& banner() { return *page().findChild<EffectBanner*>(); }
    // The picture section is taken by position, as the page's second section, and the cast to
    // FormPage is unchecked; a section put in front of it would shift every header check.
    FormSection& pictureSection() { return *static_cast<FormPage&>(page()).sections().at(1); }
    // A pointer, because an effect without paintings has no grid.
    WallpaperGrid* grid() { return page().findChild<WallpaperGrid*>(); }
    QLabel& footer() { return *page().findChild<QLabel*>(QStringLiteral("wallpaperFooter")); }
    QPushButton& setButton() { return *page().findChild<QPushButton*>(QStringLiteral("setWallpaper")); }
    QPushButton& restoreButton()
    {
        return *page().findChild<QPushButton*>(QStringLiteral("restoreWallpaper"));
    }
    // Null when the page does not offer the switch, which is itself a tested result.
    SwitchButton* decemberSwitch()
    {
        return controlNamed<SwitchButton>(window->view(), QStringLiteral("Santa in December"));
    }

    // Chooses an effect as a user would. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    void pick(WeatherEffect effect)
    {
        auto* picker = page().findChild<QComboBox*>(QStringLiteral("wallpaperFor"));
        ASSERT_NE(picker, nullptr);
        // The entries are found by the effect's raw value, not by their visible text; findData
        // gives -1 when there is none. The length is passed along, so the raw value needs no
        // closing zero.
        const int index
            = picker->findData(QString::fromLatin1(rawValue(effect).data(), rawValue(effect).size()));
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit picker->activated(index);
    }
};

} // namespace

// Covers both directions: the stored choice must show when the page opens, and a click in the grid
// must reach the settings and come back to the banner.
TEST_F(WallpaperPageViewTest, OpensOnTheRunningEffectsPaintings)
{
    // Stored before the window exists, so the checks below see what the page reads on opening and
    // not a later update.
    settings->setWallpaper(QStringLiteral("w4-cabin"), WeatherEffect::snow);
    openWallpaper();
    auto* picker = page().findChild<QComboBox*>(QStringLiteral("wallpaperFor"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Snow"));
    EXPECT_EQ(picker->count(), 6);
    EXPECT_EQ(pictureSection().headerLabel()->text(), QStringLiteral("Pick a painting"));
    EXPECT_EQ(banner().title(), QStringLiteral("Wallpaper"));
    EXPECT_EQ(banner().subtitle(), QStringLiteral("Red Cabin"));
    auto* grid = page().findChild<WallpaperGrid*>();
    ASSERT_NE(grid, nullptr);
    // The tile is looked up by the painting's id and checked for null before the next line follows
    // it.
    ASSERT_NE(grid->tile(QStringLiteral("w4-cabin")), nullptr);
    EXPECT_TRUE(grid->tile(QStringLiteral("w4-cabin"))->isChecked());
    // A press in the grid is the new choice, and the banner names it.
    grid->tile(QStringLiteral("w3-village"))->click();
    EXPECT_EQ(settings->wallpaper(WeatherEffect::snow), QStringLiteral("w3-village"));
    EXPECT_EQ(banner().subtitle(), QStringLiteral("Alpine Village"));
    EXPECT_EQ(footer().text(),
        QStringLiteral("Sets it on every display, for this desktop. Your own wallpaper is kept so you can "
                       "put it back."));
}

// The effect picked on the page and the running one are separate: aurora is drawn and set here
// while the settings keep snow.
TEST_F(WallpaperPageViewTest, AnEffectWithoutPaintingsIsDrawnAndSetWhileTheWeatherStays)
{
    openWallpaper();
    pick(WeatherEffect::aurora);
    EXPECT_EQ(pictureSection().headerLabel()->text(), QStringLiteral("Drawn wallpaper"));
    EXPECT_EQ(banner().subtitle(), QStringLiteral("A picture drawn to match aurora"));
    EXPECT_EQ(banner().effect(), WeatherEffect::aurora);
    auto* line = page().findChild<QLabel*>(QStringLiteral("drawnWallpaper"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(
        line->text(), QStringLiteral("A picture drawn to match aurora, made at your screen's exact size."));
    // The drawn picture's line takes the place of the grid, so no tile of the snow paintings may
    // be left behind.
    EXPECT_EQ(page().findChild<WallpaperGrid*>(), nullptr);

    // The click returns with the painting still under way, so the busy state can be checked
    // directly after it. waitIdle then runs the event loop until the manager is done, for at most
    // 60 seconds.
    setButton().click();
    // The manager paints off the GUI thread; meanwhile neither button can be pressed and the wheel turns.
    EXPECT_TRUE(manager().isWorking());
    EXPECT_FALSE(setButton().isEnabled());
    EXPECT_FALSE(restoreButton().isEnabled());
    // isHidden tells whether the spinner itself was hidden; isVisible would also be false whenever
    // the window around it is not shown.
    EXPECT_FALSE(page().findChild<BusySpinner*>()->isHidden());
    ASSERT_TRUE(waitIdle());
    // Asserted first because the next line looks inside the optional. The set picture is
    // recognised by the effect's name in its path.
    ASSERT_TRUE(desktop.picture("S1").has_value());
    EXPECT_NE(desktop.picture("S1")->find("aurora"), std::string::npos) << *desktop.picture("S1");
    EXPECT_EQ(settings->effect(), WeatherEffect::snow) << "the running weather is not changed";
    EXPECT_TRUE(setButton().isEnabled());
    EXPECT_TRUE(page().findChild<BusySpinner*>()->isHidden());
    // Compared with the manager's own answer and not with a fixed value, so this checks only that
    // the button follows the manager.
    EXPECT_EQ(restoreButton().isEnabled(), manager().canRestore());
}

// One run through the manager's states: nothing remembered, a painting set, the user's picture
// restored, a set that fails, and the failure note dropped.
TEST_F(WallpaperPageViewTest, SetsTheChosenPaintingAndRestoresThroughTheManager)
{
    bundle(QStringLiteral("w3-village.png"));
    // The user's own picture is a real file outside the wallpaper folder, shown on S1 before
    // anything is set, so there is something to remember and to put back.
    const QString own = root.filePath(QStringLiteral("own.png"));
    QImage(8, 5, QImage::Format_RGB32).save(own);
    desktop.shown["S1"] = { own.toStdString(), std::nullopt };
    settings->setWallpaper(QStringLiteral("w3-village"), WeatherEffect::snow);
    openWallpaper();
    EXPECT_FALSE(restoreButton().isEnabled()) << "nothing of the user's is remembered yet";
    setButton().click();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(desktop.picture("S1").has_value());
    EXPECT_NE(desktop.picture("S1")->find("w3-village"), std::string::npos) << *desktop.picture("S1");
    EXPECT_TRUE(restoreButton().isEnabled());

    restoreButton().click();
    ASSERT_TRUE(waitIdle());
    // The path must match exactly: the user's own file comes back, not a copy of it.
    EXPECT_EQ(desktop.picture("S1"), own.toStdString());
    EXPECT_EQ(restoreButton().isEnabled(), manager().canRestore());

    // A painting the app does not have: the manager's message replaces the footer word for word.
    grid()->tile(QStringLiteral("w5-forest"))->click();
    setButton().click();
    ASSERT_TRUE(waitIdle());
    // Without a note the next line would read an empty optional.
    ASSERT_TRUE(manager().note().has_value());
    EXPECT_EQ(footer().text(), *manager().note());
    // A set that fails must leave the desktop as it was, here with the user's picture from the
    // restore above.
    EXPECT_EQ(desktop.picture("S1"), own.toStdString());

    // The failure was about that painting: showing another effect's pictures lets it go.
    pick(WeatherEffect::rain);
    EXPECT_FALSE(manager().note().has_value());
    EXPECT_TRUE(footer().text().startsWith(QStringLiteral("Sets it on every display")));
}

// A restore that put the user's picture back keeps it remembered, so the button stays offered and a
// second press explains there is nothing of ours to take down; once the remembered picture is gone
// from disk, a restore forgets it and the button greys.
TEST_F(WallpaperPageViewTest, RestoreStaysOfferedWhileTheUsersPictureIsRemembered)
{
    bundle(QStringLiteral("w3-village.png"));
    const QString own = root.filePath(QStringLiteral("own.png"));
    QImage(8, 5, QImage::Format_RGB32).save(own);
    desktop.shown["S1"] = { own.toStdString(), std::nullopt };
    settings->setWallpaper(QStringLiteral("w3-village"), WeatherEffect::snow);
    openWallpaper();
    // Used twice, to bring the desktop from the user's picture to a painting. The ASSERTs end only
    // the lambda, not the test.
    const auto setPainting = [&] {
        setButton().click();
        ASSERT_TRUE(waitIdle());
        ASSERT_NE(desktop.picture("S1"), own.toStdString());
    };
    setPainting();

    restoreButton().click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(desktop.picture("S1"), own.toStdString());
    EXPECT_TRUE(manager().canRestore());
    EXPECT_TRUE(restoreButton().isEnabled());
    // The number of sets so far. The second restore must leave it unchanged, which comparing the
    // shown picture alone could not prove, as setting the same file again would look alike.
    const std::size_t sets = desktop.sets.size();
    restoreButton().click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(footer().text(), QString::fromLatin1(WallpaperNotes::restoreNotOurs));
    EXPECT_EQ(desktop.sets.size(), sets) << "nothing is set on a desktop showing the user's own picture";
    EXPECT_TRUE(restoreButton().isEnabled());

    // A painting has to be showing again, otherwise the restore would stop at the "not ours"
    // answer before it misses the file.
    setPainting();
    // Removed after the set and before the restore, so the picture is still remembered while its
    // file is gone.
    ASSERT_TRUE(QFile::remove(own));
    restoreButton().click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(footer().text(), QString::fromLatin1(WallpaperNotes::restoreMissing));
    EXPECT_FALSE(manager().canRestore());
    EXPECT_FALSE(restoreButton().isEnabled());
}

// The switch needs two things, the bundled December file and snow as the picked effect; the test
// takes each away in turn.
TEST_F(WallpaperPageViewTest, SantaInDecemberOnlyForSnowWhenTheDecemberPictureIsBundled)
{
    openWallpaper();
    EXPECT_EQ(decemberSwitch(), nullptr) << "the December picture is not bundled";
    // The file is written after the first page was built, so the page is opened again to find it.
    bundle(QStringLiteral("w1-rooftop-december.png"));
    openWallpaper();
    SwitchButton* december = decemberSwitch();
    ASSERT_NE(december, nullptr);
    // The setting was not touched before this, so it is on by default.
    EXPECT_TRUE(december->isChecked());
    // The cast gives null if the switch sits in anything but a SettingRow.
    auto* row = qobject_cast<SettingRow*>(december->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label().tile(), nullptr) << "a plain toggle, without a tile";
    december->click();
    EXPECT_FALSE(settings->santaInDecember());
    pick(WeatherEffect::rain);
    EXPECT_EQ(decemberSwitch(), nullptr) << "rain has no December painting";
    pick(WeatherEffect::snow);
    // The setting is off by now, yet the switch is back: whether it is offered does not depend on
    // its value.
    EXPECT_NE(decemberSwitch(), nullptr);
}

// manager() is not called here, so no manager is made at all.
TEST_F(WallpaperPageViewTest, WithoutAManagerThePageSaysWallpapersAreUnavailable)
{
    openWallpaper(false);
    EXPECT_NE(page().findChild<QLabel*>(QStringLiteral("wallpapersUnavailable")), nullptr);
    // Searched directly, since setButton() would dereference the missing button.
    EXPECT_EQ(page().findChild<QPushButton*>(QStringLiteral("setWallpaper")), nullptr);
    EXPECT_EQ(page().findChild<QPushButton*>(QStringLiteral("restoreDefaults")), nullptr);
}

// Checks the text function alone, with no window or manager.
TEST(WallpaperPageTexts, TheFooterSaysWhatSettingDoesHere)
{
    // Sizes are told in whole megabytes: 2'500'000 bytes reads as 3 MB, and 1200 bytes as 1 MB and
    // not as 0.
    const PaintedWallpaper download { "d1", "Far Away", "snow", std::nullopt, false, std::string(64, 'a'),
        2'500'000 };
    const PaintedWallpaper small { "d2", "Tiny", "snow", std::nullopt, false, std::string(64, 'b'), 1200 };
    // A note wins over everything: the last case has both a note and a pending download, and only
    // the note is expected.
    struct Case {
        std::optional<QString> note;
        std::optional<PaintedWallpaper> pending;
        QString footer;
    };
    const QString kept = QStringLiteral("Your own wallpaper is kept so you can put it back.");
    const Case cases[] = {
        { std::nullopt, std::nullopt, QStringLiteral("Sets it on every display, for this desktop. ") + kept },
        { std::nullopt, download,
            QStringLiteral("Downloads this picture once (about 3 MB), then sets it on every display. ")
                + kept },
        { std::nullopt, small,
            QStringLiteral("Downloads this picture once (about 1 MB), then sets it on every display. ")
                + kept },
        { QStringLiteral("Couldn't set the wallpaper."), download,
            QStringLiteral("Couldn't set the wallpaper.") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wallpaperFooterText(c.note, c.pending), c.footer);
        EXPECT_FALSE(c.footer.contains(QStringLiteral("lock screen"))) << "no lock-screen promise here";
    }
}

} // namespace kelvara::app::testing
