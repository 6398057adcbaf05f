// Every floating window opened from its own trigger on the window managers people use (openbox with
// xcompmgr, xfwm4, KWin and mutter), one desktop per manager shared by all the windows: the snow card,
// Santa's letter and the wish slip from a click on the gift on the ground, the tree panel from a tree click
// and the quote card from the care note. For each: the manager still runs, the window is mapped and drawn, it
// stands in its tier against the snow window, and a Save dialog opens and hands the focus back. Real clicks
// on the toys (a gift, the ground's snow, the pile on an xterm) all arrive on a fresh start and again once
// the tray panel, the card with its Save dialog and the letter have been open.

#include "Engine/Christmas/SantaState.hpp"
#include "Engine/Christmas/TreeState.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"
#include "Kelvara/Floating/DesktopPanels.hpp"
#include "Kelvara/Floating/LetterModel.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/X11/X11Desktop.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/Overlay/ControllerDesktopFixture.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"
#include "tests/Kelvara/Overlay/ToyClicks.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kelvara::app::testing {
namespace {

constexpr int deadline = 20000; // ms

bool waitFor(const std::function<bool()>& condition, int milliseconds = deadline)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

QFileDialog* openFileDialog()
{
    for (QWidget* each : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(each); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

class FloatingWindowManagerTest : public ControllerDesktopTest,
                                  public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the floating windows";
        ControllerDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const OverlayDesktop::Started started = desktop.start(GetParam());
        if (!started.cannotRun.isEmpty())
            GTEST_SKIP() << started.cannotRun.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    // The controller on the real desktop with the real floating windows, snowing on its one screen.
    WindowOverlay& startSnowing()
    {
        SnowCardInputs card;
        card.fromName = [] { return QStringLiteral("Ana"); };
        floating.plugSnowCard(card);
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, floating,
            dir.path() + QStringLiteral("/Kelvara") };
        services.windows = &x11;
        services.dock = &x11;
        services.pointer = &pointerSource;
        services.santaArt = [] { return true; };
        services.treeArt = [] { return true; };
        controller = std::make_unique<OverlayController>(debug, settings, power, playState, services);
        controller->startWatching();
        EXPECT_EQ(controller->overlays().size(), 1u);
        return windowOverlay(controller->overlays().at(0));
    }

    bool listedAbove(unsigned long upper, unsigned long lower) const
    {
        const std::vector<unsigned long> order = desktop.stackingOrder();
        const auto top = std::find(order.begin(), order.end(), desktop.topLevelOf(upper));
        const auto bottom = std::find(order.begin(), order.end(), desktop.topLevelOf(lower));
        return top != order.end() && bottom != order.end() && top > bottom;
    }

    // The stacking order with the two windows' frames marked, for failure messages.
    std::string stackReport(unsigned long own, unsigned long snow) const
    {
        std::string text;
        for (const unsigned long each : desktop.stackingOrder())
            text += each == desktop.topLevelOf(own) ? " [own]"
                : each == desktop.topLevelOf(snow)  ? " [snow]"
                                                    : " " + std::to_string(each);
        return text;
    }

    // A gift of the rotation's kind set down on the ground, once the window the last gift opened has gone
    // from the screen, and opened as the user opens it: a click of the real pointer on the gift at rest,
    // once the snow window takes the pointer there.
    void openGiftOfKind(WindowOverlay& screen, GiftKind kind)
    {
        ASSERT_TRUE(waitFor([&] { return lastShown_ == 0 || !desktop.isViewable(lastShown_); }))
            << "the last gift's window is still on the screen";
        Simulation& world = screen.world();
        defaults.setObject(SantaDiary::giftRotationKey, static_cast<std::int64_t>(kind));
        defaults.setObject("santa.giftWaiting", true);
        ASSERT_TRUE(waitFor([&] {
            world.santaState.gift.reset();
            return kelvara::placeWaitingGift(world);
        }));
        QPoint middle;
        ASSERT_TRUE(waitFor([&] {
            if (!world.santaState.gift)
                return false;
            const SantaGift& gift = *world.santaState.gift;
            middle = gift.scroll ? QPoint(static_cast<int>(gift.x) + 42, static_cast<int>(gift.y) - 20)
                                 : QPoint(static_cast<int>(gift.x), static_cast<int>(gift.y) - 39);
            return giftHit(world, middle.x(), middle.y());
        })) << "the gift did not come to rest";
        OverlayDesktop::run(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                QString::number(middle.y()) });
        // Taken as the X server sees it: the snow window's input shape there has reached the server.
        const unsigned long snow = desktop.topLevelOf(snowWindow);
        ASSERT_TRUE(waitFor([&] {
            return screen.view().catching() && desktop.topLevelUnderPointer() == snow;
        })) << "the snow window does not take the pointer over the gift at "
            << middle.x() << "," << middle.y() << "; under the pointer: " << desktop.topLevelUnderPointer()
            << ", the snow: " << snow;
        OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
        ASSERT_TRUE(waitFor([&] {
            return !world.santaState.gift || world.santaState.gift->state != SantaGift::State::resting;
        })) << "the click on the gift at "
            << middle.x() << "," << middle.y()
            << " did not open it; under the pointer: " << desktop.topLevelUnderPointer()
            << ", the snow: " << desktop.topLevelOf(snowWindow) << ", catching: " << screen.view().catching();
    }

    // The window is mapped and drawn, the manager alive, and the window in its tier against the snow.
    void checkShown(QWidget* shown, const char* name, bool underTheSnow, const QList<QRect>& live = {})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(shown, nullptr);
        // The gift's window goes when it is not shown in time: watched, never read after it has gone.
        const QPointer<QWidget> window(shown);
        const unsigned long native = shown->internalWinId();
        ASSERT_TRUE(waitFor([&] {
            return !window || (window->windowHandle() != nullptr && window->windowHandle()->isExposed());
        }) && window)
            << "never shown (" << (window ? "kept" : "gone") << ", managed " << desktop.manages(native)
            << ", viewable " << desktop.isViewable(native) << "); " << desktop.managerReport().toStdString();
        const unsigned long own = window->winId();
        lastShown_ = own;
        EXPECT_TRUE(waitFor([&] { return desktop.isViewable(own); }));
        EXPECT_TRUE(desktop.managerReport().contains(QStringLiteral(" runs")))
            << desktop.managerReport().toStdString();
        photographWindow(*window, QStringLiteral(KELVARA_SCREENSHOT_DIR "/floating"),
            QStringLiteral("%1-%2.png").arg(QLatin1String(managerName(GetParam())), QLatin1String(name)),
            [&](const QImage& shot) { return shownAsDrawn(*window, shot, live); });
        // And the whole screen, as the user sees the window among the others, once the compositor shows
        // the window's middle as the window draws it (for a person to look at; not a check).
        QImage screenShot;
        const QPoint middle = window->rect().center();
        const QColor drawnMiddle = window->grab().toImage().pixelColor(middle);
        waitFor(
            [&] {
                screenShot = OverlayDesktop::grabScreen();
                const QColor seen = screenShot.pixelColor(window->geometry().topLeft() + middle);
                return std::abs(seen.red() - drawnMiddle.red()) + std::abs(seen.green() - drawnMiddle.green())
                    + std::abs(seen.blue() - drawnMiddle.blue())
                    < 60;
            },
            3000);
        screenShot.save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/floating/%1-%2-screen.png")
                            .arg(QLatin1String(managerName(GetParam())), QLatin1String(name)));
        const unsigned long snow = snowWindow;
        // mutter raises the override-redirect snow window over every managed window: there the snow window
        // is cut away over the window instead.
        EXPECT_TRUE(waitFor([&] {
            return underTheSnow ? listedAbove(snow, own)
                                : listedAbove(own, snow) || desktop.cutAwayOver(snow, own);
        })) << name
            << (underTheSnow ? " is not under the snow" : " is not above the snow") << "; stack "
            << stackReport(own, snow);
        EXPECT_TRUE(listedAbove(own, xterm)) << name << " is under the user's window";
    }

    // Save opens its dialog over the window, stacked above it as the X server sees it; closing the dialog
    // gives the focus back to the user's window.
    void checkSaveDialog(const std::function<void()>& save, const QWidget& owner, const char* name)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(waitFor([&] { return OverlayDesktop::activeWindow() == xterm; }));
        save();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            dialog = openFileDialog();
            return dialog != nullptr && dialog->isActiveWindow();
        })) << "no Save dialog with the focus";
        const unsigned long ownerWindow = owner.winId();
        const unsigned long dialogWindow = dialog->winId();
        EXPECT_TRUE(waitFor([&] { return listedAbove(dialogWindow, ownerWindow); }))
            << "the Save dialog is under its window; stack " << stackReport(dialogWindow, ownerWindow)
            << " ([own] the dialog, [snow] its window)";
        OverlayDesktop::grabScreen().save(
            QStringLiteral(KELVARA_SCREENSHOT_DIR "/floating/%1-%2-save.png")
                .arg(QLatin1String(managerName(GetParam())), QLatin1String(name)));
        dialog->reject();
        EXPECT_TRUE(waitFor([&] { return OverlayDesktop::activeWindow() == xterm; }))
            << "the focus did not come back: " << OverlayDesktop::activeWindow();
    }

    ::testing::ScopedTrace trace_ { __FILE__, __LINE__,
        std::string("window manager: ") + managerName(GetParam()) };
    OverlayDesktop desktop;
    platform::x11::X11Desktop x11;
    DesktopPanels floating { screens, scheduler, {}, nullptr };
    unsigned long xterm = 0;
    unsigned long snowWindow = 0;
    unsigned long lastShown_ = 0; // the floating window checked last
};

TEST_P(FloatingWindowManagerTest, EveryFloatingWindowOpensFromItsTrigger)
{
    xterm = desktop.openXterm(QStringLiteral("60x10+40+420"), QStringLiteral("kelvara-work"));
    ASSERT_NE(xterm, 0u);
    OverlayDesktop::run(
        QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QString::number(xterm) });
    WindowOverlay& screen = startSnowing();
    Simulation& world = screen.world();
    snowWindow = screen.snowWindow().winId();
    ASSERT_TRUE(waitFor([&] { return desktop.isViewable(snowWindow); })) << "the snow window is not shown";
    expectEveryToyClickArrives(desktop, screen, xterm, "on a fresh start");

    // The snow card, under the snow.
    openGiftOfKind(screen, GiftKind::card);
    if (HasFatalFailure())
        return;
    SnowCardController& card = *floating.snowCard();
    ASSERT_TRUE(waitFor([&] { return card.isOpen(); })) << "no card";
    // Photographed once the envelope has opened and the card's sheet has faded in whole.
    ASSERT_TRUE(waitFor([&] {
        const auto* model = card.panel() != nullptr ? card.panel()->findChild<SnowCardModel*>() : nullptr;
        const auto* editor = card.panel() != nullptr ? card.panel()->findChild<SnowCardEditor*>() : nullptr;
        return model != nullptr && model->introDone() && editor != nullptr
            && editor->currentPhase() != nullptr && editor->currentPhase()->graphicsEffect() == nullptr;
    })) << "the card's intro never ended";
    // The card's preview snows on its own: left out of the comparison.
    QList<QRect> preview;
    for (const QWidget* each : card.panel()->findChildren<SnowCardPreview*>())
        preview.append(QRect(each->mapTo(card.panel(), QPoint(0, 0)), each->size()));
    checkShown(card.panel(), "snow-card", true, preview);
    if (HasFatalFailure())
        return;
    checkSaveDialog([&] { card.saveCard(); }, *card.panel(), "snow-card");
    EXPECT_TRUE(defaults.boolValue("santa.giftWaiting") == false) << "the shown card still owes its gift";
    card.close();

    // Santa's letter.
    openGiftOfKind(screen, GiftKind::letter);
    if (HasFatalFailure())
        return;
    SantaLetterController& letter = floating.letter();
    ASSERT_TRUE(waitFor([&] { return letter.panel() != nullptr; })) << "no letter";
    checkShown(letter.panel(), "letter", false);
    if (HasFatalFailure())
        return;
    checkSaveDialog(
        [&] {
            auto* model = letter.panel()->findChild<LetterModel*>();
            ASSERT_NE(model, nullptr);
            letter.save(*model);
        },
        *letter.panel(), "letter");
    letter.close();

    // With the tray panel, the card and its Save dialog and the letter each opened and closed.
    const QString panel = openAndCloseTrayPanel(settings, playState, defaults);
    EXPECT_TRUE(panel.isEmpty()) << panel.toStdString();
    ASSERT_TRUE(waitFor([&] { return !desktop.isViewable(lastShown_); })) << "the letter is still shown";
    expectEveryToyClickArrives(desktop, screen, xterm, "after our windows were open");

    // The wish slip.
    openGiftOfKind(screen, GiftKind::wish);
    if (HasFatalFailure())
        return;
    WishSlipController& slip = floating.wishSlip();
    ASSERT_TRUE(waitFor([&] { return slip.panel() != nullptr; })) << "no wish slip";
    checkShown(slip.panel(), "wish-slip", false);
    if (HasFatalFailure())
        return;
    slip.dismissUnlessSending();

    // The tree panel, from a click on a tree.
    const TreeAddResult added = addTree(world);
    ASSERT_EQ(added.kind, TreeAddResult::Kind::added);
    const ChristmasTree& tree = world.treeState.trees.back();
    controller->treeClicked(
        added.id, kelvara::Rect { tree.x - 40, tree.y - tree.height, 80, tree.height }, screen);
    ASSERT_TRUE(waitFor([&] { return floating.treePanel().panel() != nullptr; })) << "no tree panel";
    checkShown(floating.treePanel().panel(), "tree-panel", false);
    if (HasFatalFailure())
        return;
    floating.hideTreePanel();

    // The quote card, from the care note a sad wish leaves owed.
    defaults.setObject(SantaDiary::careOwedKey, true);
    ASSERT_TRUE(waitFor([&] { return floating.quoteCard().isOpen(); })) << "no care note";
    checkShown(floating.quoteCard().panel(), "quote-card", false);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(desktop.managerReport().contains(QStringLiteral(" runs")))
        << desktop.managerReport().toStdString();
}

std::string nameOf(const ::testing::TestParamInfo<WindowManager>& manager)
{
    return managerName(manager.param);
}

INSTANTIATE_TEST_SUITE_P(Managers, FloatingWindowManagerTest,
    ::testing::Values(
        WindowManager::openbox, WindowManager::xfwm4, WindowManager::kwin, WindowManager::mutter),
    nameOf);

} // namespace
} // namespace kelvara::app::testing
