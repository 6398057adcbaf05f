/*
 * Polls with a chain of one-shot timers and shows at most one tip per poll. Each tick gathers
 * facts from the scene, the clock and the defaults, marks tips whose goal is already met as done,
 * then asks the rules for the next tip and shows it. The set of done tips lives in the defaults
 * and is read afresh each time, while the clock start, the last tip's time and the snowman
 * baseline live in memory. Polling ends once the set holds all tips.
 */
#include "Kelvara/Tips/FirstTipsController.hpp"

#include "Platform/Defaults.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kelvara::app {

namespace {

using FirstTips::Tip;
using TipGeometry::Pointing;

// busy is set so that the rules see a desktop on which no tip may appear.
TipScene emptyScene()
{
    TipScene scene;
    scene.busy = true;
    return scene;
}

// point names the TipScene field to read, so one loop in showTip serves all three tips and takes
// the position from the scene at hand.
struct PointTip {
    Tip tip;
    std::optional<Vec2> TipScene::*point;
    double raise;
    double seconds;
    TipContent content;
};

const PointTip pointTips[] = {
    { Tip::snowball, &TipScene::deepSnow, 8, 9,
        { "Make a snowball", "Press on the snow and roll it along to make it bigger. Flick to throw it!",
            "snowman", "snowflake", "cyan", false, false } },
    { Tip::snowman, &TipScene::handBall, 26, 9,
        { "Build a snowman",
            "Stack three snowballs, biggest at the bottom, and watch your snowman come to life.", "snowman",
            "snowflake", "cyan", false, false } },
    { Tip::fox, &TipScene::fox, 6, 8,
        { "Say hello to the fox", "Click to pet it. Hold and rub for more hearts.", "fox", "snowflake",
            "orange", false, false } },
};

TipContent faceContent(std::string title, std::string message)
{
    TipContent content;
    content.title = std::move(title);
    content.message = std::move(message);
    content.face = true;
    return content;
}

} // namespace

// startedAt_ reads the clock through services_, not the moved-from parameter, and so needs
// services_ to be declared before it. The snowman baseline stays 0 until restart, so until then
// tick counts all snowmen ever built.
FirstTipsController::FirstTipsController(Services services)
    : services_(std::move(services))
    , scene_(emptyScene)
    , startedAt_(services_.now())
{
}

// The pending callback holds this, so it must not outlive the controller.
FirstTipsController::~FirstTipsController()
{
    if (timer_ != 0)
        services_.scheduler.cancel(timer_);
}

void FirstTipsController::setScene(std::function<TipScene()> scene)
{
    // An empty function would throw std::bad_function_call when tick calls it, so it is replaced
    // by the busy scene.
    scene_ = scene ? std::move(scene) : std::function<TipScene()>(emptyScene);
}

void FirstTipsController::start()
{
    if (timer_ != 0)
        return;
    startedAt_ = services_.now();
    schedule();
}

void FirstTipsController::schedule()
{
    timer_ = services_.scheduler.startOneShot(pollSeconds, [this] {
        // The one-shot has fired and its ID is spent. Clearing it first keeps tick from cancelling
        // it, and lets the check below see whether tick led to a new timer.
        timer_ = 0;
        tick();
        // tick stops polling when every tip is done.
        if (timer_ == 0 && readShown(services_.defaults).size() < std::size(FirstTips::allTips))
            schedule();
    });
}

void FirstTipsController::restart()
{
    services_.defaults.removeObject(shownKey);
    services_.defaults.removeObject(panelOpenedKey);
    // Snowmen built so far no longer count: with 3 built now, a total of 4 later gives tick 1 new
    // snowman.
    snowmenBefore_ = services_.snowmenBuilt();
    lastTipAt_.reset();
    // A pending poll is kept and only the clock starts anew, so the next tick may come in less
    // than 4 s.
    if (timer_ != 0)
        startedAt_ = services_.now();
    else
        start();
}

void FirstTipsController::panelOpened()
{
    if (!services_.defaults.boolValue(panelOpenedKey))
        services_.defaults.setObject(panelOpenedKey, true);
    services_.bubble.hide(true);
}

void FirstTipsController::tick()
{
    // Nothing is recorded while a bubble is up; goals met in the meantime are picked up by a later
    // poll.
    if (services_.bubble.isShowing())
        return;
    const TipScene scene = scene_();
    std::set<Tip> shown = readShown(services_.defaults);
    const double now = services_.now();

    FirstTips::Facts facts;
    facts.secondsRunning = now - startedAt_;
    if (lastTipAt_)
        facts.secondsSinceLastTip = now - *lastTipAt_;
    facts.deepSnow = scene.deepSnow.has_value();
    facts.handBall = scene.handBall.has_value();
    facts.foxInView = scene.fox.has_value();
    facts.panelOpened = services_.defaults.boolValue(panelOpenedKey);
    facts.playAllowed = scene.playAllowed;
    facts.busy = scene.busy;

    const int newSnowmen = std::max(0, services_.snowmenBuilt() - snowmenBefore_);
    bool grew = false;
    // The insert stands left of the || on purpose: the other way round, it would be skipped once
    // grew is true and later tips would be lost.
    for (const Tip tip : FirstTips::satisfied(facts, newSnowmen))
        grew = shown.insert(tip).second || grew;
    if (grew)
        writeShown(services_.defaults, shown);

    // A direct call to tick can find a timer still pending, which is cancelled here. When called
    // from the timer, timer_ is already 0.
    if (shown.size() >= std::size(FirstTips::allTips)) {
        if (timer_ != 0)
            services_.scheduler.cancel(timer_);
        timer_ = 0;
        return;
    }
    // A tip that could not be shown is not marked as done, so a later poll can try it again.
    const std::optional<Tip> next = FirstTips::nextTip(shown, facts);
    if (!next || !showTip(*next, scene))
        return;
    shown.insert(*next);
    writeShown(services_.defaults, shown);
    lastTipAt_ = now;
    if (shown.size() >= std::size(FirstTips::allTips) && timer_ != 0) {
        services_.scheduler.cancel(timer_);
        timer_ = 0;
    }
}

// Returns whether the tip counts as done. Tips in pointTips need their point in the scene; any
// other tip is taken as the one about the tray panel and goes to the icon.
bool FirstTipsController::showTip(Tip tip, const TipScene& scene)
{
    for (const PointTip& pointTip : pointTips) {
        if (pointTip.tip != tip)
            continue;
        const std::optional<Vec2>& point = scene.*pointTip.point;
        if (!point)
            return false;
        services_.bubble.show(
            pointTip.content, Pointing::down, TipGeometry::raised(*point, pointTip.raise), pointTip.seconds);
        return true;
    }
    const StatusItemPlace place = services_.statusItemPlace();
    switch (place.kind) {
    case StatusItemPlace::Kind::visible:
        showAtIcon(faceContent("There's more in here",
                       "Send snowmen, call the fox, meet Santa and find the slingshot."),
            place, 8);
        return true;
    case StatusItemPlace::Kind::tuckedAway:
        // Done without a bubble: there is no icon to point at, and true keeps the tip from coming
        // up at each poll.
        return true;
    case StatusItemPlace::Kind::menuBarHidden:
        return false;
    }
    return false;
}

void FirstTipsController::showAtIcon(const TipContent& content, const StatusItemPlace& place, double seconds)
{
    if (place.atBottom)
        services_.bubble.show(content, Pointing::down, TipGeometry::overIcon(place.frame), seconds);
    else
        services_.bubble.show(content, Pointing::up, TipGeometry::underIcon(place.frame), seconds);
}

void FirstTipsController::showMenuBarTip(bool fullScreen)
{
    // Counts as a tip for the pause between tips, but is not added to the stored progress.
    lastTipAt_ = services_.now();
    if (fullScreen) {
        TipContent content;
        content.title = "The snow is waiting for you";
        content.message = "It starts falling when you leave full screen.";
        content.character = "snowman";
        services_.bubble.show(content, Pointing::none, services_.defaultPoint(), 7);
        return;
    }
    const StatusItemPlace place = services_.statusItemPlace();
    switch (place.kind) {
    case StatusItemPlace::Kind::visible:
        showAtIcon(faceContent("Here I am!", "Click me any time for snowmen, the fox, Santa and Settings."),
            place, 7);
        return;
    case StatusItemPlace::Kind::menuBarHidden:
        // Where the bar is hidden its edge is not known: the words name none.
        services_.bubble.show(faceContent("I'm in the hidden bar",
                                  "Show your panel or menu bar and click me there for "
                                  "snowmen, the fox, Santa and Settings."),
            Pointing::none, services_.defaultPoint(), 8);
        return;
    case StatusItemPlace::Kind::tuckedAway: {
        // On this desktop the icon is tucked away when no tray shows it, so the words say so.
        const std::string shortcut = services_.toggleShortcutText ? services_.toggleShortcutText() : "";
        TipContent content;
        content.title = "I've been tucked away";
        content.message = shortcut.empty()
            ? "There is no tray showing my icon. Open Kelvara again any time to see Settings."
            : "There is no tray showing my icon. Press " + shortcut
                + " to turn the snow on or off, or open Kelvara again for Settings.";
        content.appIcon = true;
        services_.bubble.show(content, Pointing::none, services_.defaultPoint(), 9);
        return;
    }
    }
}

// A missing list reads as no tips shown. Names dropped here also vanish from the defaults at the
// next writeShown.
std::set<Tip> FirstTipsController::readShown(const platform::Defaults& defaults)
{
    std::set<Tip> shown;
    for (const std::string& name : defaults.stringArrayValue(shownKey).value_or(std::vector<std::string> {}))
        if (const std::optional<Tip> tip = FirstTips::tipFromString(name))
            shown.insert(*tip);
    return shown;
}

void FirstTipsController::writeShown(platform::Defaults& defaults, const std::set<Tip>& shown)
{
    std::vector<std::string> names;
    names.reserve(shown.size());
    for (const Tip tip : shown)
        names.emplace_back(FirstTips::toString(tip));
    std::sort(names.begin(), names.end());
    defaults.setObject(shownKey, names);
}

} // namespace kelvara::app
