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

void Simulation::stepBellVictory(double dt)
{
    if (victory && !snowPlayMelts) {
        BellVictory& v = *victory;
        v.t += dt;
        if (v.t >= 0.05 && !v.burstDone) {
            v.burstDone = true;
            burstGoldSparkles(reduceMotion ? 12 : 24, v.hitX, v.hitY, 260);
            effect->burst(14, layers, v.hitX, v.hitY, 0, -0.3);
        }
        if (v.t >= 0.1 && !v.confettiDone) {
            v.confettiDone = true;
            burstConfetti();
        }
        if (v.t >= 0.08 && !v.fell) {
            v.fell = true;
            dropBells();
        }
        if (v.t >= glitterStart && v.t < glitterEnd && effect->random(0, 1) < (reduceMotion ? 8 : 18) * dt) {
            GoldSparkle sparkle;
            sparkle.x = effect->random(0, width);
            sparkle.y = effect->random(topInset, 0.7 * height);
            sparkle.vy = effect->random(30, 60);
            sparkle.life = effect->random(1.2, 2.2);
            sparkle.size = effect->random(3, 6);
            sparkle.phase = effect->random(0, 6.3);
            sparkle.vx = 0.3 * wind;
            addGoldSparkle(sparkle);
        }
        if (!v.santaSent && v.t >= visitAt && !santa) {
            v.santaSent = true;
            sendSantaVisit();
        }
        const bool visitInAir = santa && santa->visit;
        if ((v.santaSent && !visitInAir && fallingBells.empty()) || v.t > victoryLimit)
            victory.reset();
    }
    stepFallingBells(dt);
    stepGoldSparkles(dt);
    if (!confetti.empty())
        stepConfetti(dt);
}

void Simulation::dropBells()
{
    if (!bells || !bellsAnchor)
        return;
    for (int i = 0; i < 3; ++i) {
        const JingleBell& bell = bells->bells[static_cast<std::size_t>(i)];
        const Vec2 center = bellCenter(i);
        FallingBell falling;
        falling.x = center.x;
        falling.y = center.y;
        falling.vx = bell.length * bell.spin * 0.6 + effect->random(-40, 40);
        falling.vy = effect->random(-80, -20);
        falling.angle = bell.angle;
        falling.spin = effect->random(-4, 4);
        falling.kind = i;
        falling.radius = bell.radius;
        falling.burstAfter = effect->random(0.4, 1.2);
        fallingBells.push_back(falling);
    }
    FallingBell bow;
    bow.x = bellsAnchor->x;
    bow.y = bellsAnchor->y + JingleBells::bowCenterDrop;
    bow.vx = effect->random(-20, 20);
    bow.kind = FallingBell::bowKind;
    bow.radius = JingleBells::bowRadius;
    bow.burstAfter = 1.0;
    fallingBells.push_back(bow);
    bells.reset();
}

void Simulation::stepFallingBells(double dt)
{
    for (std::size_t i = 0; i < fallingBells.size();) {
        FallingBell& bell = fallingBells[i];
        if (bell.landedFor) {
            if (*bell.landedFor + dt < bell.burstAfter) {
                *bell.landedFor += dt;
                bell.age += dt;
                ++i;
                continue;
            }
            burstGoldSparkles(reduceMotion ? 4 : 8, bell.x, bell.y, 160);
            fallingBells.erase(fallingBells.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }

        bell.age += dt;
        if (bell.kind == FallingBell::bowKind) {
            bell.vy = std::min(bell.vy + 500 * dt, 300.0);
            bell.vx = 60 * std::sin(3.2 * bell.age);
            bell.angle = 0.35 * std::sin(3.2 * bell.age + 0.6);
        } else {
            bell.vy = std::min(bell.vy + 1400 * dt, 1400.0);
            bell.angle += bell.spin * dt;
        }
        const double oldBottom = bell.y + bell.radius;
        bell.x += bell.vx * dt;
        bell.y += bell.vy * dt;
        const double newBottom = bell.y + bell.radius;

        std::optional<double> surface;
        const double reach = 0.42 * bell.radius;
        for (const auto& pile : visiblePiles) {
            const auto here = pile->surfaceY(bell.x);
            if (!here)
                continue;
            std::optional<double> sampled;
            for (double d = -reach; d <= reach; d += 2) {
                if (const auto s = pile->surfaceY(bell.x + d))
                    sampled = sampled ? std::min(*sampled, *s) : *s;
            }
            const double top = sampled ? *sampled : *here;
            if (oldBottom <= top + 1 && top <= newBottom && (!surface || top < *surface))
                surface = top;
        }
        if (!surface && newBottom >= height)
            surface = height;
        if (surface) {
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
        if (bell.x < -60 || bell.x > width + 60) {
            fallingBells.erase(fallingBells.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void Simulation::burstConfetti()
{
    const int count = reduceMotion ? 35 : 110;
    for (int k = 0; k < count; ++k) {
        // Over the cap the oldest piece, the first, makes room.
        if (confetti.size() >= Confetti::limit)
            confetti.erase(confetti.begin());
        Confetti piece;
        piece.x = effect->random(0, width);
        piece.y = topInset - effect->random(0, 140);
        piece.vx = effect->random(-40, 40);
        piece.vy = effect->random(120, 260);
        piece.angle = effect->random(0, 6.3);
        piece.spin = reduceMotion ? 0 : effect->random(-5, 5);
        piece.flip = effect->random(0, 6.3);
        piece.flipSpeed = reduceMotion ? 0 : effect->random(5, 11);
        piece.star = k % 5 == 0;
        piece.colour = piece.star ? 0 : k % 5 - 1;
        piece.size = piece.star ? effect->random(9, 15) : effect->random(6, 10);
        piece.life = effect->random(2.8, 3.6);
        confetti.push_back(piece);
    }
}

void Simulation::stepConfetti(double dt)
{
    const double settle = std::min(1.6 * dt, 1.0);
    for (std::size_t i = 0; i < confetti.size();) {
        Confetti& piece = confetti[i];
        if (piece.age + dt >= piece.life || piece.y > height + 30) {
            removeBySwap(confetti, i);
            continue;
        }
        piece.vy += (110 - piece.vy) * settle;
        piece.angle += piece.spin * dt;
        piece.x += (0.2 * wind + 45 * std::sin(2.3 * (piece.age + dt) + piece.flip) + piece.vx) * dt;
        piece.y += piece.vy * dt;
        piece.flip += piece.flipSpeed * dt;
        piece.age += dt;
        ++i;
    }
}

bool Simulation::victoryUnderway() const
{
    return victory || (santa && santa->visit) || !fallingBells.empty();
}

bool Simulation::finishVictoryNow()
{
    const bool owed = victory || (santa && santa->visit && !santa->dropped);
    victory.reset();
    fallingBells.clear();
    confetti.clear();
    if (santa && santa->visit)
        santa.reset();

    if (!gift && owed) {
        if (const auto spot = giftSpot()) {
            SantaGift placed;
            placed.x = spot->x;
            placed.y = spot->top - 40;
            placed.bounced = true;
            placed.fromVisit = true;
            gift = placed;
            visitGiftsDropped += 1;
            return true;
        }
    }
    if (gift && gift->state == SantaGift::State::falling && gift->parachute) {
        gift->parachute = false;
        return true;
    }
    return false;
}

} // namespace kelvara
