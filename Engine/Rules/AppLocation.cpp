/*
 * Decides from path strings whether the running copy should move and what becomes of the copy it
 * came from, and compares an installed copy with the running one. Both path decisions standardise
 * the path first and then run through their tests in a fixed order, where the first match gives
 * the answer. Versions are split into whole numbers and compared piece by piece, and the build
 * number only breaks a tie. No state is kept between calls.
 */
#include "Engine/Rules/AppLocation.hpp"

#include "Engine/Rules/PathRules.hpp"

#include <algorithm>
#include <charconv>

namespace kelvara::AppLocation {

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// An optional sign and decimal digits, nothing else; absent for junk or a value out of range.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    const bool plus = text.starts_with('+');
    if (plus)
        text.remove_prefix(1);
    // from_chars accepts a minus but no plus, which is why the plus is stripped above. A minus
    // right behind it is refused here, or "+-5" would read as -5.
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-'))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so the end must be the end of the
    // text: "12b" gives nothing rather than 12.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isTranslocated(std::string_view standardPath, const Layout& layout)
{
    // Searching for an empty marker succeeds at position 0, so without the first test each path
    // would count as translocated on a platform that has no marker.
    return !layout.translocationMarker.empty()
        && standardPath.find(layout.translocationMarker) != std::string_view::npos;
}

} // namespace

bool isInside(std::string_view path, std::string_view folder)
{
    return PathRules::isInside(std::string(path), folder);
}

Verdict verdict(std::string_view path, bool onReadOnlyVolume, const std::optional<std::string>& downloads,
    const Layout& layout)
{
    const std::string standard = PathRules::standardise(path);
    if (isTranslocated(standard, layout))
        return Verdict::move(Reason::translocated);
    if (onReadOnlyVolume)
        return Verdict::move(Reason::diskImage);
    if (downloads && isInside(standard, *downloads))
        return Verdict::move(Reason::downloads);
    return Verdict::fine();
}

Leftover leftover(const std::optional<std::string>& source, bool onReadOnlyVolume, bool ejectable,
    const std::optional<std::string>& downloads, std::string_view moved, int macOSMajor, const Layout& layout)
{
    if (macOSMajor < firstCleanupMajor || !source || source->empty())
        return Leftover::leave;
    const std::string standard = PathRules::standardise(*source);
    if (standard == PathRules::standardise(moved))
        return Leftover::leave;
    if (isTranslocated(standard, layout) || !standard.ends_with(layout.bundleSuffix))
        return Leftover::leave;
    // A read-only volume settles the answer here: eject or leave, never trash, even for a path
    // inside Downloads.
    if (onReadOnlyVolume)
        return ejectable && isInside(standard, layout.volumes) ? Leftover::eject : Leftover::leave;
    if (downloads && isInside(standard, *downloads))
        return Leftover::trash;
    return Leftover::leave;
}

std::vector<std::int64_t> versionParts(std::string_view version)
{
    std::vector<std::int64_t> parts;
    const std::string_view text = trimmed(version);
    if (text.empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        // An empty piece still takes a place, so "1..2" gives 1, 0, 2 and "3." gives 3, 0.
        const std::size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        parts.push_back(wholeNumber(piece).value_or(0));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

Installed installedState(const std::optional<std::string>& installedVersion, std::string_view installedBuild,
    std::string_view runningVersion, std::string_view runningBuild)
{
    if (!installedVersion)
        return Installed::none;
    const auto installed = versionParts(*installedVersion);
    const auto running = versionParts(runningVersion);
    const std::size_t length = std::max(installed.size(), running.size());
    for (std::size_t i = 0; i < length; ++i) {
        // The shorter version is filled up with zeros, so "1.2" equals "1.2.0" and the builds
        // decide between them.
        const std::int64_t mine = i < installed.size() ? installed[i] : 0;
        const std::int64_t theirs = i < running.size() ? running[i] : 0;
        if (mine != theirs)
            return mine > theirs ? Installed::sameOrNewer : Installed::older;
    }
    // An unreadable installed build loses against an unreadable running one.
    const std::int64_t mine = wholeNumber(trimmed(installedBuild)).value_or(-1);
    const std::int64_t theirs = wholeNumber(trimmed(runningBuild)).value_or(0);
    return mine < theirs ? Installed::older : Installed::sameOrNewer;
}

} // namespace kelvara::AppLocation
