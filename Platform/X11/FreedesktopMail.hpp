#pragma once
// The user's mail program on a freedesktop desktop: the portal's e-mail service over D-Bus (the
// attachment handed over as an open descriptor, so the sandboxed or not mail program need not reach our
// private folder), xdg-email as a program with an argument list, and mailto: links through Qt.

#include "Platform/MailComposer.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace kelvara::platform {

class FreedesktopMail final : public MailComposer {
public:
    // How long the portal may take to say how the draft went before it counts as opened (it took the call).
    static constexpr int portalAnswerMs = 10000;
    // xdg-email may wait for a mail program it started: still running after this counts as opened.
    static constexpr int commandSettlesMs = 3000;

    explicit FreedesktopMail(const QDBusConnection& bus);

    void compose(MailRoute route, const MailDraft& draft, Done done) override;
    bool openLink(const std::string& url) override;

    // xdg-email's arguments for the draft: options first, the recipients as one mailto: link at the end so
    // no address is ever read as an option.
    static QStringList mailCommandArguments(const MailDraft& draft);

private:
    void composeWithPortal(const MailDraft& draft, Done done);
    void composeWithCommand(const MailDraft& draft, Done done);

    QDBusConnection bus_;
};

// Waits for the portal's answer to one request.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    explicit PortalRequest(MailComposer::Done done);
    void finish(bool opened);

public slots:
    void response(uint code, const QVariantMap& results);

private:
    MailComposer::Done done_;
    QTimer deadline_;
};

} // namespace kelvara::platform
