/*
 * Drives the controller through changes of the screen list and checks which overlays remain, under
 * which keys, and what becomes of the play saved for each screen. The tests edit screens.list,
 * then either announce it with screens.changed() and advance the scheduler past the settling time,
 * or call rebuildOverlays() directly. Screen A has number 11 and B number 12: restoredDisplays and
 * panelRepairs go by the number, the pending play and the saved file by the key.
 */
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

namespace kelvara::app::testing {

namespace {

// One snowman on A against two and a tree on B, so a count alone tells whose play was kept.
SnowPlayFile playOnB()
{
    SnowPlayFile saved;
    saved.displays["A"] = { savedSnowman(100) };
    saved.displays["B"] = { savedSnowman(200), savedSnowman(300) };
    saved.trees["B"] = { savedTree(500) };
    return saved;
}

// The array copies the bytes, so the local string may go when this returns.
QByteArray bytesOf(const SnowPlayFile& file)
{
    const std::string bytes = file.encoded().value();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

TEST_F(OverlayControllerTest, ABurstOfScreenNoticesRebuildsOnce)
{
    start();
    const platform::ScreenInfo b = screens.list[1];
    screens.list.pop_back();
    screens.changed();
    // Stops inside the settling time, so that the next two notices join the same burst. The
    // rebuild must then have run by 0.2 after the last of them.
    scheduler.advance(0.1);
    screens.changed();
    screens.changed();
    EXPECT_TRUE(controller->rebuildPending);
    EXPECT_EQ(controller->overlays().size(), 2u) << "nothing happens before the notices settle";
    scheduler.advance(0.2);
    EXPECT_FALSE(controller->rebuildPending);
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_EQ(controller->overlays()[0].screenKey, "A");
    // Still the two specs from the start: A's overlay was kept, not made again.
    EXPECT_EQ(factory.specs.size(), 2u);

    // Notices that change nothing only realign: the overlay is kept, nothing is made.
    FakeOverlay& a = fake(controller->overlays()[0]);
    const int refits = a.refits;
    screens.changed();
    scheduler.advance(0.3);
    EXPECT_EQ(a.refits, refits);
    EXPECT_EQ(factory.specs.size(), 2u);

    screens.list.push_back(b);
    screens.changed();
    scheduler.advance(0.3);
    ASSERT_EQ(controller->overlays().size(), 2u);
    EXPECT_EQ(controller->overlays()[1].screenKey, "B");
    // A and B at the start, and B once more on its return.
    EXPECT_EQ(factory.specs.size(), 3u);
    EXPECT_EQ(a.refits, refits + 1) << "a kept overlay is put on its screen again";
}

TEST_F(OverlayControllerTest, AScreenThatLeavesKeepsItsPlayUnderItsKeyAndGetsItBack)
{
    writeFile(bytesOf(playOnB()));
    start();
    syncAndRestore("A");
    syncAndRestore("B");
    // Restoring removes B's entry altogether, so whatever is found under that key further down was
    // parked there when the screen left.
    EXPECT_EQ(controller->pendingSnowmen.count("B"), 0u);

    const platform::ScreenInfo b = screens.list[1];
    screens.list.pop_back();
    screens.changed();
    screens.changed();
    scheduler.advance(0.3);
    EXPECT_EQ(panels.closedFor, std::vector<std::uint32_t> { 12 }) << "its panels close with it";
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_EQ(controller->pendingSnowmen["B"].size(), 2u);
    EXPECT_EQ(controller->pendingTrees["B"].size(), 1u);
    // With 12 forgotten here, the returning screen has its play restored afresh further down.
    EXPECT_EQ(controller->restoredDisplays.count(12), 0u);

    // Written at the next save while the screen is away...
    controller->saveSnowmen();
    EXPECT_EQ(savedFile().displays["B"].size(), 2u);
    EXPECT_EQ(savedFile().trees["B"].size(), 1u);

    // ...and back on that screen when it returns.
    screens.list.push_back(b);
    screens.changed();
    scheduler.advance(0.3);
    syncAndRestore("B");
    EXPECT_EQ(controller->pendingSnowmen.count("B"), 0u);
    // A restored snowman is either live in the overlay's world or still waiting. However the two
    // are split, the sum must stay 2: less means one was lost, more that one was doubled.
    const std::size_t live = savedSnowmen(fake(overlayOf("B")).world()).size();
    EXPECT_EQ(live + controller->waitingSnowmen["B"].size(), 2u);
    controller->saveSnowmen();
    EXPECT_EQ(savedFile().displays["B"].size(), 2u);
    EXPECT_EQ(savedFile().trees["B"].size(), 1u);
    EXPECT_EQ(savedFile().displays["A"].size(), 1u);
}

TEST_F(OverlayControllerTest, SwitchingAScreenOffParksItLikeUnplugging)
{
    writeFile(bytesOf(playOnB()));
    start();
    syncAndRestore("B");
    settings.setScreensOff({ QStringLiteral("B") });
    controller->rebuildOverlays();
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_EQ(controller->appliedScreensOff, QStringList { QStringLiteral("B") });
    EXPECT_EQ(controller->pendingSnowmen["B"].size(), 2u);

    // Switching off the last screen does not leave the desktop without overlays: when the setting
    // covers them all it is passed over, and both come back.
    settings.setScreensOff({ QStringLiteral("A"), QStringLiteral("B") });
    controller->rebuildOverlays();
    EXPECT_EQ(controller->overlays().size(), 2u) << "with every screen off, all show weather";
}

TEST_F(OverlayControllerTest, AnotherMonitorUnderTheSameNumberGetsItsOwnOverlay)
{
    writeFile(bytesOf(playOnB()));
    start();
    syncAndRestore("B");
    // Only the key changes and the number stays 12, so matching by number alone would hand the old
    // monitor's overlay, with its snowmen, to the new one.
    screens.list[1].key = "B2";
    screens.changed();
    scheduler.advance(0.3);
    ASSERT_EQ(controller->overlays().size(), 2u);
    EXPECT_EQ(controller->overlays()[1].screenKey, "B2");
    EXPECT_EQ(controller->pendingSnowmen["B"].size(), 2u) << "parked under the old key";
    EXPECT_EQ(controller->restoredDisplays.count(12), 0u);
}

TEST_F(OverlayControllerTest, AScreenKeyedByItsNumberIsKeptWhateverItsKeyNow)
{
    // This key is made of the number itself and names no particular monitor. When a real key turns
    // up for number 12 it is therefore taken as the same screen, unlike B turning into B2 in the
    // test above.
    screens.list[1].key = "display-12";
    start();
    FakeOverlay& b = fake(overlayOf("display-12"));
    screens.list[1].key = "B";
    screens.list[1].frame.width = 1920;
    screens.changed();
    scheduler.advance(0.3);
    ASSERT_EQ(controller->overlays().size(), 2u);
    // Compares addresses: it has to be the same overlay object, refitted to the new width, not a
    // new one of that size.
    EXPECT_EQ(&fake(controller->overlays()[1]), &b);
    EXPECT_EQ(b.frame().width, 1920);
}

TEST_F(OverlayControllerTest, RemovingAScreenBeforeSantasVisitDropsTheGiftOwesIt)
{
    struct Case {
        const char* name;
        bool victory;
        std::optional<SantaFlight> santa;
        bool owed;
    };
    SantaFlight visit;
    visit.visit = true;
    SantaFlight dropped = visit;
    dropped.dropped = true;
    // A gift is owed after a victory, or when a flight is a visit that has not dropped yet. A
    // visit that has dropped and a flight that is no visit owe nothing.
    const Case cases[] = {
        { "victory", true, std::nullopt, true },
        { "visitBeforeTheDrop", false, visit, true },
        { "visitAfterTheDrop", false, dropped, false },
        { "ownFlight", false, SantaFlight {}, false },
    };
    for (const Case& item : cases) {
        // The flag and the shortened screen list would carry over from the case before, so both
        // are set up again for each case.
        defaults.removeObject("santa.giftWaiting");
        screens.list = { fakeScreen("A", 11, 0), fakeScreen("B", 12, 1280) };
        start();
        Simulation& world = overlayOf("B").view->world();
        if (item.victory)
            world.bellState.victory = BellVictory {};
        world.santaState.santa = item.santa;
        // The world's state has to be in place before B goes, as the rebuild decides about the
        // gift from the overlay it removes.
        screens.list.pop_back();
        controller->rebuildOverlays();
        EXPECT_EQ(defaults.boolValue("santa.giftWaiting"), item.owed) << item.name;
    }
}

TEST_F(OverlayControllerTest, ARebuildForgetsTheRepairsOfScreensThatLeft)
{
    start();
    controller->panelRepairs[12] = StrandedRepair {};
    controller->panelRepairs[11] = StrandedRepair {};
    controller->frameRestarts[12] = 5;
    controller->realigns[11].tries = 1;
    screens.list.pop_back();
    controller->rebuildOverlays();
    EXPECT_EQ(controller->panelRepairs.count(11), 1u);
    EXPECT_EQ(controller->panelRepairs.count(12), 0u);
    // Only panelRepairs is sorted by screen. The realigns entry belonged to 11, which stays, and
    // is gone all the same.
    EXPECT_TRUE(controller->frameRestarts.empty());
    EXPECT_TRUE(controller->realigns.empty());
}

TEST_F(OverlayControllerTest, OverlaysAreMadeWithTheScreensInsetAndBells)
{
    defaults.setObject("debug.renderScale", 0.0);
    // With the visible frame as tall as the whole frame nothing is cut off at the top, so B's
    // inset is 0 while A's is 28.
    screens.list[1].visibleFrame = screens.list[1].frame;
    start();
    EXPECT_EQ(factory.specs[0].topInset, 28);
    EXPECT_EQ(factory.specs[1].topInset, 0);
    // A stored scale of 0 counts as none: the spec is left without a value instead of carrying the
    // zero.
    EXPECT_FALSE(factory.specs[0].renderScale.has_value());
    const std::optional<Vec2> bells = overlayOf("B").view->world().bellState.bellsAnchor;
    ASSERT_TRUE(bells.has_value());
    // Measured from the overlay's own corner: B begins at 1280 on the desktop, so a desktop
    // position could not be as small as 640.
    EXPECT_EQ(bells->x, 640);
    EXPECT_EQ(bells->y, 0);
}

TEST_F(OverlayControllerTest, CommandsGoToTheRunningOverlayUnderThePointerElseTheMainScreens)
{
    start();
    EXPECT_EQ(controller->targetOverlay(Vec2 { 1500, 300 })->screenKey, "B");
    EXPECT_EQ(controller->targetOverlay(std::nullopt)->screenKey, "A");
    fake(overlayOf("A")).running = false;
    // The point lies on A, but A is not running, so the command falls to B. Once neither runs
    // there is no target, and callers get a null pointer.
    EXPECT_EQ(controller->targetOverlay(Vec2 { 100, 300 })->screenKey, "B");
    fake(overlayOf("B")).running = false;
    EXPECT_EQ(controller->targetOverlay(Vec2 { 1500, 300 }), nullptr);
}

TEST_F(OverlayControllerTest, TheHomeDisplayIsTheFirstScreenWithAnOverlay)
{
    settings.setScreensOff({ QStringLiteral("A") });
    start();
    EXPECT_EQ(controller->homeDisplay(), 12u);
    screens.list.clear();
    controller->rebuildOverlays();
    EXPECT_FALSE(controller->homeDisplay().has_value());
}

} // namespace kelvara::app::testing
