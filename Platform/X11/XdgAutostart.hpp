#pragma once
// Open at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/kelvara.desktop.
// Works with every desktop that follows the freedesktop autostart rules. There is no approval step
// on these desktops, so `requiresApproval` never occurs; `notFound` means the running program's own
// file cannot be found, so there is nothing an entry could start.

#include "Platform/LoginItemService.hpp"

#include <QString>

namespace kelvara::platform {

class XdgAutostart final : public LoginItemService {
public:
    // `configHome` is the folder holding autostart/; `executable` the absolute path the entry starts.
    XdgAutostart(QString configHome, QString executable);
    // The user's config folder and this process's own executable.
    static XdgAutostart forThisProgram();

    LoginItemStatus status() const override;
    LoginItemResult registerItem() override;
    LoginItemResult unregisterItem() override;
    // After a move: an entry the user keeps switched on that starts another copy is pointed at this
    // one. No entry, or a switched-off one, stays as it is.
    LoginItemResult repointToThisProgram();

    QString entryPath() const;
    // The Exec= value that starts `executable`, quoted and escaped for a desktop entry;
    // empty when the path cannot be written in one (control characters).
    static QString execValue(const QString& executable);

private:
    QByteArray entryContents() const;

    QString configHome_;
    QString executable_;
};

} // namespace kelvara::platform
