/*
 * Picks the next first-run tip and reports which lessons the observed facts already prove. Nothing
 * is remembered here: the caller passes in the set of tips shown, and the order of the tests in
 * nextTip is the tips' priority.
 */
#include "Engine/Rules/FirstTips.hpp"

namespace kelvara::FirstTips {

std::string_view toString(Tip tip)
{
    switch (tip) {
    case Tip::snowball:
        return "snowball";
    case Tip::snowman:
        return "snowman";
    case Tip::fox:
        return "fox";
    case Tip::panel:
        return "panel";
    }
    return "snowball";
}

std::optional<Tip> tipFromString(std::string_view name)
{
    for (const Tip tip : allTips) {
        if (toString(tip) == name)
            return tip;
    }
    return std::nullopt;
}

std::set<Tip> satisfied(const Facts& facts, int snowmenBuilt)
{
    std::set<Tip> learned;
    if (facts.handBall)
        learned.insert(Tip::snowball);
    if (facts.panelOpened)
        learned.insert(Tip::panel);
    // Building a snowman takes a snowball first, so one finished snowman settles both lessons.
    if (snowmenBuilt > 0)
        learned.insert({ Tip::snowball, Tip::snowman });
    return learned;
}

std::optional<Tip> nextTip(const std::set<Tip>& shown, const Facts& facts)
{
    const auto unshown = [&](Tip tip) { return !shown.contains(tip); };
    if (facts.busy)
        return std::nullopt;
    // The negated comparison also holds back tips when the running time is not a number.
    if (!(facts.secondsRunning >= startDelay))
        return std::nullopt;
    if (facts.secondsSinceLastTip && *facts.secondsSinceLastTip < gap)
        return std::nullopt;
    if (facts.foxInView && unshown(Tip::fox))
        return Tip::fox;
    if (facts.playAllowed) {
        // A ball in hand is the moment for the snowman lesson, never for the snowball one.
        if (facts.handBall) {
            if (unshown(Tip::snowman))
                return Tip::snowman;
        } else if (facts.deepSnow && unshown(Tip::snowball)) {
            return Tip::snowball;
        }
    }
    // Reached also when the snowball or snowman tip is due but already shown, so the panel tip can
    // still follow.
    if (facts.panelOpened || facts.secondsRunning < panelDelay)
        return std::nullopt;
    if (unshown(Tip::panel))
        return Tip::panel;
    return std::nullopt;
}

} // namespace kelvara::FirstTips
