// The shell's side of the welcome: a first start opens it, closing it in any way finishes it and
// starts the snow (with the welcome flurry and the tips on a first run), and it can be shown again.

#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Onboarding/OnboardingWindow.hpp"
#include "Kelvara/Tips/TipBubbleView.hpp"
#include "tests/Kelvara/Shell/AppDelegateFixture.hpp"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace kelvara::app::testing {

namespace {

// The longest wait for a close, in milliseconds. The wait ends as soon as the window is gone, so
// only a failing run takes this long.
constexpr int deadlineMs = 30'000;

class AppOnboardingTest : public AppDelegateTest {
protected:
    // Quits before destroying, so a welcome still open when a test ends is not counted as finished
    // during teardown. The delegate may already be null, because the closing test resets it after
    // each pass.
    ~AppOnboardingTest() override
    {
        if (delegate) {
            delegate->prepareToQuit();
            delegate.reset();
        }
    }

    // Launches an application for a user without a finished welcome. ASSERT_TRUE needs a void
    // function, so a failed launch is recorded here and the test still gets its reference, which
    // must not be used after delegate.reset().
    AppDelegate& firstStart()
    {
        AppDelegate& app = makeDelegate(false, User::firstRun);
        EXPECT_TRUE(app.finishLaunching());
        return app;
    }

    // The welcome's close is carried out on the next turn of the event loop.
    bool waitClosed(AppDelegate& app)
    {
        // qWaitFor runs the event loop while it waits; a plain sleep would never let the deferred
        // close happen.
        return QTest::qWaitFor([&app] { return app.onboarding() == nullptr; }, deadlineMs);
    }

    static bool tipBubbleShown()
    {
        // The search covers the whole process, so a bubble left visible by an earlier application
        // would count too.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<TipBubbleView*>(window) && window->isVisible())
                return true;
        return false;
    }
};

} // namespace

TEST_F(AppOnboardingTest, AFirstStartOpensTheWelcomeInsteadOfTheSnow)
{
    AppDelegate& app = firstStart();
    EXPECT_EQ(app.firstWindow(), FirstWindow::onboarding);
    ASSERT_NE(app.onboarding(), nullptr);
    EXPECT_TRUE(app.onboarding()->isVisible());
    EXPECT_EQ(app.overlayController(), nullptr) << "the snow waits for the welcome";
    EXPECT_EQ(app.onboarding()->model().pages().front(), OnboardingPage::hello)
        << "the test program counts as well placed";
}

// Whatever closes the window (its close button, the last page's button), the walk ends the same way.
TEST_F(AppOnboardingTest, ClosingTheWelcomeFinishesItAndStartsTheSnowWithTheFlurry)
{
    enum class Close { closeButton, startSnowing };
    for (const Close how : { Close::closeButton, Close::startSnowing }) {
        SCOPED_TRACE(how == Close::closeButton ? "close button" : "start snowing");
        // The defaults outlive each pass, and the first pass leaves the welcome marked as
        // finished. Without this the second pass would start as a returning user and open no
        // welcome.
        defaults.removeObject("hasOnboarded");
        AppDelegate& app = firstStart();
        ASSERT_NE(app.onboarding(), nullptr);
        OnboardingWindow& window = *app.onboarding();
        if (how == Close::startSnowing) {
            // Each press before the last page moves the walk on by one page. The press after the
            // loop is the one that closes the window.
            while (!window.model().isLastPage())
                window.primaryAction();
            window.primaryAction();
        } else {
            window.close();
        }
        ASSERT_TRUE(waitClosed(app));
        EXPECT_TRUE(app.settings().hasOnboarded());
        ASSERT_NE(app.overlayController(), nullptr);
        EXPECT_TRUE(app.overlayController()->isStarted());
        EXPECT_TRUE(app.overlayController()->flurry) << "a first run starts the welcome flurry";
        EXPECT_TRUE(app.tips().polling());
        EXPECT_FALSE(tipBubbleShown());
        // The scheduler is a fake whose time moves only here, so the bubble cannot appear by
        // itself between the two checks.
        scheduler.advance(AppDelegate::menuBarTipDelay);
        EXPECT_TRUE(tipBubbleShown()) << "the tray tip follows 1.2 s later";
        // The flurry was already running before the tip delay passed, so after this step it has
        // had the delay plus its own full length.
        scheduler.advance(AppDelegate::welcomeFlurrySeconds);
        EXPECT_FALSE(app.overlayController()->flurry);
        // The next pass expects no visible bubble at first, so this application has to be gone
        // before another is made.
        delegate->prepareToQuit();
        delegate.reset();
    }
}

TEST_F(AppOnboardingTest, ShowingTheWelcomeAgainKeepsOneWindowAndBringsNoFlurry)
{
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    ASSERT_NE(app.overlayController(), nullptr);
    EXPECT_EQ(app.onboarding(), nullptr);

    app.makeActions().showWelcome();
    OnboardingWindow* shown = app.onboarding();
    ASSERT_NE(shown, nullptr);
    app.makeActions().showWelcome();
    EXPECT_EQ(app.onboarding(), shown) << "the open window comes forward instead of a second one";
    app.bringForward();
    EXPECT_EQ(app.onboarding(), shown);

    shown->close();
    // The flurry check means something only once the close has been carried out; any earlier it
    // would pass whatever the close does.
    ASSERT_TRUE(waitClosed(app));
    EXPECT_FALSE(app.overlayController()->flurry) << "only a first run gets the flurry";
    EXPECT_TRUE(app.settings().hasOnboarded());
}

// The tray tip is a window: this runs where widgets can be shown.
TEST_F(AppOnboardingTest, AnotherLaunchOpensTheSettingsAndTheTrayTipOnlyAfterTheFirstSeconds)
{
    AppDelegate& app = makeDelegate();
    int opened = 0;
    app.openSettings = [&] { ++opened; };
    ASSERT_TRUE(app.finishLaunching());
    QSignalSpy asked(&app, &AppDelegate::showRequested);

    // Lands exactly on the limit, which still counts as too soon: at 8 s nothing opens, at 8.5 s
    // the settings do.
    clock.time += AppDelegate::bringForwardAfter;
    instance.askToShow();
    EXPECT_EQ(opened, 0) << "within 8 s of launch nothing opens";
    EXPECT_FALSE(tipBubbleShown());
    EXPECT_EQ(asked.count(), 1);

    clock.time += 0.5;
    instance.askToShow();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(tipBubbleShown()) << "the tray tip says where Kelvara lives";

    // Every request emits showRequested, including the early one that opened nothing, so three
    // requests give a count of 3 even with the handler emptied.
    app.openSettings = nullptr;
    instance.askToShow();
    EXPECT_EQ(asked.count(), 3) << "without a settings window the request is still heard";
}

TEST_F(AppOnboardingTest, AWelcomeClosedByQuittingIsNotFinished)
{
    AppDelegate& app = firstStart();
    ASSERT_NE(app.onboarding(), nullptr);
    // The order is the point: the same close before prepareToQuit would finish the welcome and
    // start the snow.
    app.prepareToQuit();
    app.onboarding()->close();
    // The close is handled on a later turn of the loop. Without these turns the checks below would
    // pass before a wrong finish had a chance to show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.settings().hasOnboarded()) << "it runs again next time";
    EXPECT_EQ(app.overlayController(), nullptr);
}

TEST_F(AppOnboardingTest, ThePickedSettingsAreAppliedWhenTheWelcomeCloses)
{
    AppDelegate& app = firstStart();
    OnboardingWindow& window = *app.onboarding();
    OnboardingModel& walk = window.model();
    walk.next(); // the yours page
    ASSERT_EQ(walk.page(), OnboardingPage::yours);
    walk.setSnowLevel(QuickPresets::SnowLevel::blizzard);
    EXPECT_TRUE(app.settings().blizzard()) << "the picker writes at once";
    // The test never switches this on, so it is a precondition: were it off, the single
    // registration expected below would not follow.
    ASSERT_TRUE(walk.openAtLogin());
    window.close();
    ASSERT_TRUE(waitClosed(app));
    EXPECT_EQ(loginItems.registerCalls, 1) << "open at login was seen and is on";
}

} // namespace kelvara::app::testing
