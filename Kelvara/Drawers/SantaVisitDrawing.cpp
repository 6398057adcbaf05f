/*
 * Turns the bell and Santa state of the simulation into glowing sprites, pictures and captions for
 * one frame. write() tests whether anything is showing, opens a run for the slot, refreshes the
 * caption texts and then calls the scene's writers in a fixed order. These push through
 * pushCaption(), pushPicture() and pushSprite(), which rely on sink_ and screen_ and so work only
 * while write() is running. What carries over between frames is the language with its texts and
 * the choice of praise word; the rest is computed afresh from simulation times.
 */
#include "Kelvara/Drawers/SantaVisitDrawing.hpp"

#include "Engine/Core/ScreenFit.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;
constexpr double pi = std::numbers::pi;
constexpr double captionMargin = 6; // points a caption keeps from the screen's edges

// Keeps just the two-letter start of the first interface language, so "de-AT" becomes "de"; an
// empty list gives "en".
std::string systemLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? std::string("en") : languages.first().left(2).toLower().toStdString();
}

// An empty result is a valid answer: caption() turns it into no sprite, and that caption is left
// out.
QString firstText(const visit_captions::Caption& caption, const std::string& language)
{
    const std::vector<std::string>& texts = visit_captions::textsFor(caption, language);
    return texts.empty() ? QString() : QString::fromStdString(texts.front());
}

} // namespace

// The glow slot goes to the base class and becomes art_, which is why missing glows stop the whole
// scene while the other slots are checked where they are used.
SantaVisitDrawing::SantaVisitDrawing(GpuCommands& gpu, Sources sources)
    : PictureDrawer(gpu, capacity, sources.glow)
    , gifts_(sources.gifts)
    , bells_(sources.bells)
    , wish_(sources.wish)
    , santa_(sources.santa)
    , captionSource_(std::move(sources.captions))
    , languageSource_(std::move(sources.language))
{
    // Calling an empty std::function throws, so both sources get a default here and are called
    // later without a test.
    if (!captionSource_) {
        captionSource_ = [](const QString& text, TextSprites::Style style, double size) {
            return TextSprites::shared().sprite(text, style, size);
        };
    }
    if (!languageSource_)
        languageSource_ = systemLanguage;
}

void SantaVisitDrawing::pushSprite(const Affine& m, Texture texture, double alpha, Rgb tint)
{
    // Written as a negated comparison so that a NaN alpha is dropped as well.
    if (!(alpha > 0.005))
        return;
    sink_->put(m, texture.id, texture.width, texture.height,
        { tint[0], tint[1], tint[2], static_cast<float>(std::min(alpha, 1.0)) });
}

void SantaVisitDrawing::pushPicture(
    Texture texture, Vec2 p, double w, double fx, double fy, double angle, double alpha, Rgb tint)
{
    // Both sizes are divisors below.
    if (texture.width <= 0 || texture.height <= 0)
        return;
    // Only the width is given; the height follows the texture's shape. A 100 by 50 texture drawn
    // 40 wide is 20 high.
    const double h = w * texture.height / texture.width;
    pushSprite(then(translate(p.x, p.y), rotate(angle), translate(-fx * w, -fy * h),
                   scale(w / texture.width, h / texture.height)),
        texture, alpha, tint);
}

std::optional<TextSprites::Sprite> SantaVisitDrawing::caption(
    const QString& text, const visit_captions::Caption& style)
{
    if (text.isEmpty())
        return std::nullopt;
    return captionSource_(text, style.style, style.size);
}

void SantaVisitDrawing::updateLanguage(double time)
{
    // Asks for the language on the first frame, after more than 5 s, or when the time has gone
    // backwards, as otherwise a restarted clock would put off the next check until it caught up.
    if (languageKnown_ && !(time < languageCheckedAt_ || time - languageCheckedAt_ > 5))
        return;
    // Stored before the comparison, so an unchanged language also waits another 5 s.
    languageCheckedAt_ = time;
    const std::string language = languageSource_();
    if (languageKnown_ && language == language_)
        return;
    languageKnown_ = true;
    language_ = language;
    // The cheers are appended, so the previous language's words must go first; the other texts are
    // simply overwritten.
    captions_.cheers.clear();
    for (const std::string& cheer : visit_captions::textsFor(visit_captions::cheers(), language_))
        captions_.cheers.push_back(QString::fromStdString(cheer));
    captions_.firstTry = firstText(visit_captions::firstTry(), language_);
    captions_.soClose = firstText(visit_captions::soClose(), language_);
    captions_.ringTheBells = firstText(visit_captions::ringTheBells(), language_);
    captions_.wishIsWithSanta = firstText(visit_captions::wishIsWithSanta(), language_);
    captions_.openMe = firstText(visit_captions::openMe(), language_);
    captions_.openMeFirst = firstText(visit_captions::openMeFirst(), language_);
    captions_.finishYourWish = firstText(visit_captions::finishYourWish(), language_);
}

DrawerCounts SantaVisitDrawing::write(const Simulation& simulation, int slot, double, double)
{
    const GlowArt* glow = art_.get();
    if (glow == nullptr)
        return {};
    const BellState& bells = simulation.bellState;
    const SantaState& santa = simulation.santaState;
    const double time = simulation.time;
    const bool giftVisible
        = santa.gift && !santa.gift->hidden && !simulation.snowPlayMelts && gifts_.get() != nullptr;
    // The limits of 1.4 s and 3.2 s are repeated in writeHints(). Change both places together, or
    // a hint is cut short or a run is opened for nothing.
    const bool soClose = bells.soClose && time - bells.soClose->time < 1.4;
    const bool hint = bells.bellsHintAt && time - *bells.bellsHintAt < 3.2;
    const bool cornerStar = santa.wishCornerStar && bells.bells;
    // Each thing the writers can show needs a term here: when it is the only one showing, a
    // missing term would keep it off the screen.
    if (!bells.victory && bells.fallingBells.empty() && bells.goldSparkles.empty() && bells.confetti.empty()
        && !giftVisible && !soClose && !hint && !santa.wishStar && !cornerStar)
        return {};
    if (!sprites_.prepare())
        return {};
    TexturedRun sink = sprites_.run(slot);
    // Points at a local variable, so it has to be cleared before write() returns.
    sink_ = &sink;
    screen_ = { simulation.width, simulation.height };
    // Must come before the writers, which read captions_.
    updateLanguage(time);

    writeVictory(simulation, *glow);
    if (giftVisible)
        writeGift(simulation, *gifts_.get(), *glow);
    writeStars(simulation, *glow);
    writePraise(simulation);
    writeHints(simulation, *glow);

    const int count = sink.count();
    sprites_.written(slot, sink);
    sink_ = nullptr;
    return { count, 0, 0, 0, 0, 0 };
}

void SantaVisitDrawing::writeVictory(const Simulation& simulation, const GlowArt& glow)
{
    const BellState& bells = simulation.bellState;
    const bool still = simulation.reduceMotion;
    // A soft stripe 1.5 diagonals long and 320 points thick sweeps the screen from top left to bottom right.
    if (bells.victory && bells.victory->t >= 0.6 && bells.victory->t < 1.5 && !still) {
        const double p = (bells.victory->t - 0.6) / 0.9;
        const double d = std::hypot(simulation.width, simulation.height);
        // Runs from -0.6 d to 0.6 d as p goes from 0 to 1, so the stripe crosses the middle of the
        // screen at p = 0.5, just when the sine below makes it brightest.
        const double along = 1.2 * p * d - 0.6 * d;
        // (0.82, 0.57) is a direction of about 35°. The stripe is turned by -55°, a right angle to
        // it, so it moves broadside on.
        const Vec2 c { along * 0.82 + simulation.width / 2, along * 0.57 + simulation.height / 2 };
        // The fixed scale makes a band 16 by 128 come out 1.5 d by 320; the shift by half of each
        // centres it on c.
        pushSprite(then(translate(c.x, c.y), rotate(-55 * pi / 180), translate(-0.75 * d, -160),
                       scale(1.5 * d / 16, 2.5)),
            of(glow.band), 0.18 * std::sin(pi * p), sweepGold);
    }
    // Outside the victory test, because bells may still be falling when no victory is set.
    writeFallingBells(simulation);
    if (bells.victory) {
        const Vec2 hit { bells.victory->hitX, bells.victory->hitY };
        const double t = bells.victory->t;
        if (t < 0.06)
            pushPicture(of(glow.sparkle), hit, 70, 0.5, 0.5, 0, 0.9);
        // The ring starts 0.02 s after the hit and grows for 0.4 s while fading. At t = 0.22, u is
        // 0.5: 124 points wide with alpha 0.425.
        const double t2 = t - 0.02;
        if (t2 >= 0 && t2 < 0.4 && !still) {
            const double u = t2 / 0.4;
            pushPicture(of(glow.ring), hit, 240 * u + 4, 0.5, 0.5, 0, 0.85 * (1 - u), gold);
        }
    }
    for (const Confetti& piece : bells.confetti) {
        const double alpha = piece.opacity();
        if (piece.star) {
            pushPicture(
                of(glow.sparkle), { piece.x, piece.y }, 2 * piece.size, 0.5, 0.5, piece.angle, alpha, gold);
            continue;
        }
        // Squeezed across by its flip, never thinner than 0.15 of its width.
        const double m = std::max(std::fabs(std::cos(piece.flip)), 0.15);
        // A piece of size 10 covers 10 by 7 points, taken from a paper texture 24 square. The
        // squeeze comes before the centring shift in the list, so the piece narrows about its own
        // middle. The double remainder keeps the colour index in range for negative numbers: -1
        // gives 3.
        pushSprite(then(translate(piece.x, piece.y), rotate(piece.angle), scale(m, 1),
                       translate(-0.5 * piece.size, -0.35 * piece.size),
                       scale(piece.size / 24, 0.7 * piece.size / 24)),
            of(glow.paper), alpha, confettiColors[static_cast<std::size_t>(((piece.colour % 4) + 4) % 4)]);
    }
    for (const GoldSparkle& sparkle : bells.goldSparkles)
        pushPicture(of(glow.sparkle), { sparkle.x, sparkle.y }, 2.4 * sparkle.size, 0.5, 0.5, sparkle.phase,
            sparkle.brightness(), gold);
}

void SantaVisitDrawing::writeFallingBells(const Simulation& simulation)
{
    const BellsArt* art = bells_.get();
    if (art == nullptr)
        return;
    for (const FallingBell& bell : simulation.bellState.fallingBells) {
        if (bell.kind == FallingBell::bowKind) {
            // Bells below negate their angle and the bow does not, so equal angles turn the two in
            // opposite directions.
            pushPicture(of(art->bow), { bell.x, bell.y }, JingleBells::bowWidth, 0.5, 0.5, bell.angle);
        } else if (bell.kind >= 0 && bell.kind < 3) {
            // The kind is checked to be 0 to 2 before it indexes the shapes; other kinds are
            // skipped.
            const BellsArt::Geometry& g = art->shapes[static_cast<std::size_t>(bell.kind)];
            // g.radius is the bell's radius as a fraction of the picture's width, so dividing by
            // it gives the full width: radius 10 with 0.4 makes a picture 25 points wide.
            pushPicture(of(art->bell(bell.kind)), { bell.x, bell.y }, bell.radius / g.radius, g.midX, g.midY,
                -bell.angle);
        }
    }
}

void SantaVisitDrawing::writeStars(const Simulation& simulation, const GlowArt& glow)
{
    const SantaState& santa = simulation.santaState;
    const BellState& bells = simulation.bellState;
    const bool still = simulation.reduceMotion;
    const WishArt* wish = wish_.get();
    if (santa.wishStar) {
        const Vec2 s { santa.wishStar->x, santa.wishStar->y };
        const double a = santa.wishStar->age;
        // The halo breathes between 77 and 110 points; with reduced motion it stays at 110.
        pushPicture(of(glow.halo), s, still ? 110 : (0.85 + 0.15 * std::sin(9 * a)) * 110, 0.5, 0.5, 0, 0.6,
            warmGold);
        // The star picture is optional: without it a gold sparkle stands in, here and beside the
        // bells.
        if (wish != nullptr)
            pushPicture(of(wish->star), s, 34, 0.5, 0.5, still ? 0 : 0.15 * std::sin(2.2 * a));
        else
            pushPicture(of(glow.sparkle), s, 40, 0.5, 0.5, 0, 1, gold);
        if (!still) {
            for (int k = 0; k < 3; ++k) {
                // Three sparkles 2.1 radians apart, close to a third of a turn, circle the star on
                // an ellipse 52 by 44 points.
                const double phi = 1.6 * a + 2.1 * k;
                pushPicture(of(glow.sparkle), { s.x + 26 * std::cos(phi), s.y + 22 * std::sin(phi) }, 9, 0.5,
                    0.5, 0, 0.5 + 0.5 * std::sin(6 * a + k), gold);
            }
        }
    }
    if (santa.wishCornerStar && bells.bells && bells.bellsAnchor) {
        const Vec2 q = cornerStarCenter(*bells.bellsAnchor);
        pushPicture(of(glow.halo), q, still ? 40 : (0.75 + 0.25 * std::sin(2.4 * simulation.time)) * 40, 0.5,
            0.5, 0, 0.45, warmGold);
        if (wish != nullptr)
            pushPicture(of(wish->star), q, 16);
        else
            pushPicture(of(glow.sparkle), q, 18, 0.5, 0.5, 0, 1, gold);
        if (pointerOnCornerStar(simulation)) {
            // Adding half the width puts the text's left edge 16 points to the right of the star's
            // centre, unless pushCaption() has to move it to fit the screen.
            if (const auto text = caption(captions_.wishIsWithSanta, visit_captions::wishIsWithSanta()))
                pushCaption(*text, { q.x + 16 + text->width / 2, q.y + 18 }, text->width, 1);
        }
    }
}

void SantaVisitDrawing::writePraise(const Simulation& simulation)
{
    const BellState& bells = simulation.bellState;
    if (!bells.victory || bells.victory->t < 0.1 || !bells.bellsAnchor)
        return;
    const BellVictory& victory = *bells.victory;
    // One word per victory, never the same word twice running.
    if (!wordSeed_ || *wordSeed_ != victory.wordSeed) {
        // The seed stands for the victory: the word is picked on the first frame that brings a new
        // one and kept in word_ for the frames after.
        wordSeed_ = victory.wordSeed;
        const auto n = static_cast<int>(captions_.cheers.size());
        QString candidate;
        // Also guards the remainder against an empty list. With five cheers, seed 7 picks number
        // 2; if that was the last word, seed 8 picks number 3.
        if (n > 0) {
            candidate = captions_.cheers[static_cast<std::size_t>(((victory.wordSeed % n) + n) % n)];
            if (candidate == lastWord_ && n >= 2)
                candidate
                    = captions_.cheers[static_cast<std::size_t>((((victory.wordSeed + 1) % n) + n) % n)];
        }
        word_ = victory.firstTry && !captions_.firstTry.isEmpty() ? captions_.firstTry : candidate;
        // Remembers the cheer even when the first-try text is shown in its place, so the next
        // victory avoids that cheer too.
        lastWord_ = candidate;
    }
    // The word lives for 1.65 s: 0.25 s to appear, full until 1.25 s, then 0.4 s to fade.
    const double u = victory.t - 0.1;
    if (u >= 1.65)
        return;
    // The first-try text has its own style and size, recognised here by comparing the words.
    const auto text
        = caption(word_, word_ == captions_.firstTry ? visit_captions::firstTry() : visit_captions::cheers());
    if (!text)
        return;
    double s = 1;
    double alpha = 1;
    double lift = 0;
    if (u < 0.25) {
        const double p = 4 * u;
        // Reduced motion replaces the pop with a plain fade over the same 0.25 s.
        if (simulation.reduceMotion) {
            alpha = p;
        } else {
            // Pops up to 110 % and settles at full size.
            s = p < 0.6 ? 0.6 + 0.5 * p / 0.6 : 1.1 - 0.1 * (p - 0.6) / 0.4;
            alpha = std::min(3 * p, 1.0);
        }
    } else if (u > 1.25) {
        // At u = 1.45, v is 0.5: half clear and raised by 10 points.
        const double v = (u - 1.25) / 0.4;
        alpha = 1 - v;
        lift = 20 * v;
    }
    const Vec2 anchor = *bells.bellsAnchor;
    pushCaption(*text, { anchor.x, anchor.y + 70 - lift }, s * text->width, alpha);
}

void SantaVisitDrawing::writeHints(const Simulation& simulation, const GlowArt& glow)
{
    const BellState& bells = simulation.bellState;
    const double time = simulation.time;
    if (bells.soClose && time - bells.soClose->time < 1.4) {
        // The caption climbs 26 points over its 1.4 s and stays fully opaque until q = 0.6, where
        // 2.5 * (1 - q) drops to 1.
        const double q = (time - bells.soClose->time) / 1.4;
        if (const auto text = caption(captions_.soClose, visit_captions::soClose()))
            pushCaption(*text, { bells.soClose->x, bells.soClose->y + 10 - 26 * q }, text->width,
                std::min(2.5 * (1 - q), 1.0));
    }
    // The arc joins the slingshot to the bells, so it needs both; the caption above does not.
    if (!bells.bellsHintAt || !(time - *bells.bellsHintAt < 3.2) || !simulation.toys.slingshot
        || !bells.bells)
        return;
    const double a = time - *bells.bellsHintAt;
    // Two pulses starting dark, then full light fading out by 3.2 s.
    const double k
        = a < 1.6 ? (std::sin(2 * pi * a / 0.8 - pi / 2) + 1) / 2 : std::max(1 - (a - 1.6) / 1.6, 0.0);
    const Vec2 p = simulation.toys.slingshot->pouchPosition(simulation.reduceMotion);
    const Vec2 b = bellCenter(simulation, 1);
    // Control point of a quadratic curve, midway across and 60 points above the higher end, so the
    // arc bulges upwards whichever end is higher.
    const Vec2 c { (p.x + b.x) / 2, std::min(b.y, p.y) - 60 };
    // Steps 1 to 15 of 16 leave out both ends, keeping the dots off the pouch and the bell
    // themselves. At i = 8 the weights are 0.25, 0.5 and 0.25.
    for (int i = 1; i <= 15; ++i) {
        const double t = i / 16.0;
        const double w0 = (1 - t) * (1 - t);
        const double w1 = 2 * t * (1 - t);
        const double w2 = t * t;
        pushPicture(of(glow.sparkle), { w0 * p.x + w1 * c.x + w2 * b.x, w0 * p.y + w1 * c.y + w2 * b.y }, 9,
            0.5, 0.5, 0, 0.9 * k, white);
    }
    // Fades in over the first 0.25 s and out over the last 0.5 s: alpha is 0.5 at a = 0.125 and
    // again at a = 2.95.
    if (const auto text = caption(captions_.ringTheBells, visit_captions::ringTheBells()))
        pushCaption(*text, { p.x, p.y - 40 }, text->width,
            std::min(4 * a, 1.0) * std::clamp(2 * (3.2 - a), 0.0, 1.0));
}

void SantaVisitDrawing::pushCaption(const TextSprites::Sprite& text, Vec2 p, double width, double alpha)
{
    // A sprite with no width gets height 0 instead of a division by zero, and pushPicture() then
    // drops it. The height is worked out from the width asked for, so a popping word is kept on
    // the screen at its enlarged size.
    const double height = text.width > 0 ? width * text.height / text.width : 0;
    pushPicture({ text.texture, text.width, text.height },
        keptOnScreen(p, width, height, screen_.x, screen_.y, captionMargin), width, 0.5, 0.5, 0, alpha,
        white);
}

void SantaVisitDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    // Sprites are often pushed in rows of one texture, such as the fifteen sparkles of the arc,
    // which suits batching by texture runs.
    drawMain(pass, counts, slot, gpu, Batching::textureRuns);
}

} // namespace kelvara::app
