#include "Kelvara/State/SantaDiary.hpp"

#include <cstdio>

namespace kelvara::app::SantaDiary {

std::optional<std::string> dayKey(double date, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = ChristmasSeason::gregorianMoment(date, calendar);
    if (!moment)
        return std::nullopt;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", moment->year, moment->month, moment->day);
    return std::string(text);
}

namespace {

bool storedIsToday(const platform::Defaults& defaults, const char* key, double now, const Calendar& calendar)
{
    const std::optional<std::string> stored = defaults.stringValue(key);
    const std::optional<std::string> today = dayKey(now, calendar);
    return stored && today && *stored == *today;
}

} // namespace

bool giftDueToday(const platform::Defaults& defaults, double now, const Calendar& calendar)
{
    return !storedIsToday(defaults, lastGiftDayKey, now, calendar);
}

GiftKind giftRotation(const platform::Defaults& defaults)
{
    if (!defaults.object(giftRotationKey))
        return GiftKind::letter;
    return GiftKinds::fromStored(defaults.integerValue(giftRotationKey));
}

bool wishSentToday(const platform::Defaults& defaults, double now, const Calendar& calendar)
{
    return storedIsToday(defaults, wishDayKey, now, calendar);
}

} // namespace kelvara::app::SantaDiary
