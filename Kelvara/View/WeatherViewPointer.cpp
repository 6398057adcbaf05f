// The weather view's pointer input: where the window takes clicks, the cursor, and presses, drags
// and releases turned into snow play.
#include "Kelvara/View/WeatherView.hpp"

#include "Engine/World/Simulation.hpp"

#include <QLoggingCategory>

#include <cmath>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logSnowPlay, "kelvara.snow-play")

constexpr double treeDragThreshold = 4; // pt of movement that makes a tree press a drag
constexpr double petReachX = 70; // stroking goes on this close to the fox
constexpr double petReachUp = 140;

// Two ids are set aside for the piles that lie on no window, the Dock's and the ground's, and must
// be tested before the number is used as a window's.
std::string pileName(std::uint32_t windowID)
{
    if (windowID == dockWindowID)
        return "Dock";
    if (windowID == groundWindowID)
        return "bottom";
    return "window " + std::to_string(windowID);
}

} // namespace

// Gives the pointer relative to the window's top left corner, or nothing without a window, a known
// position or a pointer inside the frame. The left and top edges count as inside, the right and
// bottom ones do not: in a frame from x 100 to 900, a pointer at 100 gives 0 and one at 900 gives
// nothing.
std::optional<Point2> WeatherView::pointerInView()
{
    if (window_ == nullptr)
        return std::nullopt;
    const platform::PointerState& state = services_.pointer.sample(services_.clock.now());
    if (!state.known)
        return std::nullopt;
    const platform::DesktopRect frame = window_->frame();
    if (!(frame.minX() <= state.x && state.x < frame.maxX() && frame.minY() <= state.y
            && state.y < frame.maxY()))
        return std::nullopt;
    return Point2 { state.x - frame.minX(), state.y - frame.minY() };
}

bool WeatherView::leftButtonDown()
{
    return services_.pointer.sample(services_.clock.now()).leftDown();
}

// The view's own presses are the fallback when the services supply none. Callers go through here
// so that hover and press tests ask the same object.
WorldPresses& WeatherView::presses()
{
    return services_.presses != nullptr ? *services_.presses : ownPresses_;
}

// Tells whether a press at this point would have something to act on, apart from the fox, which
// updateHover tests first because it has its own cursor. Snow and snowballs count only while snow
// play is on; toys and trees count either way.
bool WeatherView::catchableAt(Point2 p)
{
    const Simulation& world = *simulation_;
    WorldPresses& toys = presses();
    if (toys.slingshotPart(world, p))
        return true;
    if (toys.bellsHit(world, p))
        return true;
    if (toys.giftHit(world, p))
        return true;
    if (treeAt(world, p.x, p.y))
        return true;
    if (!playWithSnow)
        return false;
    return simulation_->snowAt(p.x, p.y).has_value() || snowballAt(world, p.x, p.y).has_value();
}

// Decides whether the window should take clicks at the pointer. Nothing changes during a press or
// while a ball or tree is held, since letting go of the window's mouse events then could lose the
// drag. Otherwise applyHover runs when the answer differs from the one last applied.
void WeatherView::updateHover(std::optional<Point2> pointer)
{
    const bool pressActive = slingPress_ || giftPress_ || petting_ || treePress_ || grabbing_;
    if (pressActive || simulation_->toys.heldBallID || simulation_->treeState.heldTreeID)
        return;
    if (!pointer) {
        if (catching_ || overFoxShown_)
            applyHover(false, false, pointer);
        return;
    }
    if (presses().foxHit(*simulation_, *pointer)) {
        if (catching_ && overFoxShown_)
            return;
        applyHover(true, true, pointer);
        return;
    }
    const bool catchable = catchableAt(*pointer);
    if (catchable == catching_ && !overFoxShown_)
        return;
    applyHover(catchable, false, pointer);
}

void WeatherView::applyHover(bool catching, bool overFox, std::optional<Point2> p)
{
    catching_ = catching;
    overFoxShown_ = overFox;
    // Outside a catchable spot the window ignores the mouse, so clicks reach whatever lies beneath
    // it.
    if (window_ != nullptr)
        window_->setIgnoresMouseEvents(!catching);
    if (!catching) {
        showCursor(CursorShape::arrow);
    } else if (overFox) {
        showCursor(CursorShape::openPet);
    } else if (p && (presses().giftHit(*simulation_, *p) || presses().bellsHit(*simulation_, *p))) {
        showCursor(CursorShape::pointingHand);
    } else {
        showCursor(CursorShape::openHand);
    }
}

void WeatherView::showCursor(CursorShape shape)
{
    if (window_ != nullptr)
        window_->setCursorShape(shape);
}

// Starts at most one press, chosen by the first match: slingshot, bells, gift, fox, then tree or
// snow. It needs catching_ from an earlier hover. The press state set here decides what
// mouseDragged and mouseUp do.
void WeatherView::mouseDown()
{
    if (!catching_)
        return;
    // The refresh comes before pointerInView samples the position, so the press is placed by the
    // newest reading.
    services_.pointer.refresh(services_.clock.now());
    const std::optional<Point2> at = pointerInView();
    if (!at)
        return;
    const Point2 p = *at;
    Simulation& world = *simulation_;
    WorldPresses& toys = presses();

    if (const auto part = toys.slingshotPart(world, p); part && world.toys.slingshot) {
        if (*part == SlingshotPart::pouch) {
            // A pouch that is already loaded is not grabbed again, but the press still counts as a
            // pouch press, so dragging goes on pulling it.
            if (!toys.slingshotLoaded(world))
                toys.grabSlingshotPouch(world);
            slingPress_ = SlingPress::pouch;
        } else {
            toys.grabSlingshot(world, p);
            slingPress_ = SlingPress::frame;
        }
        showCursor(CursorShape::closedHand);
        return;
    }
    if (toys.bellsHit(world, p)) {
        toys.ringBells(world, p);
        // Bells share the gift's press state: both act at once on the press, and the release has
        // only finishPress left to do.
        giftPress_ = true;
        return;
    }
    if (toys.giftHit(world, p)) {
        toys.openGift(world);
        giftPress_ = true;
        return;
    }
    if (toys.foxHit(world, p)) {
        toys.petFox(world, p);
        petting_ = true;
        showCursor(CursorShape::pressedPet);
        return;
    }
    // Without snow play, trees are all that is left to press. The tree is only noted here, as
    // mouseDragged and mouseUp settle later whether this is a drag or a click.
    if (!playWithSnow) {
        if (const auto tree = treeAt(world, p.x, p.y))
            treePress_ = TreePress { world.treeState.trees[*tree].id, p.x, p.y };
        return;
    }
    // A snowball lying in front of a tree wins over it, so the tree is tried only where there is
    // no ball.
    if (!snowballAt(world, p.x, p.y)) {
        if (const auto tree = treeAt(world, p.x, p.y)) {
            treePress_ = TreePress { world.treeState.trees[*tree].id, p.x, p.y };
            return;
        }
    }
    if (pickUpSnowball(world, p.x, p.y)) {
        lastGrab_ = "picked up a snowball";
    } else {
        const auto pile = world.snowAt(p.x, p.y);
        if (!pile || pile->pile == nullptr)
            return;
        // The id is read before the scoop, so the note below does not depend on the pile pointer
        // once the snow has changed.
        const std::uint32_t pileID = pile->pile->windowID;
        if (!scoopSnowball(world, p.x, p.y))
            return;
        lastGrab_ = "scooped a snowball from the " + pileName(pileID);
    }
    // Set only with a ball in hand. The early returns above leave no press behind, and mouseUp
    // then does nothing.
    grabbing_ = true;
    showCursor(CursorShape::closedHand);
    noteGrab();
}

// statsStep copies this note into the statistics box on its next run.
void WeatherView::noteGrab()
{
    statsNote_ = "last grab: " + lastGrab_;
    qCInfo(logSnowPlay, "grab: %s", lastGrab_.c_str());
}

// Carries on the press that mouseDown began. While the pointer is outside the window, a fox or
// slingshot press stays active but does not move.
void WeatherView::mouseDragged()
{
    services_.pointer.refresh(services_.clock.now());
    const std::optional<Point2> at = pointerInView();
    Simulation& world = *simulation_;
    WorldPresses& toys = presses();
    if (petting_ && at) {
        const Point2 p = *at;
        // Wider than foxHit, so a stroke survives small slips. With the fox at (300, 500), a
        // pointer at (360, 370) still counts, being 60 across and 130 up, while x 370 is out of
        // reach. There is no limit below the fox.
        const bool nearFox = world.foxState.visitor && std::abs(world.foxState.visitor->x - p.x) < petReachX
            && p.y > world.foxState.visitor->y - petReachUp;
        if (toys.foxHit(world, p) || nearFox) {
            toys.petFox(world, p);
            showCursor(CursorShape::pressedPet);
        } else {
            // petting_ stays set, so coming back to the fox within the same press resumes the
            // petting.
            toys.endFoxPet(world);
            showCursor(CursorShape::arrow);
        }
        return;
    }
    if (slingPress_ && at) {
        if (*slingPress_ == SlingPress::frame) {
            toys.carrySlingshot(world, *at);
        } else {
            toys.pullSlingshot(world, *at);
        }
        showCursor(CursorShape::closedHand);
        return;
    }
    if (grabbing_)
        showCursor(CursorShape::closedHand);
    if (treePress_ && !draggingTree_ && at) {
        const TreePress press = *treePress_;
        // Either axis alone can start the drag, and it must pass the threshold: from (100, 100), a
        // move to (104, 104) is still a click, and x 105 is a drag. The tree is picked up at the
        // pressed point, not at the current one.
        if (std::abs(at->x - press.x) > treeDragThreshold || std::abs(at->y - press.y) > treeDragThreshold) {
            if (toys.pickUpTree(world, press.id, press.x, press.y)) {
                draggingTree_ = true;
                if (onTreeGrabbed)
                    onTreeGrabbed();
            } else {
                // With the press gone, a later release is not taken for a click on this tree.
                treePress_.reset();
            }
        }
    }
    if (draggingTree_)
        showCursor(CursorShape::closedHand);
}

// Ends the one active press in its own way, then lets finishPress reset the window and cursor. A
// release with no press returns early and leaves the hover state alone.
void WeatherView::mouseUp()
{
    Simulation& world = *simulation_;
    WorldPresses& toys = presses();
    if (slingPress_) {
        const SlingPress press = *slingPress_;
        // Copied and cleared first, so onSlingshotMoved runs with no slingshot press active.
        slingPress_.reset();
        if (press == SlingPress::frame) {
            toys.dropSlingshot(world);
        } else {
            toys.releaseSlingshot(world);
        }
        if (onSlingshotMoved)
            onSlingshotMoved();
    } else if (petting_) {
        petting_ = false;
        toys.endFoxPet(world);
        catching_ = false;
        overFoxShown_ = false;
    } else if (giftPress_) {
        giftPress_ = false;
    } else if (treePress_) {
        const std::uint32_t id = treePress_->id;
        treePress_.reset();
        if (draggingTree_) {
            draggingTree_ = false;
            dropHeldTree(world);
        } else if (window_ != nullptr) {
            // The tree is looked up again by id, because the press stored no index or pointer. If
            // it is gone by now, no click is reported.
            for (const ChristmasTree& tree : world.treeState.trees) {
                if (tree.id != id)
                    continue;
                if (onTreeClicked)
                    onTreeClicked(id, treeClickBox(tree.x, tree.y, tree.height, window_->frame()));
                break;
            }
        }
    } else if (grabbing_) {
        grabbing_ = false;
        // A handler, when set, replaces the plain release and takes over the duty of letting the
        // ball go.
        if (onReleaseHeld) {
            onReleaseHeld();
        } else {
            releaseSnowball(world);
        }
    } else {
        return;
    }
    finishPress();
}

// Makes the window pass clicks through again until the next updateHover finds something to catch.
void WeatherView::finishPress()
{
    catching_ = false;
    if (window_ != nullptr)
        window_->setIgnoresMouseEvents(true);
    showCursor(CursorShape::arrow);
}

// Cancels a pouch pull and returns true if it used the click. The comparison also fails for an
// empty slingPress_, so no press at all gives false.
bool WeatherView::rightMouseDown()
{
    if (slingPress_ != SlingPress::pouch)
        return false;
    presses().cancelSlingshotPull(*simulation_);
    slingPress_.reset();
    finishPress();
    return true;
}

// Drops whatever is held without the click, tree or release callbacks that mouseUp may call. The
// world is told before each flag is cleared, since the flags decide which calls are made.
void WeatherView::cancelPress()
{
    Simulation& world = *simulation_;
    WorldPresses& toys = presses();
    if (petting_)
        toys.endFoxPet(world);
    petting_ = false;
    overFoxShown_ = false;
    if (grabbing_)
        releaseSnowball(world);
    grabbing_ = false;
    if (draggingTree_)
        dropHeldTree(world);
    // Every press state goes, whatever was set: a stale press must never leave the snow play stuck.
    treePress_.reset();
    draggingTree_ = false;
    giftPress_ = false;
    if (slingPress_) {
        toys.cancelSlingshotPull(world);
        toys.dropSlingshot(world);
    }
    slingPress_.reset();
    if (catching_)
        finishPress();
}

// Picks the proportions by height band, then scales them. A height of 360 uses the 400 base:
// 288.56 * 360 / 400 gives a width of 259.704. For a tree at x 500 in a window at x 100, the left
// edge is 600 - 129.852 = 470.148. A height of exactly 135 already belongs to the 180 band.
platform::DesktopRect treeClickBox(
    double treeX, double treeY, double treeHeight, const platform::DesktopRect& windowFrame)
{
    // The drawn tree's width for its height: its picture's proportions at each size.
    double base = 400;
    double wide = 288.56;
    if (treeHeight < 135) {
        base = 90;
        wide = 71.73;
    } else if (treeHeight < 225) {
        base = 180;
        wide = 130.986;
    } else if (treeHeight < 335) {
        base = 270;
        wide = 198.099;
    }
    const double width = wide * treeHeight / base;
    // Global points, y down: the box stands on the tree's foot.
    return platform::DesktopRect { windowFrame.minX() + treeX - width / 2,
        windowFrame.minY() + treeY - treeHeight, width, treeHeight };
}

} // namespace kelvara::app
