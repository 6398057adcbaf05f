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
    identity.append('\0');
    identity.append(connector.data(), static_cast<qsizetype>(connector.size()));
    return QUuid::createUuidV5(screenKeyNamespace, identity)
        .toString(QUuid::WithoutBraces)
        .toUpper()
        .toStdString();
}

bool isBuiltInConnector(std::string_view connector)
{
    for (std::string_view prefix : { "eDP", "LVDS", "DSI" }) {
        if (connector.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

} // namespace kelvara::platform
