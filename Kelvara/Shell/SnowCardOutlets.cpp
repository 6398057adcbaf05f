/*
 * Fills the snow-card controller's outlets with this desktop's services. Folder requests and
 * handed-on files both go to the one process-wide card folder, so its sweep knows what to spare.
 */
#include "Kelvara/Shell/SnowCardOutlets.hpp"

#include "Kelvara/Shell/SnowCardFolder.hpp"
#include "Platform/X11/FreedesktopFileManager.hpp"
#include "Platform/X11/FreedesktopMail.hpp"

#include <QStandardPaths>

namespace kelvara::app {

SnowCardController::Outlets snowCardOutlets()
{
    // Static because the outlets carry only addresses, which must stay valid after the return.
    static platform::FreedesktopMail mail(QDBusConnection::sessionBus());
    static platform::FreedesktopFileManager files(QDBusConnection::sessionBus());
    SnowCardController::Outlets outlets;
    outlets.mail = &mail;
    outlets.files = &files;
    outlets.folder = [] { return snowCardTempFolder(); };
    outlets.handOn
        = [](const QString& path) { snowCardFolder().keep(path, QDateTime::currentDateTimeUtc()); };
    outlets.videos = [] { return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); };
    return outlets;
}

} // namespace kelvara::app
