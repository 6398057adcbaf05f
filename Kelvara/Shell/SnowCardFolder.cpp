#include "Kelvara/Shell/SnowCardFolder.hpp"

#include <QDir>

namespace kelvara::app {

QString snowCardTempFolder()
{
    return QDir::tempPath() + QStringLiteral("/Kelvara Snow Cards");
}

void clearSnowCardTempFolder()
{
    QDir(snowCardTempFolder()).removeRecursively();
}

} // namespace kelvara::app
