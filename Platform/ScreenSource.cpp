/*
 * Derives a screen's stored key and its shown name from the raw EDID bytes and the connector name.
 * The key hashes both, while the shown name tries the EDID's own text first and then falls back to
 * general wording. No state is kept, so equal inputs give equal results.
 */
#include "Platform/ScreenSource.hpp"

#include <QByteArray>
#include <QUuid>

namespace kelvara::platform {

namespace {
// Name-based keys live in a namespace of their own, so they can never collide with other UUIDs.
const QUuid screenKeyNamespace(QStringLiteral("{6f1c3a52-8d0e-4b7a-9c41-2f5e0b7d9a13}"));
} // namespace

std::string screenKey(std::string_view edid, std::string_view connector, std::uint32_t displayNumber)
{
    if (edid.empty())
        return "display-" + std::to_string(displayNumber);
    QByteArray identity(edid.data(), static_cast<qsizetype>(edid.size()));
    // The zero byte marks where the EDID ends, so "AB" with "C" and "A" with "BC" give different
    // keys.
    identity.append('\0');
    identity.append(connector.data(), static_cast<qsizetype>(connector.size()));
    // A version 5 UUID is a hash of namespace and name; changing either changes the keys of known
    // screens.
    return QUuid::createUuidV5(screenKeyNamespace, identity)
        .toString(QUuid::WithoutBraces)
        .toUpper()
        .toStdString();
}

std::string edidMonitorName(std::string_view edid)
{
    // The base block's four 18-byte descriptors; a display descriptor starts 00 00 00 <tag> 00.
    constexpr std::size_t firstDescriptor = 54;
    constexpr std::size_t descriptorSize = 18;
    constexpr std::size_t descriptors = 4;
    constexpr unsigned char nameTag = 0xFC;
    for (std::size_t d = 0; d < descriptors; ++d) {
        // Offsets are 54, 72, 90 and 108, so the last descriptor needs 126 bytes.
        const std::size_t at = firstDescriptor + d * descriptorSize;
        if (edid.size() < at + descriptorSize)
            break;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(edid[at + i]); };
        if (byte(0) != 0 || byte(1) != 0 || byte(2) != 0 || byte(3) != nameTag)
            continue;
        std::string name;
        // The text fills bytes 5 to 17, at most 13 characters, and ends early at a newline or
        // zero. Unprintable bytes become spaces.
        for (std::size_t i = 5; i < descriptorSize && byte(i) != 0x0A && byte(i) != 0; ++i)
            name += byte(i) >= 0x20 && byte(i) < 0x7F ? static_cast<char>(byte(i)) : ' ';
        const auto first = name.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        return name.substr(first, name.find_last_not_of(' ') - first + 1);
    }
    return {};
}

std::string screenShownName(std::string_view edid, bool builtIn, std::size_t position)
{
    if (std::string name = edidMonitorName(edid); !name.empty())
        return name;
    if (builtIn)
        return "Built-in screen";
    return "Screen " + std::to_string(position + 1);
}

bool isBuiltInConnector(std::string_view connector)
{
    for (std::string_view prefix : { "eDP", "LVDS", "DSI" }) {
        // Only the start is compared, case included: "eDP-1" matches, "DP-1" does not.
        if (connector.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

} // namespace kelvara::platform
