/*
 * Checks which first-use tip comes next and which tips the user has made needless. nextTip gets
 * the set of tips already shown and a Facts record; satisfied turns what the user has done into a
 * set of the same kind. Most cases start from facts that favour a tip and change one or two, so
 * that a result can be put down to that change.
 */
#include "Engine/Rules/FirstTips.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tips = kelvara::FirstTips;
using tips::Facts;
using tips::Tip;

namespace {

// Everything in favour of a tip, 200 s after start.
Facts favourable()
{
    Facts facts;
    facts.secondsRunning = 200;
    facts.deepSnow = true;
    facts.handBall = true;
    facts.foxInView = true;
    facts.playAllowed = true;
    return facts;
}

} // namespace

TEST(FirstTips, NextTipFollowsItsOrder)
{
    const std::optional<Tip> none;
    struct Case {
        const char* name;
        std::set<Tip> shown;
        Facts facts;
        std::optional<Tip> expected;
    };
    // Takes a fresh copy of the favourable facts for each case, so changes do not add up from row
    // to row.
    const auto with = [](auto change) {
        Facts facts = favourable();
        change(facts);
        return facts;
    };
    // The waits are checked first: 15 s after start and 40 s after the last tip, both limits
    // included, and a running time that is not a number fails them. Then comes the fox, then play,
    // then the panel from 180 s on unless it has been opened. A ball in the hand leads only to the
    // snowman tip; at 179 s with that one shown, the result is none although the snowball tip is
    // still unused. Without permission to play, both play tips are passed over.
    const Case cases[] = {
        { "busy", {}, with([](Facts& f) { f.busy = true; }), none },
        { "14.9 s after start", {}, with([](Facts& f) { f.secondsRunning = 14.9; }), none },
        { "15 s after start", {}, with([](Facts& f) { f.secondsRunning = 15; }), Tip::fox },
        { "running time not a number", {}, with([](Facts& f) { f.secondsRunning = std::nan(""); }), none },
        { "39.9 s after the last tip", {}, with([](Facts& f) { f.secondsSinceLastTip = 39.9; }), none },
        { "40 s after the last tip", {}, with([](Facts& f) { f.secondsSinceLastTip = 40; }), Tip::fox },
        { "fox first", {}, favourable(), Tip::fox },
        { "ball in hand after the fox", { Tip::fox }, favourable(), Tip::snowman },
        { "ball in hand wins over deep snow", { Tip::fox, Tip::snowman }, favourable(), Tip::panel },
        { "ball in hand wins over deep snow before three minutes", { Tip::fox, Tip::snowman },
            with([](Facts& f) { f.secondsRunning = 179; }), none },
        { "deep snow without a ball", { Tip::fox }, with([](Facts& f) { f.handBall = false; }),
            Tip::snowball },
        { "deep snow, snowball already shown", { Tip::fox, Tip::snowball },
            with([](Facts& f) { f.handBall = false; }), Tip::panel },
        { "no play, ball in hand", { Tip::fox }, with([](Facts& f) { f.playAllowed = false; }), Tip::panel },
        { "no play, deep snow", { Tip::fox }, with([](Facts& f) {
             f.playAllowed = false;
             f.handBall = false;
         }),
            Tip::panel },
        { "panel opened", { Tip::fox, Tip::snowman }, with([](Facts& f) { f.panelOpened = true; }), none },
        { "panel at 180 s", { Tip::fox, Tip::snowman }, with([](Facts& f) { f.secondsRunning = 180; }),
            Tip::panel },
        { "everything shown", { Tip::fox, Tip::snowman, Tip::snowball, Tip::panel }, favourable(), none },
        { "fox shown, fox in view, nothing to play", { Tip::fox }, with([](Facts& f) {
             f.handBall = false;
             f.deepSnow = false;
             f.secondsRunning = 100;
         }),
            none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tips::nextTip(c.shown, c.facts), c.expected);
    }
}

TEST(FirstTips, SatisfiedTipsFromWhatTheUserDid)
{
    Facts nothing;
    EXPECT_TRUE(tips::satisfied(nothing, 0).empty());
    // One finished snowman proves that the user can make a snowball too, so both tips go. A
    // negative count acts like 0.
    EXPECT_EQ(tips::satisfied(nothing, 1), (std::set<Tip> { Tip::snowball, Tip::snowman }));
    EXPECT_TRUE(tips::satisfied(nothing, -3).empty());

    Facts ball;
    ball.handBall = true;
    EXPECT_EQ(tips::satisfied(ball, 0), (std::set<Tip> { Tip::snowball }));

    Facts panel;
    panel.panelOpened = true;
    // Having the fox in view does not settle the fox tip; the result below holds only the panel.
    panel.foxInView = true;
    EXPECT_EQ(tips::satisfied(panel, 0), (std::set<Tip> { Tip::panel }));
    EXPECT_EQ(tips::satisfied(panel, 2), (std::set<Tip> { Tip::snowball, Tip::snowman, Tip::panel }));
}

TEST(FirstTips, TipNamesRoundTrip)
{
    for (const Tip tip : tips::allTips)
        EXPECT_EQ(tips::tipFromString(tips::toString(tip)), tip);
    EXPECT_EQ(tips::toString(Tip::snowman), "snowman");
    // Names must match exactly, capitals included, and an unknown name gives no tip instead of a
    // default.
    EXPECT_FALSE(tips::tipFromString("Fox").has_value());
    EXPECT_FALSE(tips::tipFromString("").has_value());
}
