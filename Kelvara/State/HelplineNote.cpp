/*
 * Picks a fixed care note by region code, and derives such a code from the user's locale name.
 */
#include "Kelvara/State/HelplineNote.hpp"

#include <QLocale>

namespace kelvara::app {

std::string helplineNote(const std::optional<std::string>& regionCode)
{
    std::string note
        = "Santa wants you to know you matter. If things feel heavy, please talk to someone today.\n";
    // An absent code equals neither text, so it falls through to the directory line.
    if (regionCode == "IN")
        return note + "Tele-MANAS: 14416, free, 24/7";
    if (regionCode == "US")
        return note + "Call or text 988";
    return note + "A helpline near you: " KELVARA_HELPLINE_DIRECTORY_URL;
}

std::optional<std::string> localeRegion()
{
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    // "en_US" → "US"; a locale without a territory part names none.
    const QString name = locale.name();
    // In "en_US" the underscore is at 2, so the region is the text from 3 on.
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return std::nullopt;
    return name.mid(underscore + 1).toStdString();
}

} // namespace kelvara::app
