#include "Engine/Christmas/Santa.hpp"

#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara {

namespace {

constexpr double entryX = SantaLayout::noseReach + 10; // beyond the screen's side as a flight starts
constexpr double farLimit = SantaLayout::teamLength + 10; // beyond the screen's side as a flight ends
constexpr double bobPeriod = 1.6;
constexpr double catchSpeed = 520;
constexpr double giftGravity = 900;
constexpr double giftLift = 30; // the gift leaves the sleigh moving up
constexpr double giftSideDecay = 0.6; // of the sideways speed kept per second

double highestColumn(const Pile* pile)
{
    if (!pile || pile->heights().empty())
        return 0;
    return *std::max_element(pile->heights().begin(), pile->heights().end());
}

bool beyondEitherSide(const SantaFlight& flight, double width)
{
    return flight.x < -farLimit || flight.x > width + farLimit;
}

} // namespace

void Simulation::stepSanta(double dt)
{
    if (snowPlayMelts)
        return;
    if (!santaVisits) {
        nextSantaAt.reset();
    } else if (!nextSantaAt) {
        nextSantaAt = time + effect->random(santaDelaySeconds_.lower, santaDelaySeconds_.upper);
    } else if (!santa && time >= *nextSantaAt) {
        startSantaFlight(false);
    }
    if (santa)
        stepSantaFlight(dt);
    if (gift)
        stepGift(dt);
}

bool Simulation::sendSanta()
{
    if (santa || snowPlayMelts)
        return false;
    startSantaFlight(true);
    return true;
}

void Simulation::startSantaFlight(bool sent)
{
    SantaFlight flight;
    if (effect->random(0, 1) < 0.5) {
        flight.x = width + entryX;
        flight.direction = -1;
    } else {
        flight.x = -entryX;
        flight.direction = 1;
    }
    flight.cruiseY = santaCruiseY();
    flight.y = flight.cruiseY;
    if (santaBringsGift && !gift)
        flight.giftTarget = giftSpot();
    flight.sent = sent;
    santa = flight;
    nextSantaAt = time + effect->random(santaDelaySeconds_.lower, santaDelaySeconds_.upper);
}

double Simulation::santaCruiseY() const
{
    double snowTop = 0;
    if (dockBox) {
        const auto found = piles.find(dockWindowID);
        snowTop = dockBox->y - highestColumn(found == piles.end() ? nullptr : found->second.get());
    } else {
        snowTop = height - std::max(12.0, highestColumn(ground.get()));
    }
    return std::max(topInset + SantaLayout::teamHeight + 20, snowTop - SantaLayout::snowClearance);
}

void Simulation::stepSantaFlight(double dt)
{
    SantaFlight flight = *santa;
    flight.time += dt;
    flight.gallop = std::fmod(flight.gallop + 2 * dt, 1.0);
    flight.bob = std::sin(2 * std::numbers::pi * flight.time / bobPeriod) * 3 * SantaLayout::scale;

    bool ended = false;
    if (flight.catchingWish) {
        stepWishCatch(flight, dt);
        ended = flight.time > 0.5 && beyondEitherSide(flight, width);
    } else if (flight.visit) {
        stepSantaVisit(flight, dt);
        ended = flight.time > 5.6 && beyondEitherSide(flight, width);
    } else {
        const double m = std::min(std::fabs(flight.x - width / 2) / (0.35 * width), 1.0);
        const double flightSpeed = SantaLayout::cruiseSpeed
            * (SantaLayout::slowShare + (1 - SantaLayout::slowShare) * m * m * (3 - 2 * m));
        flight.x += flight.direction * flightSpeed * dt;
        flight.y = flight.cruiseY;
        santaSparkleTrail(flight, dt);

        flight.trailTime += dt;
        if (flight.trailTime >= 0.05 && flight.x > -40 && flight.x < width + 40) {
            flight.trailTime = 0;
            effect->burst(2, layers, flight.x + 0.7 * SantaLayout::noseReach * flight.direction,
                flight.y + flight.bob - 4, -0.5 * flight.direction, 0.4);
        }

        if (flight.x > 0.3 * width && flight.x < 0.7 * width) {
            flight.waveTime += dt;
            flight.wave = SantaLayout::waveFrame(flight.waveTime);
        } else {
            flight.wave = 0;
            flight.waveTime = 0;
        }

        if (flight.giftTarget && !flight.dropped) {
            // Let go once the predicted landing point reaches the target.
            const double gx = flight.x - SantaLayout::giftHoldX * flight.direction;
            const double gy = flight.y + flight.bob + SantaLayout::giftHoldY + SantaLayout::giftHeight / 2;
            const double drop = std::max(flight.giftTarget->top - gy, 0.0);
            const double fall
                = (std::sqrt(giftLift * giftLift + 2 * giftGravity * drop) + giftLift) / giftGravity;
            const double sideways = 0.25 * flightSpeed;
            const double travel
                = sideways * (1 - std::pow(giftSideDecay, fall)) / std::log(1 / giftSideDecay);
            if ((gx + flight.direction * travel - flight.giftTarget->x) * flight.direction >= 0) {
                flight.dropped = true;
                if (!gift) {
                    SantaGift dropped;
                    dropped.x = gx;
                    dropped.y = gy;
                    dropped.vx = flightSpeed * flight.direction * 0.25;
                    dropped.vy = -giftLift;
                    gift = dropped;
                    giftsDropped += 1;
                }
            }
        }
        ended = flight.direction < 0 ? flight.x < -farLimit : flight.x > width + farLimit;
    }

    if (ended)
        santa.reset();
    else
        santa = flight;
}

void Simulation::startWishCatch(const WishStar& star)
{
    SantaFlight flight;
    if (star.x > width / 2) {
        flight.x = width + entryX;
        flight.direction = -1;
    } else {
        flight.x = -entryX;
        flight.direction = 1;
    }
    // The gift hold point passes 4 pt below the star.
    flight.y = star.y - SantaLayout::giftHoldY + 4;
    flight.cruiseY = std::max(topInset + SantaLayout::teamHeight + 10, star.y - SantaLayout::giftHoldY + 4);
    flight.sent = true;
    flight.catchingWish = true;
    santa = flight;
}

void Simulation::stepWishCatch(SantaFlight& flight, double dt)
{
    flight.x += flight.direction * catchSpeed * dt;
    const double starX = wishStar ? wishStar->x : width / 2;
    const double d = std::max(0.0, 1 - std::fabs(flight.x - starX) / (0.4 * width));
    flight.y = flight.cruiseY + 18 * d * d;
    santaSparkleTrail(flight, dt);
}

void Simulation::santaSparkleTrail(const SantaFlight& flight, double dt)
{
    if (!(flight.x > -60 && flight.x < width + 60) || goldSparkles.size() > 149)
        return;
    const double rate = reduceMotion ? 10 : 34;
    const double dir = flight.direction;
    if (effect->random(0, 1) < rate * dt) {
        GoldSparkle sparkle;
        sparkle.x = flight.x + effect->random(0.2, 0.9) * SantaLayout::noseReach * dir;
        sparkle.y = flight.y + flight.bob - effect->random(0, 8);
        sparkle.vx = -dir * effect->random(10, 40);
        sparkle.vy = effect->random(10, 40);
        sparkle.life = effect->random(0.9, 1.6);
        sparkle.size = effect->random(3, 7);
        sparkle.phase = effect->random(0, 6.3);
        addGoldSparkle(sparkle);
    }
    if (effect->random(0, 1) < 0.5 * rate * dt) {
        GoldSparkle glitter;
        glitter.x = flight.x - effect->random(0.45, 0.85) * SantaLayout::teamLength * dir;
        glitter.y = flight.y + flight.bob - effect->random(0, 14);
        glitter.vx = -20 * dir;
        glitter.vy = 30;
        glitter.life = effect->random(0.6, 1.1);
        glitter.size = effect->random(2, 5);
        glitter.phase = effect->random(0, 6.3);
        addGoldSparkle(glitter);
    }
}

} // namespace kelvara
