/*
 * Brings the piles in line with a new list of windows. syncWindows moves existing piles, makes
 * missing ones, lays out the ground, and then decides whether a missing window was closed or
 * merely hidden. Only after that do balls, foliage and splats follow, and fast-dragged windows
 * shed their snow. The order matters, since later stages read the visiblePiles, spans and seenPoll
 * values that earlier ones set.
 */
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

bool isOnScreen(const WindowRect& w, double width, double height)
{
    // A window that only touches the screen's edge counts as off screen.
    return w.x + w.width > 0 && w.x < width && w.y + w.height > 0 && w.y < height;
}

// The id sets are sorted vectors: membership by binary search, no allocation within their reserve.
bool holdsID(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::binary_search(ids.begin(), ids.end(), id);
}

void insertID(std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    // Duplicates are dropped and the order is kept, which holdsID needs for its binary search.
    if (at == ids.end() || *at != id)
        ids.insert(at, id);
}

double length(Vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

void Simulation::syncWindows(const SurfaceBuilder& builder, std::span<const WindowRect> windows,
    std::optional<double> pollTime, bool dragging, std::span<const std::uint32_t> fullScreenIDs)
{
    const double t = pollTime.value_or(time);
    // A pile's seenPoll tells its state: pollIndex means listed now, pollIndex - 1 means missing
    // since the last poll, and anything older means already hidden. Setting it to pollIndex - 2
    // therefore hides a pile without having it judged as vanished again.
    pollIndex += 1;
    lightEdges.assign(builder.lightEdges.begin(), builder.lightEdges.end());
    visiblePiles.clear();
    hitBoxes.clear();
    windowIDs.clear();
    int fast = 0;
    int throwing = 0;
    int known = 0;

    // Existing piles follow their windows.
    for (const WindowRect& w : windows) {
        if (!w.holdsSnow)
            continue;
        const bool onScreen = isOnScreen(w, width, height);
        const bool isDock = w.id == dockWindowID;
        if (onScreen && !isDock && w.throwsSnow) {
            insertID(windowIDs, w.id);
            if (holdsID(lastWindowIDs, w.id))
                known += 1;
        }
        const auto found = piles.find(w.id);
        if (found == piles.end())
            continue;
        Pile& p = *found->second;
        const bool resized = w.width != p.lastFrame.width || w.height != p.lastFrame.height;
        const double dt = t - p.lastPollTime;
        const bool shakes = w.shakesSnow && p.lastFrame.shakesSnow;
        const bool consecutive = p.seenPoll == pollIndex - 1;
        const Vec2 move { w.x - p.lastFrame.x, w.y - p.lastFrame.y };
        // Velocity needs two consecutive polls of the same size; otherwise a reappearing or
        // resized window would look like a fast throw. Half the old value is kept: from rest, 30
        // units in 0.05 s measure 600 and give 300.
        if (consecutive && dt > 0.001 && !resized && shakes) {
            p.vx = move.x * 0.5 / dt + p.vx * 0.5;
            p.vy = move.y * 0.5 / dt + p.vy * 0.5;
            p.pollInterval = std::min(0.1, dt);
            p.lastMove = move;
        } else {
            p.vx = 0;
            p.vy = 0;
            p.lastMove = consecutive && !resized ? move : Vec2 {};
        }
        // This uses the raw move and not the smoothed velocity, which stays zero for windows that
        // don't shake their snow.
        const double dragSpeed = dragging && dt > 0.001 ? length(p.lastMove) / dt : 0.0;
        if (dragging && dragSpeed > flingSpeed) {
            p.shaking = shakes;
            if (!shakes)
                p.fastTravel = {};
        } else {
            p.shaking = false;
            p.fastTravel = {};
        }
        // The old frame has been compared by now, so it can be replaced; doing this earlier would
        // make each move zero.
        p.lastFrame = w;
        p.lastPollTime = t;
        p.seenPoll = pollIndex;
        p.lastSeen = time;
        p.relayout(w, consecutive, cornerInset, cornerRadius);
        for (const ReleasedColumn& c : p.released)
            effect->drift(layers, c.height, c.x, c.top, c.outward);
        p.released.clear();
        // Spans are refilled from the builder's surfaces below. A pile that gets none stays in the
        // map but isn't visible.
        p.spans.clear();
        if (onScreen && !isDock) {
            if (w.throwsSnow)
                throwing += 1;
            if (w.shakesSnow && p.speed() > flingSpeed)
                fast += 1;
        }
    }
    const bool noneKnown = known == 0;

    // Visible piles, one per surface, new ones made here.
    const int windowCount = static_cast<int>(windows.size());
    for (const Surface& surface : builder.surfaces) {
        if (surface.windowIndex < 0 || surface.windowIndex >= windowCount)
            continue;
        const WindowRect& w = windows[static_cast<std::size_t>(surface.windowIndex)];
        auto found = piles.find(w.id);
        if (found == piles.end()) {
            const bool isDock = w.id == dockWindowID;
            // Window snow is claimed from the store when there is one, so worlds can share it. The
            // Dock has snow of its own in each world, which is why it is never released to the
            // store.
            auto snow = isDock || !snowStore ? std::make_shared<PileSnow>() : snowStore->claim(w.id);
            auto made = std::make_shared<Pile>(w.id, std::move(snow));
            if (isDock)
                made->growth = 2;
            else
                made->heightLimit = std::min(windowPileCap(), maxPileHeight_);
            made->relayout(w, false, cornerInset, cornerRadius);
            made->lastFrame = w;
            made->lastPollTime = t;
            // Marking the new pile as seen makes the next poll consecutive, so its velocity can
            // start then.
            made->seenPoll = pollIndex;
            made->lastSeen = time;
            found = piles.emplace(w.id, std::move(made)).first;
            // Existing piles were counted in the first loop, so only new ones are added here.
            if (!isDock && w.throwsSnow)
                throwing += 1;
        }
        const std::shared_ptr<Pile>& p = found->second;
        const auto spans = builder.spansOf(surface);
        p->spans.insert(p->spans.end(), spans.begin(), spans.end());
        // The box stores the index its pile is about to take, so it must be pushed before the
        // pile.
        hitBoxes.push_back({ p->originX, p->maxX(), p->edgeY, static_cast<int>(visiblePiles.size()) });
        visiblePiles.push_back(p);
    }

    // The ground joins visiblePiles last, so searches that take the first match prefer window
    // piles.
    layoutGround(windows);
    settleSharedPiles();

    // The Dock went away: its snow waits, out of sight, for it to return.
    if (const auto dock = piles.find(dockWindowID);
        dock != piles.end() && dock->second->seenPoll == pollIndex - 1) {
        dropFoliage(*dock->second);
        dock->second->spans.clear();
        dock->second->seenPoll = pollIndex - 2;
    }

    // Vanished windows: those that were off screen leave with their snow parked.
    int vanishedThrowing = 0;
    int vanishedOther = 0;
    for (auto it = piles.begin(); it != piles.end();) {
        const Pile& p = *it->second;
        if (p.seenPoll != pollIndex - 1) {
            ++it;
            continue;
        }
        if (isOnScreen(p.lastFrame, width, height)) {
            (p.lastFrame.throwsSnow ? vanishedThrowing : vanishedOther) += 1;
            ++it;
            continue;
        }
        const std::uint32_t id = it->first;
        // The id is copied first because erase invalidates the iterator.
        it = piles.erase(it);
        if (id != dockWindowID && snowStore)
            snowStore->release(id, true);
    }

    if (vanishedThrowing > 0 || vanishedOther > 0) {
        // Many windows vanishing at once, or the only one while none of the listed were known, is a Space
        // switch, not a close: their snow is kept out of sight.
        const int v = vanishedThrowing;
        const int last = lastSeenCount;
        // Two or more vanished windows count as a switch when they make up at least half of the
        // last count: 3 of 5 do, 2 of 5 don't. A single one must have been the only one, with no
        // listed window known from before.
        const bool spaceSwitch = v >= 2 ? 2 * v >= last : (v >= last && noneKnown);
        for (auto it = piles.begin(); it != piles.end();) {
            Pile& p = *it->second;
            const std::uint32_t id = it->first;
            // Step on before removePile erases this entry, which would invalidate the iterator.
            ++it;
            if (p.seenPoll != pollIndex - 1)
                continue;
            const bool fullScreen
                = std::find(fullScreenIDs.begin(), fullScreenIDs.end(), id) != fullScreenIDs.end();
            if (spaceSwitch || !p.lastFrame.throwsSnow || fullScreen) {
                p.spans.clear();
                p.seenPoll = pollIndex - 2;
                continue;
            }
            // The whole share is released at zero velocity, while the pile still holds its snow.
            effect->releaseFromPile(p, true, layers, 1, 0, 0);
            dropFoliage(p);
            // Balls resting on the closed window melt away rather than fall out of the sky.
            if (!toys.balls.empty())
                meltSnowballsOnWindow(*this, id);
            removePile(id, false);
        }
    }

    for (auto& [id, p] : piles) {
        if (p->seenPoll < pollIndex - 1 && !p->spans.empty())
            p->spans.clear();
    }

    lastSeenCount = throwing;
    // Swapping keeps the storage of both vectors for later polls.
    lastWindowIDs.swap(windowIDs);

    dockBox.reset();
    if (const auto dock = piles.find(dockWindowID); dock != piles.end() && dock->second->hasSpans()) {
        const auto rect = std::find_if(
            windows.begin(), windows.end(), [](const WindowRect& w) { return w.id == dockWindowID; });
        if (rect != windows.end())
            dockBox = *rect;
    }

    if (!toys.balls.empty())
        snowballsFollowPiles(*this);
    followPilesWithFoliage();

    lastWindows.assign(windows.begin(), windows.end());
    if (!toys.splats.empty())
        splatsFollowWindows(*this);

    // Windows dragged fast shed their snow, unless so many move at once that the whole desktop moves.
    if (dragging && !(fast >= 2 && 2 * fast >= throwing)) {
        if (!toys.snowmen.empty()) {
            for (const auto& p : visiblePiles) {
                if (p->shaking)
                    shakeSnowmen(*this, *p);
            }
        }
        if (fast > 0) {
            for (const auto& p : visiblePiles) {
                const double s = p->speed();
                if (!(s > flingSpeed))
                    continue;
                flingSnowballs(*this, *p);
                const double c = (s - flingSpeed) / flingRange;
                // The exponent makes the loss depend on time, not on how often windows are polled.
                // Halfway through the fling range, one flingPeriod sheds 0.5 and half a period
                // about 0.29. From the top of the range on, everything goes, which also keeps a
                // negative base out of pow.
                const double share = c < 1 ? 1 - std::pow(1 - c, p->pollInterval / flingPeriod) : 1.0;
                effect->releaseFromPile(*p, false, layers, share, p->vx, p->vy);
                flingFoliage(*p, share, p->vx, p->vy);
            }
        }
    }

    // Windows unseen for ten minutes are forgotten with their snow.
    if (time - lastForget > 5) {
        lastForget = time;
        for (auto it = piles.begin(); it != piles.end();) {
            if (!(it->second->lastSeen < time - 600)) {
                ++it;
                continue;
            }
            const std::uint32_t id = it->first;
            if (!toys.balls.empty())
                meltSnowballsOnWindow(*this, id);
            it = piles.erase(it);
            if (id != dockWindowID && snowStore)
                snowStore->release(id, false);
        }
    }
}

void Simulation::layoutGround(std::span<const WindowRect> windows)
{
    ground->spans.clear();
    if (!bottomDrift)
        return;
    // The ground is laid out again only when it has no columns or the screen changed size.
    if (ground->columnCount() == 0 || ground->innerWidth != width || ground->edgeY != height)
        ground->relayout({ groundWindowID, 0, height, width, 0, true, true, true }, false, 0, 0);
    ground->spans.push_back({ 0, width });
    for (const WindowRect& w : windows) {
        if (ground->spans.empty())
            break;
        // Only windows reaching into the drift's band matter. With height 900 and a drift of 60, a
        // bottom edge at 850 counts and one at 830 doesn't.
        if (!(w.y < height && w.y + w.height > height - bottomDriftMaxHeight_))
            continue;
        // Windows pushed almost entirely off the screen leave the ground whole: at height 900, one
        // at y 860 and 200 tall is ignored.
        const bool mostlyBelow = w.y > height - 60 && w.y + w.height > height + 40;
        const bool offLeft = w.x < -40 && w.x + w.width < 60;
        const bool offRight = w.x > width - 60 && w.x + w.width > width + 40;
        if (mostlyBelow || offLeft || offRight)
            continue;
        SurfaceBuilder::cut(ground->spans, cutNext, w.x, w.x + w.width);
        // Slivers narrower than 12 are dropped after each cut.
        std::erase_if(ground->spans, [](const Span& s) { return !(s.width() >= 12); });
    }
    if (ground->spans.empty())
        return;
    // The box spans the full width despite the gaps; stepLayers deals with flakes that hit one.
    hitBoxes.push_back({ 0, width, height, static_cast<int>(visiblePiles.size()) });
    visiblePiles.push_back(ground);
}

} // namespace kelvara
