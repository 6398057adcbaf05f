/*
 * Plays out a win over the jingle bells and moves the pieces it throws off. The time since the
 * hit, v.t, sets off one-shot events: sparkles, the bells coming loose, confetti and Santa's
 * visit. Loose bells and confetti live in bellState apart from the victory, so they go on moving
 * after it is reset. finishVictoryNow is the short cut that clears the scene and settles the gift
 * at once.
 */
#include "Engine/Christmas/JingleBells.hpp"

#include "Engine/Core/SwapRemove.hpp"
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double victoryLimit = 30;
constexpr double glitterStart = 0.6;
constexpr double glitterEnd = 5.6;
constexpr double visitAt = 2;

} // namespace

double Confetti::opacity() const
{
    return std::min(6 * age, 1.0) * std::clamp((life - age) / 0.6, 0.0, 1.0);
}

// While snowPlayMelts is set the victory's clock stands still, but the loose pieces go on moving.
// A long step may pass several marks at once; the flags are set so that no event repeats.
void stepBellVictory(Simulation& sim, double dt)
{
    if (sim.bellState.victory && !sim.snowPlayMelts) {
        BellVictory& v = *sim.bellState.victory;
        v.t += dt;
        if (v.t >= 0.05 && !v.burstDone) {
            v.burstDone = true;
            burstGoldSparkles(sim, sim.reduceMotion ? 12 : 24, v.hitX, v.hitY, 260);
            sim.effect->burst(14, sim.layers, v.hitX, v.hitY, 0, -0.3);
        }
        if (v.t >= 0.1 && !v.confettiDone) {
            v.confettiDone = true;
            burstConfetti(sim);
        }
        if (v.t >= 0.08 && !v.fell) {
            v.fell = true;
            dropBells(sim);
        }
        // A rate times dt keeps the density independent of the frame rate: 18 per second at dt
        // 1/60 is a chance of 0.3 a step, about 90 sparkles in the 5 s window.
        if (v.t >= glitterStart && v.t < glitterEnd
            && sim.effect->random(0, 1) < (sim.reduceMotion ? 8 : 18) * dt) {
            GoldSparkle sparkle;
            sparkle.x = sim.effect->random(0, sim.width);
            sparkle.y = sim.effect->random(sim.topInset, 0.7 * sim.height);
            sparkle.vy = sim.effect->random(30, 60);
            sparkle.life = sim.effect->random(1.2, 2.2);
            sparkle.size = sim.effect->random(3, 6);
            sparkle.phase = sim.effect->random(0, 6.3);
            sparkle.vx = 0.3 * sim.wind;
            addGoldSparkle(sim, sparkle);
        }
        // A Santa already flying delays the visit: santaSent stays false and the test is repeated
        // in the next step, until victoryLimit ends the wait.
        if (!v.santaSent && v.t >= visitAt && !sim.santaState.santa) {
            v.santaSent = true;
            sendSantaVisit(sim);
        }
        // Looked up after the send above, so that a visit begun in this step already keeps the
        // victory open.
        const bool visitInAir = sim.santaState.santa && sim.santaState.santa->visit;
        if ((v.santaSent && !visitInAir && sim.bellState.fallingBells.empty()) || v.t > victoryLimit)
            sim.bellState.victory.reset();
    }
    stepFallingBells(sim, dt);
    stepGoldSparkles(sim, dt);
    if (!sim.bellState.confetti.empty())
        stepConfetti(sim, dt);
}

// bellCenter gives the zero point without bells, so the bells are reset only after their positions
// have been copied.
void dropBells(Simulation& sim)
{
    if (!sim.bellState.bells || !sim.bellState.bellsAnchor)
        return;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = sim.bellState.bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(sim, i);
        FallingBell falling;
        falling.x = center.x;
        falling.y = center.y;
        falling.vx = bell.length * bell.spin * 0.6 + sim.effect->random(-40, 40);
        falling.vy = sim.effect->random(-80, -20);
        falling.angle = bell.angle;
        falling.spin = sim.effect->random(-4, 4);
        falling.kind = i;
        falling.radius = bell.radius;
        falling.burstAfter = sim.effect->random(0.4, 1.2);
        sim.bellState.fallingBells.push_back(falling);
    }
    FallingBell bow;
    bow.x = sim.bellState.bellsAnchor->x;
    bow.y = sim.bellState.bellsAnchor->y + JingleBells::bowCenterDrop;
    bow.vx = sim.effect->random(-20, 20);
    bow.kind = FallingBell::bowKind;
    bow.radius = JingleBells::bowRadius;
    bow.burstAfter = 1.0;
    sim.bellState.fallingBells.push_back(bow);
    sim.bellState.bells.reset();
}

// A piece is either in the air, with landedFor empty, or at rest, with landedFor counting up to
// burstAfter. After an erase the index stays, because the next piece has moved into its place.
void stepFallingBells(Simulation& sim, double dt)
{
    for (std::size_t i = 0; i < sim.bellState.fallingBells.size();) {
        FallingBell& bell = sim.bellState.fallingBells[i];
        if (bell.landedFor) {
            if (*bell.landedFor + dt < bell.burstAfter) {
                *bell.landedFor += dt;
                bell.age += dt;
                ++i;
                continue;
            }
            burstGoldSparkles(sim, sim.reduceMotion ? 4 : 8, bell.x, bell.y, 160);
            sim.bellState.fallingBells.erase(
                sim.bellState.fallingBells.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }

        bell.age += dt;
        // The bow flutters down: the sine of its age carries it from 0 to about 37 points right of
        // its start and back.
        if (bell.kind == FallingBell::bowKind) {
            bell.vy = std::min(bell.vy + 500 * dt, 300.0);
            bell.vx = 60 * std::sin(3.2 * bell.age);
            bell.angle = 0.35 * std::sin(3.2 * bell.age + 0.6);
        } else {
            bell.vy = std::min(bell.vy + 1400 * dt, 1400.0);
            bell.angle += bell.spin * dt;
        }
        // At 1400 pt/s a bell falls 23 points in 1/60 s, so the whole stretch its bottom edge
        // covers in the step is tested against the surfaces.
        const double oldBottom = bell.y + bell.radius;
        bell.x += bell.vx * dt;
        bell.y += bell.vy * dt;
        const double newBottom = bell.y + bell.radius;

        std::optional<double> surface;
        const double reach = 0.42 * bell.radius;
        for (const auto& pile : sim.visiblePiles) {
            const auto here = pile->surfaceY(bell.x);
            if (!here)
                continue;
            // The highest point under the middle of the piece counts, which is the smallest y. A
            // radius of 10 samples at -4.2, -2.2, -0.2, 1.8 and 3.8 around x.
            std::optional<double> sampled;
            for (double d = -reach; d <= reach; d += 2) {
                if (const auto s = pile->surfaceY(bell.x + d))
                    sampled = sampled ? std::min(*sampled, *s) : *s;
            }
            const double top = sampled ? *sampled : *here;
            if (oldBottom <= top + 1 && top <= newBottom && (!surface || top < *surface))
                surface = top;
        }
        if (!surface && newBottom >= sim.height)
            surface = sim.height;
        if (surface) {
            // The centre is set 0.8 of a radius above the surface. A bell's first impact above 200
            // pt/s turns it back at 0.3 of its speed, 600 becoming -180; otherwise the piece comes
            // to rest.
            bell.y = *surface - 0.8 * bell.radius;
            if (bell.kind != FallingBell::bowKind && !bell.bounced && bell.vy > 200) {
                bell.vx *= 0.5;
                bell.vy *= -0.3;
                bell.bounced = true;
            } else {
                bell.landedFor = 0;
                bell.vx = 0;
                bell.vy = 0;
            }
        }
        if (bell.x < -60 || bell.x > sim.width + 60) {
            sim.bellState.fallingBells.erase(
                sim.bellState.fallingBells.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void burstConfetti(Simulation& sim)
{
    const int count = sim.reduceMotion ? 35 : 110;
    for (int k = 0; k < count; ++k) {
        // Over the cap the oldest piece, the first, makes room.
        if (sim.bellState.confetti.size() >= Confetti::limit)
            sim.bellState.confetti.erase(sim.bellState.confetti.begin());
        Confetti piece;
        piece.x = sim.effect->random(0, sim.width);
        piece.y = sim.topInset - sim.effect->random(0, 140);
        piece.vx = sim.effect->random(-40, 40);
        piece.vy = sim.effect->random(120, 260);
        piece.angle = sim.effect->random(0, 6.3);
        piece.spin = sim.reduceMotion ? 0 : sim.effect->random(-5, 5);
        piece.flip = sim.effect->random(0, 6.3);
        piece.flipSpeed = sim.reduceMotion ? 0 : sim.effect->random(5, 11);
        // Every fifth piece is a star, 22 of 110, with colour 0; the four between take colours 0
        // to 3.
        piece.star = k % 5 == 0;
        piece.colour = piece.star ? 0 : k % 5 - 1;
        piece.size = piece.star ? sim.effect->random(9, 15) : sim.effect->random(6, 10);
        piece.life = sim.effect->random(2.8, 3.6);
        sim.bellState.confetti.push_back(piece);
    }
}

void stepConfetti(Simulation& sim, double dt)
{
    // The share of the gap to 110 pt/s closed in this step, capped at 1 so that a long step can't
    // overshoot. At dt 1/60, 260 pt/s becomes 256.
    const double settle = std::min(1.6 * dt, 1.0);
    for (std::size_t i = 0; i < sim.bellState.confetti.size();) {
        Confetti& piece = sim.bellState.confetti[i];
        if (piece.age + dt >= piece.life || piece.y > sim.height + 30) {
            removeBySwap(sim.bellState.confetti, i);
            continue;
        }
        piece.vy += (110 - piece.vy) * settle;
        piece.angle += piece.spin * dt;
        // flip is the phase of the sway and itself grows, so a piece that tumbles faster also
        // sways faster.
        piece.x += (0.2 * sim.wind + 45 * std::sin(2.3 * (piece.age + dt) + piece.flip) + piece.vx) * dt;
        piece.y += piece.vy * dt;
        piece.flip += piece.flipSpeed * dt;
        piece.age += dt;
        ++i;
    }
}

bool victoryUnderway(const Simulation& sim)
{
    return sim.bellState.victory || (sim.santaState.santa && sim.santaState.santa->visit)
        || !sim.bellState.fallingBells.empty();
}

bool finishVictoryNow(Simulation& sim)
{
    // Read before the resets below, which wipe out the state it depends on.
    const bool owed = sim.bellState.victory
        || (sim.santaState.santa && sim.santaState.santa->visit && !sim.santaState.santa->dropped);
    sim.bellState.victory.reset();
    sim.bellState.fallingBells.clear();
    sim.bellState.confetti.clear();
    if (sim.santaState.santa && sim.santaState.santa->visit)
        sim.santaState.santa.reset();

    // A gift that already exists is never replaced. Without a spot none is placed, and the result
    // is false.
    if (!sim.santaState.gift && owed) {
        if (const auto spot = giftSpot(sim)) {
            SantaGift placed;
            placed.x = spot->x;
            placed.y = spot->top - 40;
            placed.bounced = true;
            placed.fromVisit = true;
            sim.santaState.gift = placed;
            sim.santaState.visitGiftsDropped += 1;
            return true;
        }
    }
    if (sim.santaState.gift && sim.santaState.gift->state == SantaGift::State::falling
        && sim.santaState.gift->parachute) {
        sim.santaState.gift->parachute = false;
        return true;
    }
    return false;
}

} // namespace kelvara
