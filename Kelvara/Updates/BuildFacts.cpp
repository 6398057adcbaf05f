// Kept in a file of its own: only this file is rebuilt when a build setting changes.
#include "Kelvara/Updates/AppFolder.hpp"

namespace kelvara::app {

const BuildFacts& buildFacts()
{
    static const BuildFacts facts { QStringLiteral(KELVARA_VERSION), QStringLiteral(KELVARA_BUILD_NUMBER),
        QStringLiteral(KELVARA_UPDATE_FEED_URL), QStringLiteral(KELVARA_UPDATE_PUBLIC_KEY) };
    return facts;
}

} // namespace kelvara::app
