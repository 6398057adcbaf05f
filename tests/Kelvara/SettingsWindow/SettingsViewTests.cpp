// The settings window on the offscreen platform: its frame, the sidebar and the pages, "Restore
// Defaults" and the effect actions.

#include "Kelvara/Kit/ShowEffectPill.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Kelvara/SettingsWindow/SettingsSidebar.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace kelvara::app::testing {

namespace {

// Looks below the page shown now, so the result is null on a page without the button, and a
// pointer kept across setPage() belongs to the old page. Ask again after each change of page.
QPushButton* restoreButton(SettingsView& view)
{
    return view.pageWidget()->findChild<QPushButton*>(QStringLiteral("restoreDefaults"));
}

EffectBanner* banner(SettingsView& view)
{
    return view.pageWidget()->findChild<EffectBanner*>();
}

// A value of the key's kind that differs from `current` and survives the setting's rules.
platform::DefaultsValue changed(SettingKey key, const platform::DefaultsValue& current)
{
    if (const bool* flag = std::get_if<bool>(&current))
        return !*flag;
    if (const double* number = std::get_if<double>(&current)) {
        // A number goes to the low end of its range, or to the high end when it is already at the
        // low one. In a range of 0 to 1, 0.3 becomes 0 and 0 becomes 1. An end lies inside the
        // range, so clamping leaves it as it is. The range is dereferenced unchecked: a key that
        // holds a double must have one.
        const SettingsKeys::Range range = *SettingsKeys::range(key);
        return *number == range.low ? range.high : range.low;
    }
    if (key == SettingKey::visitorMinutes)
        return std::int64_t { 10 };
    if (key == SettingKey::snowOverWindows)
        return std::int64_t { 2 };
    // An integer key without a line of its own above would fall past this check and get the list
    // at the end, which is the wrong kind for it.
    if (std::holds_alternative<std::string>(current))
        return std::string("Someone");
    return std::vector<std::string> { "display-9" };
}

} // namespace

TEST_F(SettingsWindowTest, AFreshWindowShowsGeneralAtItsSizes)
{
    SettingsWindow& shown = openWindow();
    EXPECT_EQ(shown.objectName(), "settings");
    EXPECT_EQ(shown.size(), QSize(860, 700));
    EXPECT_EQ(shown.minimumSize(), QSize(780, 600));
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("General — Kelvara"));
    SettingsView& view = shown.view();
    EXPECT_EQ(view.sidebar().selectedPage(), SettingsPage::general);
    EXPECT_EQ(view.pageWidget()->objectName(), "page-general");
    EXPECT_GE(view.sidebar().minimumWidth(), 190);
    EXPECT_LE(view.sidebar().maximumWidth(), 240);
}

TEST_F(SettingsWindowTest, TheSidebarListsGeneralTheOfferedEffectsAndTheExtras)
{
    SettingsView& view = openWindow().view();
    using P = SettingsPage;
    EXPECT_EQ(view.sidebar().pages(),
        (QList<P> { P::general, P::snow, P::fireworks, P::rain, P::sakura, P::leaves, P::aurora, P::snowPlay,
            P::wallpaper }));
    EXPECT_EQ(view.sidebar().headers(), (QStringList { "Effects", "Extras" }));
    EXPECT_EQ(view.sidebar().itemFor(P::leaves)->text(0), "Autumn");
}

// Using a page control takes the keyboard focus from the sidebar; its selected row stays in the accent.
TEST_F(SettingsWindowTest, TheSelectedRowKeepsTheAccentWhileTheWindowIsActive)
{
    SettingsWindow& shown = openWindow();
    shown.show();
    shown.activateWindow();
    // The row is compared with the Active colour group, which Qt uses for the active window;
    // without this wait the Inactive colours could be painted instead.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    SettingsSidebar& sidebar = shown.view().sidebar();
    QWidget* control = controlNamed<SwitchButton>(shown.view(), QStringLiteral("Open at login"));
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::MouseFocusReason);
    // Focus must have left the sidebar before the picture is taken, or the test could pass on a
    // row that is accented merely because the list has focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
    ASSERT_FALSE(sidebar.hasFocus());

    const QRect row = sidebar.visualItemRect(sidebar.itemFor(SettingsPage::general));
    const QImage picture = sidebar.viewport()->grab(row).toImage();
    const QColor accent = sidebar.palette().color(QPalette::Active, QPalette::Highlight);
    // Samples the row near its right end at half height, to hit the background rather than the
    // label.
    const QColor seen = picture.pixelColor(picture.width() - 12, picture.height() / 2);
    EXPECT_EQ(seen.rgb(), accent.rgb())
        << seen.name().toStdString() << " for " << accent.name().toStdString();
}

TEST_F(SettingsWindowTest, ChoosingARowShowsAFreshPageAndRemembersIt)
{
    SettingsWindow& shown = openWindow();
    SettingsView& view = shown.view();
    QPointer<QWidget> general = view.pageWidget();
    view.sidebar().setCurrentItem(view.sidebar().itemFor(SettingsPage::rain)); // as a click does
    EXPECT_EQ(navigation->page(), SettingsPage::rain);
    EXPECT_EQ(defaults.stored[SettingsNavigation::key], platform::DefaultsValue(std::string("rain")));
    EXPECT_EQ(view.pageWidget()->objectName(), "page-rain");
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Rain — Kelvara"));
    // Widgets passed to deleteLater() go when a DeferredDelete event is delivered; no event loop
    // runs here, so the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(general.isNull()) << "the old page is dropped";

    // Opened again later, the window starts on the remembered page.
    shown.close();
    // A second navigation over the same defaults has to read the page back from the store. It is
    // declared before the window that uses it, so it is destroyed after it.
    SettingsNavigation later(defaults);
    SettingsWindow reopened(
        SettingsModels { *settings, playState, later, scheduler, loginItem, shortcuts, screens, actions });
    EXPECT_EQ(reopened.view().pageWidget()->objectName(), "page-rain");
    EXPECT_EQ(reopened.view().sidebar().selectedPage(), SettingsPage::rain);
}

TEST_F(SettingsWindowTest, APageWithoutARowStillShowsAndSelectsNoRow)
{
    SettingsView& view = openWindow().view();
    // Starfall has no row, so the sidebar must clear its selection. That change must not be taken
    // for a user's choice, which would move the navigation to another page.
    navigation->setPage(SettingsPage::starfall);
    EXPECT_EQ(view.pageWidget()->objectName(), "page-starfall");
    EXPECT_EQ(view.sidebar().selectedPage(), std::nullopt);
    EXPECT_TRUE(view.sidebar().selectedItems().isEmpty());
    EXPECT_EQ(navigation->page(), SettingsPage::starfall) << "clearing the rows does not move the page";
}

TEST_F(SettingsWindowTest, EveryPageButWallpaperOpensWithItsBannerAndEndsWithRestoreDefaults)
{
    SettingsView& view = openWindow().view();
    for (SettingsPage page : allSettingsPages) {
        SCOPED_TRACE(std::string(rawValue(page)));
        navigation->setPage(page);
        // The exceptions differ: Wallpaper has a banner but no button, Snow Play a button but no
        // banner.
        EXPECT_EQ(restoreButton(view) != nullptr, page != SettingsPage::wallpaper);
        EXPECT_EQ(banner(view) != nullptr, page != SettingsPage::snowPlay);
        const std::optional<WeatherEffect> effect = pageEffect(page);
        if (!effect)
            continue;
        auto* pill = qobject_cast<ShowEffectPill*>(banner(view)->trailing());
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->effect(), *effect);
    }
}

TEST_F(SettingsWindowTest, TheGeneralBannerSwitchAndLineFollowTheWeather)
{
    SettingsView& view = openWindow().view();
    auto* onSwitch = qobject_cast<SwitchButton*>(banner(view)->trailing());
    ASSERT_NE(onSwitch, nullptr);
    EXPECT_TRUE(onSwitch->isChecked());
    EXPECT_EQ(banner(view)->subtitle(), "Snowing on your desktop");
    settings->setEffect(WeatherEffect::aurora);
    EXPECT_EQ(banner(view)->subtitle(), "Northern lights on your desktop");
    EXPECT_EQ(banner(view)->effect(), WeatherEffect::aurora);
    onSwitch->click();
    EXPECT_FALSE(settings->isOn());
    EXPECT_EQ(banner(view)->subtitle(), "Off");
}

// The preview repaints the banner at its frame rate; the texts are laid out again only for a new size or
// a new text (and the pill's new width).
TEST(EffectBannerTexts, AreMeasuredOnResizeAndTextChangeNotPerFrame)
{
    EffectBanner banner(WeatherEffect::snow, QStringLiteral("Snow"), QStringLiteral("Soft flakes"), nullptr);
    banner.resize(520, EffectBanner::bannerHeight);
    QImage frame(banner.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            banner.render(&frame);
    };
    paint(5);
    // Five frames have to share a single measurement. Below, the same subtitle keeps the count at
    // 1, a new one makes it 2 and the new width 3.
    EXPECT_EQ(banner.textMeasures(), 1);
    banner.setSubtitle(QStringLiteral("Soft flakes"));
    paint(3);
    EXPECT_EQ(banner.textMeasures(), 1) << "the same text";
    banner.setSubtitle(QStringLiteral("Big flakes drifting down over every window on the desktop"));
    paint(3);
    EXPECT_EQ(banner.textMeasures(), 2);
    banner.resize(300, EffectBanner::bannerHeight);
    frame = QImage(banner.size(), QImage::Format_ARGB32_Premultiplied);
    paint(3);
    EXPECT_EQ(banner.textMeasures(), 3);
}

// Each page gets a clean store, every restorable key is moved off its default, and the page's own
// button is pressed. Keys in the page's group must come back while the rest keep the moved value,
// so both a forgotten key and one too many fail.
TEST_F(SettingsWindowTest, RestoreDefaultsResetsExactlyItsPagesKeys)
{
    for (SettingsPage page : allSettingsPages) {
        if (page == SettingsPage::wallpaper)
            continue;
        SCOPED_TRACE(std::string(rawValue(page)));
        // The window goes first because it works on the navigation and the settings, which are
        // taken down or set up again next.
        window.reset();
        navigation.reset();
        defaults.stored.clear();
        start();
        std::map<SettingKey, platform::DefaultsValue> fresh;
        std::map<SettingKey, platform::DefaultsValue> moved;
        for (SettingKey key : SettingsKeys::allKeys()) {
            if (!SettingsKeys::isRestorable(key))
                continue;
            fresh[key] = settings->value(key);
            settings->setValue(key, changed(key, fresh[key]));
            // The value is read back because the setter may adjust it. If it equalled the fresh
            // one, a reset key and an untouched key would look alike, hence the assertion.
            moved[key] = settings->value(key);
            ASSERT_NE(moved[key], fresh[key]) << SettingsKeys::name(key);
        }
        // On is the default, so a Restore Defaults that reached the switch would show up as on
        // again.
        settings->setIsOn(false);
        SettingsView& view = openWindow().view();
        navigation->setPage(page);
        ASSERT_NE(restoreButton(view), nullptr);
        restoreButton(view)->click();

        const std::span<const SettingKey> group = SettingsKeys::restoreGroup(page);
        for (const auto& [key, value] : fresh) {
            const bool inGroup = std::find(group.begin(), group.end(), key) != group.end();
            EXPECT_EQ(settings->value(key), inGroup ? value : moved[key]) << SettingsKeys::name(key);
        }
        EXPECT_FALSE(settings->isOn()) << "the switch belongs to no page";
    }
}

TEST_F(SettingsWindowTest, RestoringRainPutsTheSharedWindBackForSnowToo)
{
    start();
    settings->setWind(-0.7);
    SettingsView& view = openWindow().view();
    navigation->setPage(SettingsPage::rain);
    restoreButton(view)->click();
    EXPECT_DOUBLE_EQ(settings->wind(), 0.12);
}

TEST_F(SettingsWindowTest, EffectActionsWaitHalfASecondOnlyWhenTheyHadToChangeSomething)
{
    // `waits` is true when the weather was off or the page's effect differs from the current one;
    // an empty page effect asks for no particular one. Snow with an aurora page switches the
    // effect and waits; rain with no page effect runs at once.
    struct Case {
        const char* name;
        bool isOn;
        WeatherEffect current;
        std::optional<WeatherEffect> pageEffect;
        bool waits;
        WeatherEffect effectAfter;
    };
    using E = WeatherEffect;
    const Case cases[] = {
        { "surge while the aurora shows", true, E::aurora, E::aurora, false, E::aurora },
        { "a surge while it snows", true, E::snow, E::aurora, true, E::aurora },
        { "a firework with the weather off", false, E::snow, std::nullopt, true, E::snow },
        { "a surge with the weather off", false, E::snow, E::aurora, true, E::aurora },
        { "a firework over any effect", true, E::rain, std::nullopt, false, E::rain },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        navigation.reset();
        start();
        settings->setEffect(c.current);
        settings->setIsOn(c.isOn);
        SettingsView& view = openWindow().view();
        int ran = 0;
        bool onWhenRun = false;
        view.runEffectAction(c.pageEffect, [&] {
            ++ran;
            onWhenRun = settings->isOn();
        });
        EXPECT_TRUE(settings->isOn());
        EXPECT_EQ(settings->effect(), c.effectAfter);
        EXPECT_EQ(ran, c.waits ? 0 : 1);
        // Steps of 0.49 and 0.02 seconds put the checks just either side of the half second: a
        // waiting action has not run at 0.49 and has run once at 0.51. One that ran at once must
        // not run again.
        scheduler.advance(0.49);
        EXPECT_EQ(ran, c.waits ? 0 : 1);
        scheduler.advance(0.02);
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(onWhenRun);
    }
}

TEST_F(SettingsWindowTest, AHiddenPillIsNoPillAtAll)
{
    SettingsView& view = openWindow().view();
    // With true the pill is hidden, and the result is null rather than an invisible widget.
    EXPECT_EQ(view.effectPill(WeatherEffect::fireworks, true), nullptr);
    std::unique_ptr<ShowEffectPill> pill(view.effectPill(WeatherEffect::fireworks, false));
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->effect(), WeatherEffect::fireworks);
}

} // namespace kelvara::app::testing
